// pxldraw's picture files. The first byte picks the form: 0 the raw form (.PXR), anything
// else the text form (.PXL), read line by line from the disk as LOAD reads it. A file that
// loads is written in its own form and read again: the same commands, and written again the
// same bytes (unless it holds a line longer than the reader takes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support/scratch_folder.h"
#include "platform/machine.h"
#include "pxldraw/editor/command_buffer.h"
#include "pxldraw/files/pxl_text.h"
#include "pxldraw/files/raw_format.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Bench {
  pc::Machine m{pc::Config::quiet()};
  fuzzing::ScratchFolder folder{"pxldraw"};
  Bench() { m.files().set_directory(folder.path()); }
};

// ASCII 31, the letter, the two characters of the colour field (a one-digit colour and its
// blank) and the 30 characters of the rest.
constexpr size_t kLongestLine = 34;

bool same(const pxldraw::CommandBuffer& a, const pxldraw::CommandBuffer& b) {
  if (a.count() != b.count()) return false;
  for (int i = 1; i <= a.count(); ++i)
    if (!(a.at(i) == b.at(i))) return false;
  return true;
}

// The lines of a text file as LOAD takes them: one more than the buffer holds at most.
std::vector<std::string> lines_of(pc::Files& files, std::span<const uint8_t> bytes) {
  files.write_all("PIC.PXL", bytes);
  std::vector<std::string> lines;
  pc::TextReader in = files.open_input("PIC.PXL");
  int commands = 0;
  while (!in.at_end() && commands <= pxldraw::CommandBuffer::kCapacity) {
    lines.push_back(in.read_line());
    if (pxldraw::read_pxl_line(lines.back()).what != pxldraw::PxlLine::kSkipped) ++commands;
  }
  return lines;
}

void raw(std::span<const uint8_t> bytes) {
  static pxldraw::CommandBuffer loaded, again;
  if (pxldraw::read_raw(bytes, loaded).what != pxldraw::RawResult::kLoaded) return;
  std::vector<uint8_t> written = pxldraw::write_raw(loaded);
  check(pxldraw::read_raw(written, again).what == pxldraw::RawResult::kLoaded);
  check(same(loaded, again));
  check(pxldraw::write_raw(again) == written);
}

void text(pc::Files& files, std::span<const uint8_t> bytes) {
  static pxldraw::CommandBuffer loaded, again;
  if (pxldraw::read_pxl_text(lines_of(files, bytes), loaded) != 0) return;
  std::string written = pxldraw::write_pxl_text(loaded);
  check(pxldraw::read_pxl_text(
            lines_of(files,
                     std::span(reinterpret_cast<const uint8_t*>(written.data()), written.size())),
            again) == 0);
  // The reader takes 30 characters after the colour; a longer line (only fields that a
  // damaged line left at 32000 make one) cannot come back whole.
  for (size_t at = 0; at < written.size();) {
    size_t end = written.find("\r\n", at);
    if (end - at > kLongestLine) return;
    at = end + 2;
  }
  check(pxldraw::write_pxl_text(again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Bench* b = new Bench;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  if (data[0] == 0)
    raw(bytes);
  else
    text(b->m.files(), bytes);
  return 0;
}
