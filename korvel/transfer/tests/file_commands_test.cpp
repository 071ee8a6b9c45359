// Capture, snapshot and the default file names, as the user meets them at the keyboard.
#include "korvel/transfer/file_commands.h"

#include <unistd.h>

#include "korvel/core/key_codes.h"
#include "transfer_fixture.h"

namespace korvel {
namespace {

using testing::TransferFixture;

struct KorvelCapture : TransferFixture {};

TEST_F(KorvelCapture, AppendsExactlyWhatArrivesAndASecondCaptureKeepsTheFirst) {
  put_file("CAPTURE.TXT", "old\r\n");
  // Enter is queued before the command runs, since ALT-C takes the file name from the keyboard
  // queue; the empty answer picks the default name.
  type("\r");
  run_key(scan::kAltC);
  EXPECT_EQ(t.state.capture_on, 1);
  // Offset 69 is column 70, so the 11 characters end at column 80. The blank after ON gives both
  // labels the same length, and no letter of OFF stays behind.
  EXPECT_EQ(screen_row(25).substr(69, 11), "Capture ON ");
  // The literal is split after the 1f escape because a hex escape would otherwise swallow the C14
  // that follows. The escape sequence, ASCII 26 and the bell must all reach the file unfiltered.
  const std::string first =
      "Hello\r\n\x1b[1;33mthere\x1f"
      "C14 1,1 1\r\n\x1a\x07";
  receive(first);
  run_key(scan::kAltC);
  EXPECT_EQ(t.state.capture_on, 0);
  EXPECT_EQ(screen_row(25).substr(69, 11), "Capture OFF");
  receive("not captured");
  type("\r");
  run_key(scan::kAltC);
  receive("second");
  run_key(scan::kAltC);
  EXPECT_EQ(file("CAPTURE.TXT"), "old\r\n" + first + "second");
}

TEST_F(KorvelCapture, ABadNameAsksAgainAndEnterThenTakesTheDefault) {
  // The first Enter ends the refused name; the second answers the repeated question with nothing.
  type("NO/GOOD\r\r");
  run_key(scan::kAltC);
  EXPECT_EQ(t.state.capture_on, 1);
  receive("abc");
  EXPECT_EQ(file("CAPTURE.TXT"), "abc");
  EXPECT_FALSE(std::filesystem::exists(dir / "NO"));
}

TEST_F(KorvelCapture, ATypedNameIsUsedOnceAndTheDefaultStays) {
  type("log.txt\r");
  run_key(scan::kAltC);
  receive("x");
  run_key(scan::kAltC);
  EXPECT_EQ(file("LOG.TXT"), "x");
  EXPECT_EQ(t.settings.capture_name, "CAPTURE.TXT");
}

TEST_F(KorvelCapture, AFullDiskEndsTheCaptureWithAMessage) {
  // On Linux /dev/full opens normally but fails writes with a disk-full error, so the capture
  // starts and then breaks on the first received text.
  std::filesystem::create_symlink("/dev/full", dir / "CAPTURE.TXT");
  type("\r");
  run_key(scan::kAltC);
  ASSERT_EQ(t.state.capture_on, 1);
  receive("lost");
  EXPECT_EQ(t.state.capture_on, 0);
  EXPECT_EQ(screen_row(25).substr(69, 11), "Capture OFF");
  receive("more text goes on to the screen");
  EXPECT_NE(screen_text().find("more text goes on"), std::string::npos);
}

struct KorvelSnapshot : TransferFixture {};

TEST_F(KorvelSnapshot, WritesTheTextRowsWithoutTrailingBlanksAndAppends) {
  for (int rows : {25, 43}) {
    std::filesystem::remove(dir / "SNAPSHOT.TXT");
    t.state.screen_rows = int16_t(rows);
    m.text().set_text_mode(rows);
    clear_screen(t);
    feed("first row   \r\n\r\nthird");
    put_file("SNAPSHOT.TXT", "before\r\n");
    type("\r");
    run_key(scan::kAltS);
    std::string expected = "before\r\nfirst row\r\n\r\nthird\r\n";
    // With 25 rows, three hold the text and rows 4 to 24 add 21 empty lines; the last row is the
    // status line and is left out.
    for (int r = 4; r < rows; ++r) expected += "\r\n";
    EXPECT_EQ(file("SNAPSHOT.TXT"), expected) << rows;
    EXPECT_EQ(screen_row(rows).substr(30, 16), "ALT S - Snapshot") << rows;
  }
}

TEST_F(KorvelSnapshot, ABadNameShowsTheMessageAndAsksAgain) {
  type("a*b\rshot.txt\r");
  run_key(scan::kAltS);
  // A blank 25-row screen gives 24 lines of nothing but CR and LF, 48 bytes.
  EXPECT_EQ(file("SHOT.TXT").size(), size_t(24 * 2));
}

struct KorvelFileNames : TransferFixture {};

TEST_F(KorvelFileNames, ChangesTheDefaultsAfterRefusingUnusableNamesAndSavesThem) {
  put_file("KEEP.TXT", "contents");
  // One refused name and one good one answer the capture question; the last Enter leaves the
  // snapshot name as it was.
  type("bad/name\rkeep.txt\r\r");
  run_key(scan::kAltF);
  EXPECT_EQ(t.settings.capture_name, "keep.txt");
  EXPECT_EQ(t.settings.snapshot_name, "SNAPSHOT.TXT");
  EXPECT_EQ(file("KEEP.TXT"), "contents");
  std::string set = file("KORVEL.SET");
  EXPECT_NE(set.find("\r\nkeep.txt\r\nSNAPSHOT.TXT\r\n"), std::string::npos) << set;

  type("\rnew.txt\r");
  run_key(scan::kAltF);
  EXPECT_EQ(t.settings.capture_name, "keep.txt");
  EXPECT_EQ(t.settings.snapshot_name, "new.txt");
  EXPECT_TRUE(std::filesystem::exists(dir / "NEW.TXT"));
  EXPECT_EQ(file("NEW.TXT"), "");
}

}  // namespace
}  // namespace korvel
