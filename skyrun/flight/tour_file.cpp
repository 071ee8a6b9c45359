/*
 * Converts flight states and replay parameters to fixed 28-byte records and back, and opens tour
 * files for replay or recording. Numbers are stored low byte first through a few small put and get
 * helpers, and the type word at the front tells how the rest is to be read. open_tour hands out a
 * source only after check_tour has gone through all its records, while create_tour empties the
 * file before it hands out a sink. Failures reach the caller as a null pointer and a message sized
 * for the panel.
 */
#include "skyrun/flight/tour_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"

namespace skyrun {
namespace {

// Field offsets of the records.
constexpr size_t kType = 0;
// Three 32-bit values follow the type word, then seven 16-bit ones; the last, at 26, ends the
// record at byte 28.
constexpr size_t kPosX = 2, kPosY = 6, kAlt = 10, kHeading = 14, kPitch = 16, kBank = 18;
constexpr size_t kSpeed = 20, kTargetSpeed = 22, kBankInput = 24, kPitchInput = 26;
// These lie over the same bytes as the state fields, so the type must be known before a decoder is
// chosen. Bytes 14 to 17 and 22 to 27 stay zero in a parameter record.
constexpr size_t kCycleTime = 2, kFarDiag = 6, kShadows = 8, kFill = 10, kStereo = 12;
constexpr size_t kPanelState = 18, kEndFlag = 20;

// Flags are stored as -1 for true; any other non-zero word read back counts as true too.
constexpr int16_t kTrue = -1;

// Splitting the unsigned form gives the same bytes on any host: -2 becomes 0xFFFE and is stored as
// FE FF.
void put16(TourRecord& r, size_t at, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  r[at] = static_cast<uint8_t>(u & 0xFF);
  r[at + 1] = static_cast<uint8_t>(u >> 8);
}
void put32(TourRecord& r, size_t at, uint32_t u) {
  for (size_t i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
int16_t get16(const TourRecord& r, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(r[at] | r[at + 1] << 8));
}
uint32_t get32(const TourRecord& r, size_t at) {
  uint32_t u = 0;
  // Each byte is widened to 32 unsigned bits first; as a plain int, a high byte shifted by 24
  // could run into the sign bit.
  for (size_t i = 0; i < 4; ++i) u |= uint32_t{r[at + i]} << (8 * i);
  return u;
}
void put_flag(TourRecord& r, size_t at, bool on) {
  put16(r, at, on ? kTrue : 0);
}
bool get_flag(const TourRecord& r, size_t at) {
  return get16(r, at) != 0;
}

bool known_type(int16_t type) {
  return type == kStateRecordType || type == kParameterRecordType || type == kEndRecordType;
}

// A tour file in the current directory, read record by record.
class DosTourFile final : public TourSource {
 public:
  // The count is taken from the member file_, since the parameter has been moved from; file_ must
  // therefore stay declared before count_. The division drops an incomplete last record, so
  // check_tour is given the byte length separately.
  explicit DosTourFile(pc::RecordFile file)
      : file_(std::move(file)), count_(static_cast<int64_t>(file_.length() / kTourRecordBytes)) {}
  int64_t count() const override { return count_; }
  TourRecord read(int64_t n) const override {
    TourRecord r{};
    // A number outside the file gives an all-zero record, whose type 0 is not a known one.
    if (n < 1 || n > count_) return r;
    std::vector<uint8_t> bytes = file_.read(n);
    // A short read fills only the front of the record and leaves the rest zero.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kTourRecordBytes), r.begin());
    return r;
  }

 private:
  pc::RecordFile file_;
  int64_t count_;
};

class DosTourSink final : public TourSink {
 public:
  explicit DosTourSink(pc::RecordFile file) : file_(std::move(file)) {}
  void write(int64_t n, const TourRecord& r) override { file_.write(n, r); }

 private:
  pc::RecordFile file_;
};

}  // namespace

int16_t record_type(const TourRecord& r) {
  return get16(r, kType);
}

// The type is a parameter because the end record has the same layout and repeats a state.
TourRecord encode_state(const TourState& s, int16_t type) {
  TourRecord r{};
  put16(r, kType, type);
  put32(r, kPosX, static_cast<uint32_t>(s.pos_x));
  put32(r, kPosY, static_cast<uint32_t>(s.pos_y));
  put32(r, kAlt, static_cast<uint32_t>(s.alt));
  put16(r, kHeading, s.heading);
  put16(r, kPitch, s.pitch);
  put16(r, kBank, s.bank);
  put16(r, kSpeed, s.speed);
  put16(r, kTargetSpeed, s.target_speed);
  put16(r, kBankInput, s.bank_input);
  put16(r, kPitchInput, s.pitch_input);
  return r;
}

TourRecord encode_parameters(const TourParameters& p) {
  TourRecord r{};
  put16(r, kType, kParameterRecordType);
  // The bits of the float are stored unchanged: 0.75 is 0x3F400000 and goes out as 00 00 40 3F.
  put32(r, kCycleTime, std::bit_cast<uint32_t>(p.cycle_time));
  put16(r, kFarDiag, p.far_diag);
  put_flag(r, kShadows, p.shadows);
  put_flag(r, kFill, p.fill);
  put_flag(r, kStereo, p.stereo_on);
  put16(r, kPanelState, p.panel_state);
  put_flag(r, kEndFlag, p.end);
  return r;
}

// The type word is not looked at, so an end record decodes to the state it carries.
TourState decode_state(const TourRecord& r) {
  TourState s;
  s.pos_x = static_cast<int32_t>(get32(r, kPosX));
  s.pos_y = static_cast<int32_t>(get32(r, kPosY));
  s.alt = static_cast<int32_t>(get32(r, kAlt));
  s.heading = get16(r, kHeading);
  s.pitch = get16(r, kPitch);
  s.bank = get16(r, kBank);
  s.speed = get16(r, kSpeed);
  s.target_speed = get16(r, kTargetSpeed);
  s.bank_input = get16(r, kBankInput);
  s.pitch_input = get16(r, kPitchInput);
  return s;
}

TourParameters decode_parameters(const TourRecord& r) {
  TourParameters p;
  p.cycle_time = std::bit_cast<float>(get32(r, kCycleTime));
  p.far_diag = get16(r, kFarDiag);
  p.shadows = get_flag(r, kShadows);
  p.fill = get_flag(r, kFill);
  p.stereo_on = get_flag(r, kStereo);
  p.panel_state = get16(r, kPanelState);
  p.end = get_flag(r, kEndFlag);
  return p;
}

TourRecord TourBytes::read(int64_t n) const {
  TourRecord r{};
  if (n < 1 || n > count()) return r;
  // Records count from 1, so record 2 starts at byte 28.
  std::memcpy(r.data(), bytes_.data() + (n - 1) * kTourRecordBytes, kTourRecordBytes);
  return r;
}

// An empty result means the tour is accepted. An empty file passes too, and no end record is
// required.
std::string check_tour(uint64_t length, const TourSource& records) {
  if (length % kTourRecordBytes != 0) return "Damaged tour file  ";
  for (int64_t n = 1; n <= records.count(); ++n)
    if (!known_type(record_type(records.read(n)))) return "Not a tour file    ";
  return {};
}

std::unique_ptr<TourSource> open_tour(pc::Files& files, std::string_view name,
                                      std::string* message) {
  // The return type is spelled out because a bare nullptr would otherwise make the lambda return
  // nullptr_t. The message pointer may be null.
  auto refuse = [&](const char* why) -> std::unique_ptr<TourSource> {
    if (message) *message = why;
    return nullptr;
  };
  if (!pc::valid_dos_name(name)) return refuse("Bad file name      ");
  if (!files.exists(name)) return refuse("File not found     ");
  try {
    pc::RecordFile file = files.open_random(name, kTourRecordBytes);
    // The length has to be read before the file is moved into the source.
    uint64_t length = file.length();
    auto tour = std::make_unique<DosTourFile>(std::move(file));
    // This reads through the very source that is handed out; a read error on the way ends in the
    // catch below.
    std::string why = check_tour(length, *tour);
    if (!why.empty()) {
      if (message) *message = why;
      return nullptr;
    }
    return tour;
  } catch (const pc::RuntimeError&) {
    return refuse("Cannot read file   ");
  }
}

std::unique_ptr<TourSink> create_tour(pc::Files& files, std::string_view name,
                                      std::string* message) {
  // Tested before anything is written, so a bad name leaves the directory untouched.
  if (!pc::valid_dos_name(name)) {
    if (message) *message = "Bad file name      ";
    return nullptr;
  }
  try {
    // An older, longer file of the same name would otherwise keep its records behind the new
    // end record.
    files.write_all(name, {});
    return std::make_unique<DosTourSink>(files.open_random(name, kTourRecordBytes));
  } catch (const pc::RuntimeError&) {
    if (message) *message = "Cannot write file  ";
    return nullptr;
  }
}

std::optional<std::string> tour_file_name(std::string_view typed) {
  size_t first = typed.find_first_not_of(' ');
  // An entry of blanks alone is no name; going on with npos would make substr throw.
  if (first == std::string_view::npos) return std::nullopt;
  size_t last = typed.find_last_not_of(' ');
  std::string name(typed.substr(first, last - first + 1));
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The ending is added before the DOS name check, so the name is judged in its final form: hill
  // becomes HILL.TUR, while TOOLONGNAME.TUR is refused for its eleven letters before the dot.
  if (name.find('.') == std::string::npos) name += ".TUR";
  if (!pc::valid_dos_name(name)) return std::nullopt;
  return name;
}

}  // namespace skyrun
