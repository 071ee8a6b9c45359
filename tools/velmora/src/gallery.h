// The picture gallery: PXL pictures with music, read from *.pxl files of a
// data folder and checked command by command before they are ever sent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velmora/src/pxl.h"

namespace velmora {

struct Picture {
  std::string name;               // file name without ".pxl", lower case
  std::vector<pxl::Piece> items;  // each sent on a line of its own
};

class Gallery {
 public:
  // Reads every *.pxl file of `dir`; a file with a bad command is left out
  // and the reason added to `problems`.
  static Gallery load(const std::filesystem::path& dir, std::vector<std::string>& problems);

  // Parses the text of one picture file; false (with the reason) when bad.
  static bool parse(std::string_view name, std::string_view text, Picture& out,
                    std::string& problem);

  void add(Picture p);
  const Picture* find(std::string_view name) const;  // without regard to case
  const std::vector<Picture>& pictures() const { return pictures_; }

 private:
  std::vector<Picture> pictures_;
};

// The bytes that show a picture: every command framed on its own line, text
// that ended its line in the file ended with CR LF; music left out when `music` is false.
std::string render_picture(const Picture& p, bool music);

// Where the data folder is: --data when given, else velmora-data beside the
// program, else ../share/velmora from it.
std::filesystem::path find_data_dir(const std::string& option, const std::filesystem::path& exe);

}  // namespace velmora
