// pxldraw's picture files end to end: loading and saving both formats through the file
// dialog, the alerts for missing, corrupt, cut-short and oversized files, the prompts that
// guard an existing file and an unsaved picture, and a save that fails half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.h"
#include "file_size_limit.h"
#include "pxldraw_e2e.h"

namespace {

using namespace e2e::pxldraw;
using namespace std::string_literals;
namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string pxl(std::initializer_list<const char*> bodies) {
  std::string out;
  for (const char* b : bodies) out += std::string("\x1f") + b + "\r\n";
  return out;
}

// A raw file: the header with the count, then each record's leading bytes, zero-filled to
// 14 bytes.
std::string raw(std::initializer_list<std::string> records) {
  std::string out = std::string(1, '\x11') + char(records.size()) + std::string(12, '\0');
  for (std::string record : records) {
    record.resize(14, '\0');
    out += record;
  }
  return out;
}

// LOAD or SAVE with a name typed in the dialog; `raw` ticks the raw-format box first.
std::string file_op(Cell c, const std::string& name, bool raw = false) {
  std::string s = cell_then(
      c, std::string("until \"") + (c == kLoadCell ? "File to load" : "File to save as") + "\"\n");
  if (raw) s += click(270, 310);
  return s + "type \"" + name + "\\r\"\nwait 0.2\n";
}

const char* kAnyKey = "key Space\nwait 0.1\n";

TEST(PxldrawFiles, LoadAndSaveBothFormats) {
  const std::string dir = e2e::fresh_dir("pxldraw-files");
  write_file(dir + "/IN.PXL", pxl({"C14 320,175 100", "L4 320,175 320,275", "MX1", "D15 5,10*Hello",
                                   "E2 100,50 50 5.000", "L4 -5,10 20,30", "B", "S440 18", "W"}));
  std::string s = kPastStartUp;
  s += file_op(kLoadCell, "in") + mouse(600, 300) + "snap loaded\n";
  s += file_op(kSaveCell, "out", true);
  s += cell(kNewCell);
  s += file_op(kLoadCell, "out", true);
  s += file_op(kSaveCell, "back");
  s += cell(kExitCell);
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  // The music line takes no slot; the unknown letter keeps an empty slot, which the raw
  // file holds and the text file leaves out; direct text loses the text after its "*".
  std::string raw = file_text(dir + "/OUT.PXR");
  ASSERT_EQ(raw.size(), 14u * 9);
  EXPECT_EQ(raw.substr(0, 3), std::string("\x11\x08\x00", 3));
  EXPECT_EQ(uint8_t(raw[14 * 6]), 16);  // the "B" line's empty slot
  EXPECT_EQ(file_text(dir + "/BACK.PXL"),
            pxl({"C14 320,175 100", "L4 320,175 320,275", "D15 5,10*", "E2 100,50 50 5.000",
                 "L4 32000,10 20,30", "S440 18", "W"}));

  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("loaded.png"), png));
  EXPECT_EQ(png.at(420, 175), 0xFFFF55u);  // the yellow circle's ring
  EXPECT_EQ(png.at(320, 260), 0xAA0000u);  // on the red line
}

TEST(PxldrawFiles, MissingCorruptCutShortAndOversizedFilesAreRefused) {
  const std::string dir = e2e::fresh_dir("pxldraw-bad-files");
  write_file(dir + "/GOOD.PXL", pxl({"C14 320,175 100"}));
  write_file(dir + "/EMPTYLN.PXL", pxl({"W", "MX1", "W"}) + "\r\n" + pxl({"W"}));
  write_file(dir + "/NOTHDR.PXR", std::string(42, '\x04'));
  std::string cut = std::string("\x11\x05\x00", 3) + std::string(11 + 14 * 2, '\0');
  write_file(dir + "/CUT.PXR", cut);
  std::string many;
  for (int i = 0; i < 4001; ++i) many += "\x1fP1 1,1\r\n";
  write_file(dir + "/MANY.PXL", many);
  std::string big = std::string("\x11\xA1\x0F", 3) + std::string(11, '\0');  // 4001
  write_file(dir + "/BIG.PXR", big);
  // Radii below 0, which no drawing takes: a circle as record 2, an ellipse as record 1, and
  // a negative aspect that makes the vertical radius negative on line 4.
  write_file(dir + "/NEGC.PXR", raw({"\x04\x0a\x00\x0a\x00\x14\x00\x14\x00\x04"s,
                                     "\x01\x40\x01\xaf\x00\xfb\xff\x0e"s}));
  write_file(dir + "/NEGE.PXR", raw({"\x02\x64\x00\x32\x00\x0a\x00\xfd\xff\x02"s}));
  write_file(dir + "/NEGA.PXL", pxl({"W", "MX1", "W", "W", "E2 100,50 40 -0.500"}));

  std::string s = kPastStartUp;
  s += file_op(kLoadCell, "good");
  s += file_op(kLoadCell, "nope") + kAnyKey + mouse(600, 300) + "snap kept\n";
  s += file_op(kLoadCell, "emptyln") + kAnyKey;
  s += file_op(kLoadCell, "nothdr", true) + kAnyKey;
  s += file_op(kLoadCell, "cut", true) + kAnyKey;
  s += file_op(kLoadCell, "many") + kAnyKey;
  s += file_op(kLoadCell, "big", true) + kAnyKey;
  s += file_op(kLoadCell, "negc", true) + kAnyKey;
  s += file_op(kLoadCell, "nege", true) + kAnyKey;
  s += file_op(kLoadCell, "nega") + kAnyKey;
  s += cell(kExitCell);
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  const std::string log = r.read("text.log");
  for (const char* alert : {
           "ERROR : File NOPE.PXL does not exist!  Press any key...",
           "WARNING : File is corrupt (line = 3)!  Press any key...",
           "WARNING : File is corrupt (line = 0)!  Press any key...",
           "ERROR : File CUT.PXR ends before record 3!  Press any key...",
           "WARNING : File is corrupt (line = 4001)!  Press any key...",
           "WARNING : File is corrupt (line = 2)!  Press any key...",
           "WARNING : File is corrupt (line = 1)!  Press any key...",
           "WARNING : File is corrupt (line = 4)!  Press any key...",
       })
    EXPECT_NE(log.find(alert), std::string::npos) << alert;
  // BIG.PXR's header announces 4001 commands: refused as corrupt at its header too.
  size_t first = log.find("(line = 0)");
  EXPECT_NE(log.find("(line = 0)", first + 1), std::string::npos);

  // A name that does not exist leaves the picture as it was.
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("kept.png"), png));
  EXPECT_EQ(png.at(420, 175), 0xFFFF55u);
}

// Sanitizer builds reserve far more address space than any limit a test could set.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kAddressSpace = 0;
#else
constexpr size_t kAddressSpace = size_t(256) << 20;
#endif

// A raw file larger than memory (sparse: its records past the first hold nothing) and a text
// file of ten million lines that take no slot load within a small address space: the reader
// keeps no more than the picture's commands.
TEST(PxldrawFiles, HugeFilesLoadInLittleMemory) {
  const std::string dir = e2e::fresh_dir("pxldraw-huge-files");
  const std::string huge = dir + "/HUGE.PXR";
  write_file(huge, raw({"\x01\x40\x01\xaf\x00\x64\x00\x0e"s}));
  std::error_code ec;
  fs::resize_file(huge, (uint64_t(1) << 40) + 4096, ec);
  if (ec) GTEST_SKIP() << "no sparse file of 1 TiB here: " << ec.message();
  {
    std::ofstream out(dir + "/SKIPS.PXL", std::ios::binary);
    const std::string skipped =
        "\x1f"
        "A\r\n";
    std::string block;
    for (int i = 0; i < 100000; ++i) block += skipped;
    for (int i = 0; i < 100; ++i) out << block;
    out << pxl({"L4 320,175 320,275"});
  }
  std::string s = kPastStartUp;
  s += file_op(kLoadCell, "huge", true) + file_op(kSaveCell, "fromraw");
  s += file_op(kLoadCell, "skips") + file_op(kSaveCell, "fromtext");
  s += cell(kExitCell);
  e2e::Run r = e2e::run_program("pxldraw", s, dir, {}, 120, kAddressSpace);
  fs::remove(huge);
  fs::remove(dir + "/SKIPS.PXL");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(file_text(dir + "/FROMRAW.PXL"), pxl({"C14 320,175 100"}));
  EXPECT_EQ(file_text(dir + "/FROMTEXT.PXL"), pxl({"L4 320,175 320,275"}));
}

// Appending to a file on a full disk: the alert, and the file keeps its old length (none of
// the new commands); the editor goes on with its picture.
TEST(PxldrawFiles, AppendOnAFullDiskLeavesTheFileAsItWas) {
  const std::string dir = e2e::fresh_dir("pxldraw-full-disk");
  std::string old_text;
  for (int i = 0; i < 16000; ++i) old_text += pxl({"W"});
  write_file(dir + "/FULL.PXL", old_text);
  std::string s = kPastStartUp;
  s += cell(kCircleCell) + click(320, 175) + click(323, 179) + cell(kWaitCell);
  s += file_op(kSaveCell, "full") + "until \"(A)ppend or (O)verwrite?\"\nkey a\n";
  s += "until \"ERROR : FULL.PXL not saved (\"\n" + std::string(kAnyKey);
  s += cell_then(kExitCell, "until \"(S)ave or (Q)uit anyway\"\n") + "key q\n";
  e2e::Run r;
  {
    // Room for the empty line that starts the append, not for the commands after it.
    suite_testing::FileSizeLimit full(old_text.size() + 4);
    r = run_pxldraw(s, dir);
  }
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  const std::string now = file_text(dir + "/FULL.PXL");
  EXPECT_EQ(now.size(), old_text.size());
  EXPECT_TRUE(now == old_text);
}

TEST(PxldrawFiles, ExistingFilesAreGuardedAndAFailedSaveLeavesThemIntact) {
  const std::string dir = e2e::fresh_dir("pxldraw-save");
  const std::string old_text = pxl({"W"});
  write_file(dir + "/PIC.PXL", old_text);
  write_file(dir + "/PIC.PXR", "old raw");
  fs::create_directory(dir + "/BAD.PXL");  // what cannot be replaced by a file
  // A file of the user's own that looks like a temporary name is no business of a save.
  write_file(dir + "/OLD.PXL", old_text);
  write_file(dir + "/OLD.$$$", "the user's own file");

  std::string s = kPastStartUp;
  s += cell(kCircleCell) + click(320, 175) + click(323, 179) + cell(kWaitCell);
  s += file_op(kSaveCell, "pic") + "until \"(A)ppend or (O)verwrite?  [ESC] aborts.\"\nkey Esc\n" +
       "wait 0.1\nsnap aborted\n";
  s += file_op(kSaveCell, "pic") + "key a\nwait 0.1\nsnap appended\n";
  s += file_op(kSaveCell, "pic", true) + "until \"File exists; (O)verwrite? [ESC] aborts\"\n" +
       "key o\nwait 0.1\n";
  s += file_op(kSaveCell, "bad");
  s.resize(s.size() - std::string("wait 0.2\n").size());
  s += std::string("until \"ERROR : BAD.PXL not saved (\"\n") + kAnyKey;
  s += file_op(kSaveCell, "old") + "key o\nwait 0.1\n";
  s += cell(kExitCell) + "until \"(S)ave or (Q)uit anyway\"\nkey q\n";
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  EXPECT_EQ(file_text(dir + "/PIC.PXL"), old_text + "\r\n" + pxl({"C15 320,175 5", "W"}));
  std::string raw = file_text(dir + "/PIC.PXR");
  ASSERT_EQ(raw.size(), 14u * 3);
  EXPECT_EQ(raw.substr(0, 3), std::string("\x11\x02\x00", 3));
  EXPECT_TRUE(fs::is_directory(dir + "/BAD.PXL"));
  EXPECT_EQ(file_text(dir + "/OLD.PXL"), pxl({"C15 320,175 5", "W"}));
  EXPECT_EQ(file_text(dir + "/OLD.$$$"), "the user's own file");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "OLD.$$$" || name[0] != '.') << "temporary file left: " << name;
  }
}

TEST(PxldrawFiles, UnsavedPicturePrompts) {
  const std::string dir = e2e::fresh_dir("pxldraw-unsaved");
  write_file(dir + "/ONE.PXL", pxl({"P4 10,10"}));
  std::string s = kPastStartUp;
  s += cell(kWaitCell);
  // EXIT, Save, then ESC in the save dialog: the editor goes on.
  s += cell_then(kExitCell, "until \"File is not saved.  (S)ave or (Q)uit anyway\"\n") +
       "key s\nuntil \"File to save as\"\nkey Esc\nwait 0.2\n";
  // LOAD guards the picture too; "L" and then ESC in the dialog leaves it unsaved.
  s += cell_then(kLoadCell, "until \"File is not saved.  (S)ave or (L)oad anyway\"\n") +
       "key l\nuntil \"File to load\"\nkey Esc\nwait 0.2\n";
  s += cell_then(kExitCell, "until \"(S)ave or (Q)uit anyway\"\n") + "key s\n" +
       "until \"File to save as\"\ntype \"kept\\r\"\nwait 0.2\n";
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(file_text(dir + "/KEPT.PXL"), pxl({"W"}));
}

}  // namespace
