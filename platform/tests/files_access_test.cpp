// Files in a temporary current directory: lookup without regard to case, text, record and
// binary access, directory search, rename and delete, and the error numbers.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

using suite_testing::FileSizeLimit;

// Checks the file layer of a machine against the real host directory it works in. Each test gets
// its own temporary root with a "cwd" folder inside, and the machine is pointed at that folder.
// Tests plant files through plain host streams, act through f_, then read bytes, names and
// permissions back through the host, so the layer is not judged by its own reports alone. Failures
// are compared as numeric codes. The root is deleted when the test ends.
class FilesTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's in place, hence the named, writable string. The working folder sits
  // one level below root_, so a file written through ".." would land in root_, where a test can
  // see it.
  FilesTest() : m_(config()) {
    std::string tmpl = (fs::temp_directory_path() / "files-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    dir_ = root_ / "cwd";
    fs::create_directory(dir_);
    m_.files().set_directory(dir_);
  }
  // Removing root_ rather than dir_ also takes the files some tests place beside the working
  // folder.
  ~FilesTest() override { fs::remove_all(root_); }

  static pc::Config config() {
    pc::Config c;
    c.virtual_clock = true;
    return c;
  }
  // Bypasses f_ so the name keeps exactly the spelling given and the bytes are not translated. The
  // temporary stream closes at the end of the statement, so the file is complete before the next
  // line of a test.
  void put(const std::string& host_name, const std::string& bytes) {
    std::ofstream(dir_ / host_name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::string get(const std::string& host_name) {
    std::ifstream in(dir_ / host_name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A set, because directory_iterator promises no order. Folders are listed too, so they must
  // appear in an expected set.
  std::set<std::string> entries(const fs::path& d) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    return out;
  }
  // Returns 0 when nothing is thrown. An exception of another type is not caught here and fails
  // the test.
  static int error_of(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const pc::RuntimeError& e) {
      return e.code();
    }
    return 0;
  }

  pc::Machine m_;
  // Bound to a part of m_, so m_ has to be declared first.
  pc::Files& f_ = m_.files();
  fs::path root_, dir_;
};

TEST_F(FilesTest, FindsNamesWithoutRegardToCaseAndCreatesUpperCase) {
  put("capture.txt", "old\r\n");
  EXPECT_TRUE(f_.exists("CAPTURE.TXT"));
  EXPECT_EQ(f_.open_input("Capture.Txt").read_line(), "old");
  // Writing to an existing file under another spelling reuses that file.
  f_.open_append("CAPTURE.TXT").write_line("new");
  EXPECT_EQ(get("capture.txt"), "old\r\nnew\r\n");
  f_.open_output("graphics.pxl").write("x");
  f_.write_all("talkin.voc", std::vector<uint8_t>{1, 2});
  (void)f_.open_random("korvel.dls", 64);
  // capture.txt keeps its lower-case name and has no CAPTURE.TXT beside it, so the append found
  // the old file. The three names that did not exist were created in upper case.
  EXPECT_EQ(entries(dir_),
            (std::set<std::string>{"capture.txt", "GRAPHICS.PXL", "TALKIN.VOC", "KORVEL.DLS"}));
  // Of two spellings, the one typed wins; otherwise the first in byte order.
  put("Mixed.txt", "lower\r\n");
  put("MIXED.TXT", "upper\r\n");
  EXPECT_EQ(f_.open_input("Mixed.txt").read_line(), "lower");
  // This spelling matches neither file exactly. 'I' (49h) sorts before 'i' (69h), so MIXED.TXT
  // comes first and "upper" is read.
  EXPECT_EQ(f_.open_input("mixed.TXT").read_line(), "upper");
}

TEST_F(FilesTest, TextLinesAndEndOfFile) {
  // CR LF, a lone CR and a lone LF each end one line, and the doubled CR LF gives the empty line.
  // 1Ah ends the text, so "hidden" is not returned although its bytes are in the file.
  put("SEND.TXT", "one\r\ntwo\rthree\nfour\r\n\r\nend\x1Ahidden\r\n");
  pc::TextReader r = f_.open_input("send.txt");
  std::vector<std::string> lines;
  while (!r.at_end()) lines.push_back(r.read_line());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "end"}));
  EXPECT_EQ(error_of([&] { r.read_line(); }), pc::kInputPastEnd);

  put("EMPTY.TXT", "");
  pc::TextReader e = f_.open_input("EMPTY.TXT");
  EXPECT_TRUE(e.at_end());
  EXPECT_EQ(error_of([&] { e.read_line(); }), pc::kInputPastEnd);

  // A CR as the last byte of a read chunk still swallows the LF at the start of the next.
  std::string first(4095, 'a');
  // 4095 letters put the CR at byte 4096 and the LF at byte 4097. If the LF counted as a line end
  // of its own, an empty line would come before "b".
  put("EDGE.TXT", first + "\r\nb\r\n");
  pc::TextReader edge = f_.open_input("EDGE.TXT");
  EXPECT_EQ(edge.read_line(), first);
  EXPECT_EQ(edge.read_line(), "b");
  EXPECT_TRUE(edge.at_end());
}

TEST_F(FilesTest, OutputReplacesAndAppendKeepsText) {
  put("SNAPSHOT.TXT", "earlier\r\n\x1A");
  f_.open_append("SNAPSHOT.TXT").write_line("later");
  // The old EOF marker is gone, so readers see the appended line.
  EXPECT_EQ(get("SNAPSHOT.TXT"), "earlier\r\nlater\r\n");
  {
    // The inner block ends the writer's life before the file is read back through another stream.
    pc::TextWriter w = f_.open_output("SNAPSHOT.TXT");
    w.write("raw\x1b[0m");
    // An empty line adds just the CR LF, which completes the unterminated "raw" text written
    // before it.
    w.write_line("");
    w.write_line("second");
  }
  EXPECT_EQ(get("SNAPSHOT.TXT"), "raw\x1b[0m\r\nsecond\r\n");
  f_.open_append("NEW.TXT").write("made");
  EXPECT_EQ(get("NEW.TXT"), "made");
}

TEST_F(FilesTest, RecordFiles) {
  for (size_t len : {14, 128}) {
    SCOPED_TRACE(len);
    pc::RecordFile rf = f_.open_random("REC.DAT", len);
    std::vector<uint8_t> one(len, 0x11), three(len / 2, 0x33);
    rf.write(1, one);
    rf.write(3, three);  // shorter data: the rest of the record is zero
    // Record 2 was never written, but the count follows the highest record, so it is included.
    EXPECT_EQ(rf.count(), 3);
    EXPECT_EQ(rf.read(1), one);
    std::vector<uint8_t> want3(len, 0);
    // For a length of 14, bytes 0 to 6 are 33h and bytes 7 to 13 are zero.
    std::fill(want3.begin(), want3.begin() + long(len / 2), 0x33);
    EXPECT_EQ(rf.read(3), want3);
    EXPECT_EQ(rf.read(2), std::vector<uint8_t>(len, 0));   // the gap
    EXPECT_EQ(rf.read(99), std::vector<uint8_t>(len, 0));  // past the end
    // Records are numbered from 1, so 0 is an error, while a number past the end reads as zeros.
    EXPECT_EQ(error_of([&] { rf.read(0); }), pc::kBadRecordNumber);
    // Data one byte too long is refused, not cut to fit.
    EXPECT_EQ(error_of([&] { rf.write(1, std::vector<uint8_t>(len + 1)); }), pc::kBadRecordLength);
    rf.close();
    EXPECT_EQ(error_of([&] { rf.read(1); }), pc::kBadFileNumber);
    // Lets the pass with the other record length start from an absent file.
    f_.remove("REC.DAT");
  }
  // A partial last record counts as one and reads zero-filled.
  put("TOUR.TUR", std::string(30, 'x'));
  pc::RecordFile tour = f_.open_random("TOUR.TUR", 28);
  // 30 bytes at 28 a record are one full record and 2 bytes over, so record 2 reads as two 'x' and
  // 26 zeros.
  EXPECT_EQ(tour.count(), 2);
  std::vector<uint8_t> want(28, 0);
  want[0] = want[1] = 'x';
  EXPECT_EQ(tour.read(2), want);
  EXPECT_EQ(error_of([&] { f_.open_random("X.DAT", 0); }), pc::kBadRecordLength);
}

TEST_F(FilesTest, BinaryAccessAndLength) {
  std::string bytes = "ABCDEFGHIJ";
  put("KELDORD.QD4", bytes);
  EXPECT_EQ(f_.length("keldord.qd4"), 10u);
  EXPECT_EQ(f_.read_all("KELDORD.QD4"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  // Offsets count from 0, unlike record numbers. Of the 100 bytes asked for at offset 8, the two
  // that exist come back; a start past the end gives an empty result and no error.
  EXPECT_EQ(f_.read_bytes("KELDORD.QD4", 8, 100), (std::vector<uint8_t>{'I', 'J'}));
  EXPECT_TRUE(f_.read_bytes("KELDORD.QD4", 50, 4).empty());

  pc::BinaryFile b = f_.open_binary("TALKOUT.VOC");  // created empty when absent
  EXPECT_EQ(b.length(), 0u);
  // Writing at offset 2 of an empty file leaves bytes 0 and 1 to read as zero.
  b.write(2, std::vector<uint8_t>{7, 8});
  EXPECT_EQ(b.read(0, 10), (std::vector<uint8_t>{0, 0, 7, 8}));
  EXPECT_EQ(error_of([&] { f_.length("MISSING.DAT"); }), pc::kFileNotFound);
  EXPECT_EQ(error_of([&] { f_.read_all("MISSING.DAT"); }), pc::kFileNotFound);
  EXPECT_EQ(error_of([&] { f_.open_input("MISSING.DAT"); }), pc::kFileNotFound);
}

TEST_F(FilesTest, DirectorySearch) {
  for (const char* n : {"b.tur", "A.TUR", "keldor.tur", "KELD0630.SDW", "KELD1300.SDW",
                        "long-name.tur", ".hidden.tur", "two.dots.tur", "x y.tur"})
    put(n, "");
  put("a.tur", "");  // a second spelling of A.TUR is listed once
  fs::create_directory(dir_ / "DIR.TUR");
  // Names come back sorted and in upper case. Left out are the folder and the names that do not
  // fit the 8.3 form: a base of nine letters, an empty base, two dots, a space.
  EXPECT_EQ(f_.find("*.TUR"), (std::vector<std::string>{"A.TUR", "B.TUR", "KELDOR.TUR"}));
  EXPECT_EQ(f_.find("KELD????.SDW"), (std::vector<std::string>{"KELD0630.SDW", "KELD1300.SDW"}));
  EXPECT_TRUE(f_.find("*.PXL").empty());
  // The five are the three .TUR names and the two .SDW names.
  EXPECT_EQ(f_.find("*.*").size(), 5u);
  EXPECT_EQ(error_of([&] { f_.find("../*.*"); }), pc::kBadFileName);
}

TEST_F(FilesTest, RenameAndDelete) {
  put("korvel.dl1", "data");
  put("EXISTS.TXT", "keep");
  EXPECT_EQ(error_of([&] { f_.rename("KORVEL.DL1", "exists.txt"); }), pc::kFileAlreadyExists);
  // The target exists even when it is the source itself, so this is refused too.
  EXPECT_EQ(error_of([&] { f_.rename("KORVEL.DL1", "KORVEL.DL1"); }), pc::kFileAlreadyExists);
  EXPECT_EQ(error_of([&] { f_.rename("NONE.TXT", "OTHER.TXT"); }), pc::kFileNotFound);
  EXPECT_EQ(get("EXISTS.TXT"), "keep");
  f_.rename("KORVEL.DL1", "picture.pxl");
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"PICTURE.PXL", "EXISTS.TXT"}));
  EXPECT_EQ(get("PICTURE.PXL"), "data");

  put("a.voc", "");
  put("B.VOC", "");
  f_.remove("*.VOC");
  f_.remove("exists.txt");
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"PICTURE.PXL"}));
  // A pattern that matches nothing is an error, not a silent success.
  EXPECT_EQ(error_of([&] { f_.remove("*.VOC"); }), pc::kFileNotFound);
  EXPECT_EQ(error_of([&] { f_.remove("GONE.TXT"); }), pc::kFileNotFound);
}

TEST_F(FilesTest, BadNamesNeverReachOutsideTheDirectory) {
  put("INSIDE.TXT", "x");
  // A real file for "../OUTSIDE.TXT" to hit: an operation that followed the path would succeed or
  // change it, instead of reporting a bad name.
  std::ofstream(root_ / "OUTSIDE.TXT") << "secret";
  const std::vector<std::function<void(const std::string&)>> ops = {
      [&](const std::string& n) { f_.open_input(n); },
      [&](const std::string& n) { f_.open_output(n); },
      [&](const std::string& n) { f_.open_append(n); },
      [&](const std::string& n) { f_.open_random(n, 64); },
      [&](const std::string& n) { f_.open_binary(n); },
      [&](const std::string& n) { f_.read_all(n); },
      [&](const std::string& n) { f_.replace_all(n, std::vector<uint8_t>{'x'}); },
      [&](const std::string& n) { f_.length(n); },
      [&](const std::string& n) { f_.remove(n); },
      [&](const std::string& n) { f_.rename("INSIDE.TXT", n); },
      [&](const std::string& n) { f_.rename(n, "NEW.TXT"); },
  };
  for (const char* bad : {"../OUTSIDE.TXT", "..", ".", "/etc/passwd", "A\\B", "C:X.TXT", "A<B",
                          "A>NUL", "A|B", "\"A\"", "TOOLONGNAME.TXT", "", "A B", ";rm -rf x"}) {
    // rename is in the list twice, with the bad name as target and as source. INSIDE.TXT exists,
    // so the target case cannot fail merely for want of a source.
    for (size_t i = 0; i < ops.size(); ++i)
      EXPECT_EQ(error_of([&] { ops[i](bad); }), pc::kBadFileName) << bad << " op " << i;
    // exists answers false for a bad name and does not throw.
    EXPECT_FALSE(f_.exists(bad)) << bad;
  }
  EXPECT_EQ(entries(dir_), std::set<std::string>{"INSIDE.TXT"});
  EXPECT_EQ(entries(root_), (std::set<std::string>{"cwd", "OUTSIDE.TXT"}));
}

TEST_F(FilesTest, OwnerOnlyFiles) {
  put("KORVEL.SET", "old");
  ::chmod((dir_ / "KORVEL.SET").c_str(), 0644);
  // The file was 0644 beforehand, so this shows that permissions are tightened on an existing
  // file; FRESH.SET covers a new one.
  f_.open_output("KORVEL.SET", pc::Privacy::kOwnerOnly).write_line("COM2:2400");
  f_.write_all("FRESH.SET", std::vector<uint8_t>{'x'}, pc::Privacy::kOwnerOnly);
  for (const char* n : {"KORVEL.SET", "FRESH.SET"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / n).c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << n;
  }
  EXPECT_EQ(get("KORVEL.SET"), "COM2:2400\r\n");
}

TEST_F(FilesTest, ReplaceAllSavesTheWholeFileOrNothing) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto mode_of = [&](const std::string& n) {
    struct stat st {};
    EXPECT_EQ(::stat((dir_ / n).c_str(), &st), 0) << n;
    return st.st_mode & 0777;
  };
  put("korvel.set", "old settings\r\n");
  ::chmod((dir_ / "korvel.set").c_str(), 0640);
  f_.replace_all("KORVEL.SET", bytes("shared\r\n"));
  EXPECT_EQ(get("korvel.set"), "shared\r\n");
  EXPECT_EQ(mode_of("korvel.set"), 0640u);  // its spelling and permissions stay
  f_.replace_all("KORVEL.SET", bytes("private\r\n"), pc::Privacy::kOwnerOnly);
  EXPECT_EQ(mode_of("korvel.set"), 0600u);
  f_.replace_all("picture.pxl", bytes("new"));
  EXPECT_EQ(get("PICTURE.PXL"), "new");

  // On a full disk, nothing changes: neither an existing file nor a new one appears.
  {
    // Holds until the closing brace, so the checks after it run without the limit. 300 bytes
    // cannot fit in 4.
    FileSizeLimit full(4);
    EXPECT_EQ(error_of([&] { f_.replace_all("KORVEL.SET", bytes(std::string(300, 'x'))); }),
              pc::kDiskFull);
    EXPECT_EQ(error_of([&] { f_.replace_all("NEW.PXL", bytes(std::string(300, 'x'))); }),
              pc::kDiskFull);
  }
  EXPECT_EQ(get("korvel.set"), "private\r\n");
  EXPECT_EQ(mode_of("korvel.set"), 0600u);
  // Would also show a partial or temporary file left behind by the failed saves.
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"korvel.set", "PICTURE.PXL"}));

  // A link is followed: the file it names gets the bytes, the link stays a link.
  std::ofstream(root_ / "elsewhere.pxl") << "before";
  // The target lies outside the working folder: the name typed is checked, while a link already
  // there is followed.
  fs::create_symlink(root_ / "elsewhere.pxl", dir_ / "LINKED.PXL");
  f_.replace_all("LINKED.PXL", bytes("after"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "LINKED.PXL"));
  EXPECT_EQ(get("LINKED.PXL"), "after");
  fs::create_directory(dir_ / "SUB");
  EXPECT_EQ(error_of([&] { f_.replace_all("SUB", bytes("x")); }), pc::kPathFileAccessError);
}

TEST_F(FilesTest, AppendAllAddsEveryByteOrNone) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  put("pic.pxl", "old\r\n");
  f_.append_all("PIC.PXL", bytes("new\r\n"));
  EXPECT_EQ(get("pic.pxl"), "old\r\nnew\r\n");
  put("CAPTURE.TXT", "text\x1a");  // the new bytes take the EOF marker's place
  f_.append_all("CAPTURE.TXT", bytes("more"));
  EXPECT_EQ(get("CAPTURE.TXT"), "textmore");

  // On a full disk the file is as it was, its EOF marker included, and a new file is gone.
  put("MARKED.TXT", "text\x1a");
  {
    // pic.pxl already has 10 bytes, so the limit of 12 leaves room for a few of the 300. Bytes
    // added before the failure must be taken back out.
    FileSizeLimit full(12);
    EXPECT_EQ(error_of([&] { f_.append_all("pic.pxl", bytes(std::string(300, 'x'))); }),
              pc::kDiskFull);
    // The marker at offset 4 is where new text would start, so a failed append has to leave or
    // restore it.
    EXPECT_EQ(error_of([&] { f_.append_all("MARKED.TXT", bytes(std::string(300, 'x'))); }),
              pc::kDiskFull);
    EXPECT_EQ(error_of([&] { f_.append_all("NEW.PXL", bytes(std::string(300, 'x'))); }),
              pc::kDiskFull);
  }
  EXPECT_EQ(get("pic.pxl"), "old\r\nnew\r\n");
  EXPECT_EQ(get("MARKED.TXT"), "text\x1a");
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"pic.pxl", "CAPTURE.TXT", "MARKED.TXT"}));
}

TEST_F(FilesTest, MissingDirectoryAndFolderNames) {
  fs::create_directory(dir_ / "SUB");
  EXPECT_FALSE(f_.exists("SUB"));
  EXPECT_EQ(error_of([&] { f_.open_input("SUB"); }), pc::kPathFileAccessError);
  EXPECT_EQ(error_of([&] { f_.open_output("sub"); }), pc::kPathFileAccessError);
  // Setting a missing directory does not fail by itself; the error comes from the operations that
  // follow.
  f_.set_directory(root_ / "gone");
  EXPECT_EQ(error_of([&] { f_.open_input("A.TXT"); }), pc::kPathNotFound);
  EXPECT_EQ(error_of([&] { f_.open_output("A.TXT"); }), pc::kPathNotFound);
  // A missing directory is an error here, whereas a search without matches in an existing one
  // gives an empty list.
  EXPECT_EQ(error_of([&] { f_.find("*.*"); }), pc::kPathNotFound);
}

}  // namespace
