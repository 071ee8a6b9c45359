// The service side of the terminal's background download: the files on the
// Warehall's shelves, the member's choice of one (talk-line commands /files
// and /get), and the reply frames to the terminal's start, block and done
// requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The files offered for download (the data folder's downloads/) and the
// folder where Xmodem uploads are kept (uploads/).
struct Shelf {
  struct File {
    std::string name;  // upper case, as the member types it with /get
    std::filesystem::path path;
    std::uintmax_t bytes = 0;
  };
  std::vector<File> files;
  std::filesystem::path uploads;
  // Downloads started and not yet done, by member name: a member whose line was cut gets
  // the same file again at the next start request, so the terminal can resume it.
  mutable std::map<std::string, std::string> unfinished;

  static Shelf load(const std::filesystem::path& data_dir);
  const File* find(std::string_view name) const;  // without regard to case
};

class DownloadService {
 public:
  static constexpr std::size_t kBlock = 128;
  static constexpr int kMaxPackets = 16;

  explicit DownloadService(const Shelf* shelf) : shelf_(shelf) {}

  // "/files" lists the shelf, "/get NAME" chooses a file for the next
  // download; the text to show the member.
  std::string talk_command(std::string_view command, std::string_view argument);
  // The frames, ASCII 4 included. A start reply announces the chosen file
  // (0 blocks when none is chosen); a block request is answered with its
  // packets, those past the end of the file filled with ASCII 26; a done
  // request ends the download. Nothing for a request that makes no sense.
  std::string start_reply(const std::string& member);
  std::string data_frame(std::string_view request16);
  std::string done_reply(const std::string& member);
  bool running() const { return running_; }

  // The 14 characters between "*D" and "D*" of a block request: first block
  // and packet count.
  static std::optional<std::pair<int, int>> parse_block_request(std::string_view request16);

 private:
  const Shelf* shelf_;
  std::optional<Shelf::File> chosen_;
  std::vector<char> data_;  // the chosen file, read when the download starts
  int total_blocks_ = 0;
  bool running_ = false;
};

}  // namespace velmora
