#pragma once
// The picture in its text form: one PXL command a line, ASCII 31, the command letter and its
// numbers, in exactly the layout that the terminal executes. The reader takes only the
// layout that the writer produces. Both sides of a line's body are in this one module.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pxl.h"
#include "pxldraw/editor/command_buffer.h"

namespace pxldraw {

inline constexpr char kIntroducer = formats::kPxlIntroducer;

// The body after ASCII 31 for a record ("C14 320,175 100"), or nullopt for kinds that have
// no line (empty, header and any other).
std::optional<std::string> pxl_body(const CommandRecord& r);
// Ellipse radii as the terminal's R and aspect: a = vertical / horizontal within 0.1..10
// (10 when the horizontal radius is 0), R the horizontal radius for a <= 1, else the
// vertical one; a with exactly three decimals.
std::string ellipse_fields(int rx, int ry);
// The whole file: one line per command 1..count, each ended by CR LF.
std::string write_pxl_text(const CommandBuffer& b);

// One line read back (without its line end, cut to 255 characters).
struct PxlLine {
  enum What { kCommand, kSkipped, kCorrupt } what = kCorrupt;
  CommandRecord record;  // for kCommand; an empty slot for letters the editor has no kind for
};
PxlLine read_pxl_line(std::string_view line);

// Reads a file into `b` (emptied first) line by line as the lines come, keeping nothing but
// the commands: lines that take no slot are passed over, so a file of any length costs no
// more memory than its picture.
class PxlTextReader {
 public:
  explicit PxlTextReader(CommandBuffer& b);
  // The next line: 0 to go on, or the line number at which the file is corrupt, where the
  // reading ends. More than 4000 commands make it corrupt at the 4001st, so the buffer is
  // never overrun and no line after that one is needed.
  int take(std::string_view line);
  // At the end of the file: the buffer's count becomes the number of commands read.
  void finish();

 private:
  CommandBuffer& b_;
  int n_ = 0;
};

// A whole file's lines through PxlTextReader: 0 on success, or the corrupt line's number.
int read_pxl_text(const std::vector<std::string>& lines, CommandBuffer& b);

}  // namespace pxldraw
