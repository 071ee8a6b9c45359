// The pure parts of the lrzsz transfers: spotting a Zmodem request in the stream, reading
// the programs' messages, and landing received files without replacing any.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "korvel/transfer/lrzsz_files.h"
#include "korvel/transfer/lrzsz_messages.h"
#include "korvel/transfer/lrzsz_session.h"
#include "korvel/transfer/lrzsz_watch.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

// The literal is broken after `\x18` because a hex escape takes every hex digit that follows it,
// and `B` and the zeros are hex digits.
const std::string kRequest =
    "**\x18"
    "B00000000000000\r\x8a\x11";

// Each case: the stream cut into reads; what is shown of each read, and the read and
// offset where the request is found (-1: never).
struct WatchCase {
  const char* what;
  std::vector<std::string> reads;
  // Equals the reads joined together when nothing is found; otherwise it stops where the request,
  // or the part of it held back, begins.
  std::string shown;  // all shown text before the request, in order
  // An index into `reads`, counted from 0. In "byte by byte" the second `0` after the `B` is read
  // 8, so `**`, ZDLE, `B00` is enough and the rest of the header is not waited for.
  int found_read;
};

// Bytes are held back only from the ZDLE on, together with stars in the same read. So "byte by
// byte" shows its two stars, which came in earlier reads, while "split after the ZDLE" shows just
// `ab`. If the next bytes do not fit, as with `Bx`, the held ones come back into the text and
// nothing is lost from the screen.
TEST(ZmodemRequestWatch, FindsTheRequestHoweverReadsSplitIt) {
  const std::vector<WatchCase> cases = {
      {"whole", {"hello rz\r" + kRequest}, "hello rz\r", 0},
      {"byte by byte", {"r", "z", "\r", "*", "*", "\x18", "B", "0", "0", "0"}, "rz\r**", 8},
      {"split after the ZDLE", {"ab**\x18", "B0", "0000"}, "ab", 2},
      {"text with stars", {"*** menu ***\r\n", "**", "x"}, "*** menu ***\r\n**x", -1},
      {"ZDLE without the rest",
       {"**\x18", "Bx"},
       "**\x18"
       "Bx",
       -1},
      {"no stars",
       {"\x18"
        "B00"},
       "\x18"
       "B00",
       -1},
  };
  for (const auto& c : cases) {
    ZmodemRequestWatch w;
    std::string shown;
    int found = -1;
    for (size_t i = 0; i < c.reads.size() && found < 0; ++i) {
      // A copy is needed because `look` edits its argument: it takes held bytes off the end and
      // puts them back in a later read.
      std::string text = c.reads[i];
      size_t at = w.look(text);
      if (at != std::string::npos) {
        // Only the part before the request belongs on the screen; the loop then ends, as later
        // reads are the transfer's own.
        shown += text.substr(0, at);
        // A request inside a read has to begin at its first star. One at offset 0 of a later read
        // is exempt, since its stars may already have been shown, as in "byte by byte".
        EXPECT_EQ(text.substr(at).substr(0, 1), at == 0 && i > 0 ? text.substr(0, 1) : "*")
            << c.what;
        found = int(i);
      } else {
        shown += text;
      }
    }
    EXPECT_EQ(found, c.found_read) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

// `release` is for a caller that stops watching while a possible request is half read: the held
// bytes go in front of the next text, so the order of the stream is kept.
TEST(ZmodemRequestWatch, ReleaseGivesBackWhatWasHeld) {
  ZmodemRequestWatch w;
  std::string a = "x**\x18";
  EXPECT_EQ(w.look(a), std::string::npos);
  EXPECT_EQ(a, "x");
  std::string b = "frame";
  w.release(b);
  EXPECT_EQ(b,
            "**\x18"
            "frame");
}

TEST(LrzszMessages, ReadsFilesBytesAndErrors) {
  LrzszMessages m;
  LrzszProgress p;
  // The text ends inside the word "Sent", so the parser has to keep an unfinished line between
  // calls. Both `\r` and `\n` end a line, because the progress line is rewritten in place with
  // `\r` alone.
  m.feed("Sending: big.bin\n\rBytes Sent:   1024/ 200000   BPS:4897 ETA 00:00  \rBytes Se", p);
  EXPECT_EQ(p.file, "big.bin");
  EXPECT_EQ(p.files, 1);
  EXPECT_EQ(p.bytes, 1024);
  EXPECT_EQ(p.total, 200000);
  // The first bytes complete the line begun in the previous call; the retry line after it counts
  // as one error and leaves the byte count alone.
  m.feed("nt:   9216/ 200000   BPS:30727 ETA 00:00  \rRetry 0: Got ZCAN\n", p);
  EXPECT_EQ(p.bytes, 9216);
  EXPECT_EQ(p.errors, 1);
  // A new file name raises `files` and resets the progress of the previous file: bytes go from
  // 9216 to 0 and the total to -1, which means not known yet. The waiting message and the blanks
  // that erase it change nothing.
  m.feed("rz waiting to receive.\r        \rReceiving: small.txt\n", p);
  EXPECT_EQ(p.file, "small.txt");
  EXPECT_EQ(p.files, 2);
  EXPECT_EQ(p.bytes, 0);
  EXPECT_EQ(p.total, -1);
  // An endless line without an end is cut, never grown without bound.
  m.feed(std::string(100000, 'x'), p);
  // The leading newline closes the overlong line, after which lines are read normally again.
  m.feed("\nSending: next\n", p);
  EXPECT_EQ(p.file, "next");
}

class LandFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id keeps test runs at the same time apart, and the removal below clears what an
    // aborted run with the same id left behind.
    dir = fs::temp_directory_path() / ("korvel-land-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static void put(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // caller goes on.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(LandFiles, KeepsEveryFileAndTakesFreeNames) {
  // Number 1 is the plain name. Higher numbers go before the extension, and a leading dot does not
  // start an extension, so `.profile` gets its number at the end.
  EXPECT_EQ(numbered_name("GAME.ZIP", 1), "GAME.ZIP");
  EXPECT_EQ(numbered_name("GAME.ZIP", 2), "GAME-2.ZIP");
  EXPECT_EQ(numbered_name("README", 3), "README-3");
  EXPECT_EQ(numbered_name(".profile", 2), ".profile-2");

  // With the plain name and number 2 both taken, the received GAME.ZIP has to move on to number 3.
  put(dir / "GAME.ZIP", "mine");
  put(dir / "GAME-2.ZIP", "mine too");
  std::vector<LandedFile> landed;
  {
    // The inner block ends the folder's life before the final loop, which checks that no receive
    // folder is left in `dir`.
    ReceiveFolder r(dir);
    ASSERT_TRUE(r.ok());
    put(r.path() / "GAME.ZIP", "theirs");
    put(r.path() / "NEW.TXT", "new");
    ::chmod((r.path() / "NEW.TXT").c_str(), 06755);
    // Only regular files directly in the receive folder are landed, so neither the subfolder with
    // its file nor the link counts towards the two results.
    fs::create_directories(r.path() / "sub");
    put(r.path() / "sub" / "DEEP", "deep");
    fs::create_symlink("/etc/passwd", r.path() / "LINK");
    landed = land_files(r.path(), dir);
    ASSERT_EQ(landed.size(), 2u);
    EXPECT_EQ(landed[0].name, "GAME.ZIP");
    EXPECT_EQ(landed[0].kept_as, "GAME-3.ZIP");
    EXPECT_EQ(landed[1].kept_as, "NEW.TXT");
  }
  EXPECT_EQ(get(dir / "GAME.ZIP"), "mine");
  EXPECT_EQ(get(dir / "GAME-2.ZIP"), "mine too");
  EXPECT_EQ(get(dir / "GAME-3.ZIP"), "theirs");
  // The file arrived with mode 06755 and must land as 0644. The mask covers the set-id bits too,
  // so this also fails if those or the execute bits survive.
  EXPECT_EQ(fs::status(dir / "NEW.TXT").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_FALSE(fs::exists(dir / "DEEP"));
  EXPECT_FALSE(fs::exists(dir / "LINK"));
  // The receive folder went with its handle.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().substr(0, 15), ".korvel-receive") << e.path();
}

TEST_F(LandFiles, AFileItsReceiverDeletedIsKeptFromItsSecondName) {
  ReceiveFolder r(dir), hold(dir);
  ASSERT_TRUE(r.ok() && hold.ok());
  // Two folders under the same parent must differ, or the removal below would hit the held name as
  // well.
  ASSERT_NE(r.path(), hold.path());
  put(r.path() / "HALF.BIN", "half");
  // Has to run while the receiver's file still exists; from then on the bytes can be reached
  // through `hold` even when the name in `r` is deleted.
  hold_files(r.path(), hold.path());
  fs::remove(r.path() / "HALF.BIN");
  auto landed = land_files(hold.path(), dir);
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(get(dir / "HALF.BIN"), "half");
}

TEST(LrzszArguments, ReceiversRefuseFoldersAndFileNamesAreNeverOptions) {
  LrzszJob z;
  EXPECT_EQ(lrzsz_program(z), "rz");
  // A default job is a Zmodem receive. The doubled `-R` puts the receiver in its stricter
  // restricted mode, in which it creates no directories.
  EXPECT_EQ(lrzsz_arguments(z), (std::vector<std::string>{"-vv", "-R", "-R"}));
  LrzszJob send{LrzszProtocol::kXmodem1k, LrzszDirection::kSend, {"-rf"}, ""};
  EXPECT_EQ(lrzsz_program(send), "sx");
  // Everything after `--` is a file name, so a file called `-rf` cannot be read as options.
  EXPECT_EQ(lrzsz_arguments(send), (std::vector<std::string>{"-vv", "-k", "--", "-rf"}));
  // Xmodem does not transmit a file name, so the receiver must be given one, unlike `rz` above.
  LrzszJob rx{LrzszProtocol::kXmodem1k, LrzszDirection::kReceive, {"GOT.BIN"}, ""};
  EXPECT_EQ(lrzsz_program(rx), "rx");
  EXPECT_EQ(lrzsz_arguments(rx),
            (std::vector<std::string>{"-vv", "-R", "-R", "-c", "--", "GOT.BIN"}));
}

}  // namespace
}  // namespace korvel
