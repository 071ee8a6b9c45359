/*
 * Offers a folder's files to a terminal that fetches them in numbered 128-byte blocks. Shelf::load
 * builds the list once; talk_command copies one entry into chosen_, start_reply reads that file
 * into data_ and sets running_, data_frame cuts packets out of data_, and done_reply ends the run.
 * Block requests are answered only between a good start and the done request. The unfinished map
 * lives in the shelf and not in the DownloadService, which is how a member who comes back gets the
 * same file.
 */
#include "tools/velmora/src/download_service.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {

constexpr char kFrameStart = 4;
constexpr char kPad = 26;
// Files larger than this are not put on the shelf: the block numbers of a
// download are 16-bit.
constexpr std::uintmax_t kMaxFileBytes = 32000 * DownloadService::kBlock;

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Blanks go in front, so right(42, 6) gives four blanks and 42. A wider number would keep only its
// first digits; a file of 4,096,000 bytes, the largest taken, needs 7 of its 8 columns.
std::string right(long long n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s.substr(0, width);
}

// Takes up to 8 characters, then at most one dot and 3 more: README and A.TXT pass, A.B.C fails on
// the second dot.
bool dos_name(std::string_view n) {
  std::size_t dot = n.find('.');
  std::string_view base = n.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : n.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != ext.npos) return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

// Leading blanks are skipped and reading stops at the first non-digit or after 6 digits, so the
// int cannot overflow; -1 means no digit was found.
int number_in(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return -1;
  int v = 0;
  std::size_t digits = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 6;
       ++i, ++digits)
    v = v * 10 + (s[i] - '0');
  return digits ? v : -1;
}

}  // namespace

Shelf Shelf::load(const std::filesystem::path& data_dir) {
  Shelf s;
  if (data_dir.empty()) return s;  // no data folder: nothing to offer, no uploads taken
  s.uploads = data_dir / "uploads";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(data_dir / "downloads", ec)) {
    std::string name = upper(e.path().filename().string());
    if (!e.is_regular_file(ec) || !dos_name(name)) continue;
    std::uintmax_t bytes = e.file_size(ec);
    // An empty file is left out because 0 blocks in a start reply means that nothing is chosen.
    if (ec || bytes == 0 || bytes > kMaxFileBytes) continue;
    s.files.push_back({name, e.path(), bytes});
  }
  std::sort(s.files.begin(), s.files.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
  return s;
}

const Shelf::File* Shelf::find(std::string_view name) const {
  std::string u = upper(name);
  for (const auto& f : files)
    if (f.name == u) return &f;
  return nullptr;
}

std::string DownloadService::talk_command(std::string_view command, std::string_view argument) {
  if (!shelf_ || shelf_->files.empty()) return "The Warehall's shelves are empty today.\r\n";
  if (command == "/files") {
    std::string s = "Files for download (type /get NAME, then press ALT-R):\r\n";
    for (const auto& f : shelf_->files)
      s += "  " + f.name + "  " + std::to_string(f.bytes) + " bytes\r\n";
    return s;
  }
  const Shelf::File* f = shelf_->find(argument);
  if (!f) return "No file called \"" + std::string(argument) + "\". Type /files for the list.\r\n";
  // done_reply clears chosen_, so a choice made during a download would be lost with it.
  if (running_) return "A download is running; choose the next file when it has ended.\r\n";
  chosen_ = *f;
  return f->name + " is ready for you: press ALT-R and choose B, M or H.\r\n";
}

std::string DownloadService::start_reply(const std::string& member) {
  data_.clear();
  total_blocks_ = 0;
  running_ = false;
  std::string name;
  // A fresh /get wins over the unfinished file; if that file has left the shelf, the reply
  // announces 0 blocks.
  if (!chosen_ && shelf_) {
    auto it = shelf_->unfinished.find(member);
    if (it != shelf_->unfinished.end())
      if (const Shelf::File* f = shelf_->find(it->second)) chosen_ = *f;
  }
  if (chosen_) {
    std::ifstream in(chosen_->path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || data_.empty()) data_.clear();
    // Rounds up: 300 bytes give (300 + 127) / 128 = 3 blocks.
    total_blocks_ = static_cast<int>((data_.size() + kBlock - 1) / kBlock);
    name = chosen_->name;
    running_ = total_blocks_ > 0;
    if (running_ && shelf_) shelf_->unfinished[member] = name;
  }
  name.resize(20, ' ');
  return std::string(1, kFrameStart) + "*U" + right(total_blocks_, 6) +
         right(static_cast<long long>(data_.size()), 8) + name + "**";
}

std::optional<std::pair<int, int>> DownloadService::parse_block_request(std::string_view r) {
  if (r.size() != 16 || r.substr(0, 2) != "*D" || r.substr(14) != "D*") return std::nullopt;
  std::string_view body = r.substr(2, 12);
  std::size_t semi = body.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  int first = number_in(body.substr(0, semi));
  int count = number_in(body.substr(semi + 1));
  if (first < 1 || count < 1 || count > kMaxPackets) return std::nullopt;
  return std::make_pair(first, count);
}

std::string DownloadService::data_frame(std::string_view request) {
  auto asked = parse_block_request(request);
  // The start must lie inside the file, but the run may pass its end: with 300 bytes, a request
  // for 2 packets from block 3 gives 44 bytes and 84 pads, then 128 pads.
  if (!running_ || !asked || asked->first > total_blocks_) return {};
  auto [first, count] = *asked;
  std::string f(1, kFrameStart);
  f += "*U01" + right(first, 8) + right(count, 2);
  for (int b = first; b < first + count; ++b) {
    std::string packet(kBlock, kPad);
    std::size_t at = static_cast<std::size_t>(b - 1) * kBlock;
    if (at < data_.size())
      std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at),
                  std::min(kBlock, data_.size() - at), packet.begin());
    unsigned char sum = 0;
    for (char c : packet) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    f += packet;
    f += static_cast<char>(sum);
    f += static_cast<char>(sum);
  }
  return f + "**";
}

std::string DownloadService::done_reply(const std::string& member) {
  // A done request with nothing running leaves a waiting /get choice and the unfinished entry
  // alone.
  if (running_) {
    chosen_.reset();  // delivered
    if (shelf_) shelf_->unfinished.erase(member);
  }
  running_ = false;
  data_.clear();
  return std::string(1, kFrameStart) + "*UDONE**";
}

}  // namespace velmora
