#pragma once
// Tour files (*.TUR): fixed 28-byte records without a header, little-endian, the first word of
// each its type. A state record holds one frame of a flight, a parameter record changes the
// display settings and the text panels, an end record closes the flight. Files are checked
// whole before they play: a length that is not a multiple of 28 or a record of another type is
// refused, and nothing is ever read past the last record.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Files;
}

namespace skyrun {

inline constexpr size_t kTourRecordBytes = 28;
using TourRecord = std::array<uint8_t, kTourRecordBytes>;

inline constexpr int16_t kStateRecordType = 1, kParameterRecordType = 2, kEndRecordType = 3;

// One frame of a flight: what the recorder writes and the replay puts back.
struct TourState {
  int32_t pos_x = 0, pos_y = 0, alt = 0;     // world units
  int16_t heading = 0, pitch = 0, bank = 0;  // quarter degrees
  int16_t speed = 0, target_speed = 0;
  int16_t bank_input = 0, pitch_input = 0;
  bool operator==(const TourState&) const = default;
};

// Display settings and panel states that a tour changes as it goes on.
struct TourParameters {
  float cycle_time = 0.6f;  // seconds
  int16_t far_diag = 240;   // the horizon setting
  bool shadows = false;
  bool fill = false;
  bool stereo_on = true;
  int16_t panel_state = 2;  // requested for both text panels
  bool end = false;         // the demonstration ends after this frame
  bool operator==(const TourParameters&) const = default;
};

int16_t record_type(const TourRecord& r);
// A state record, or with kEndRecordType the end record that carries the last state.
TourRecord encode_state(const TourState& s, int16_t type = kStateRecordType);
TourRecord encode_parameters(const TourParameters& p);
// The state fields of any record (a parameter record's bytes read as a state, as the replay
// does with whatever follows a run of parameter records).
TourState decode_state(const TourRecord& r);
TourParameters decode_parameters(const TourRecord& r);

// Records numbered from 1, read on demand.
class TourSource {
 public:
  virtual ~TourSource() = default;
  virtual int64_t count() const = 0;
  virtual TourRecord read(int64_t n) const = 0;  // 1 <= n <= count()
};

// A tour held in memory (built by the data builder, or read whole in tests).
class TourBytes final : public TourSource {
 public:
  explicit TourBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t count() const override { return static_cast<int64_t>(bytes_.size() / kTourRecordBytes); }
  TourRecord read(int64_t n) const override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Empty when a file of `length` bytes with these records may play, else the reason, short
// enough for a text panel row.
std::string check_tour(uint64_t length, const TourSource& records);

// Opens a tour file in the current directory and checks it. Null with `message` set when the
// name is not a DOS name, the file is missing, or it is refused by check_tour.
std::unique_ptr<TourSource> open_tour(pc::Files& files, std::string_view name,
                                      std::string* message);

// Where the recorder writes: record n (from 1) of a file of 28-byte records.
class TourSink {
 public:
  virtual ~TourSink() = default;
  virtual void write(int64_t n, const TourRecord& r) = 0;
};

// Creates (or empties) a tour file in the current directory for recording. Null with `message`
// set when DOS refuses the name or the file cannot be written.
std::unique_ptr<TourSink> create_tour(pc::Files& files, std::string_view name,
                                      std::string* message);

// The name typed at the record panel's FILE: field as a file name: blanks trimmed, upper case,
// ".TUR" added when it has no extension. Nullopt when nothing was typed or DOS rejects it.
std::optional<std::string> tour_file_name(std::string_view typed);

}  // namespace skyrun
