// korvel's file commands end to end: a capture of what a far end sends, a snapshot of the
// screen, a text file typed to the far end with line feeds, KORO1.PXL viewed locally with
// the screen-only text send and uploaded at high speed from beside the program, and a
// download refused because its work file cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

// Drives korvel's capture, snapshot, send and upload commands by script and checks the files,
// messages and pixels they leave. Where a far end matters, an e2e::Peer stands in for it: it
// replies once an expected text has arrived, and the script waits for that reply before going on.
// The other tests need no far end and look at refusals or at local drawing. A wait that runs out
// of time gives a nonzero status, so the status check in each test also covers the messages named
// in its script.
TEST(KorvelTransferFiles, CaptureSnapshotAndTextSendAgainstAFarEnd) {
  e2e::Peer peer;
  // The colour codes around "bright" tell the two outputs apart: the capture must keep them, the
  // snapshot must hold the plain text.
  peer.on("go", "Anna: hello there\r\nAnna: \x1b[1;33mbright\x1b[0m words\r\n");
  // The expected text ends with the line feed of the last line, so this reply shows that the file
  // was sent to its end with line feeds kept.
  peer.on("line two\r\n", "Anna: got your file\r\n");
  std::string dir = e2e::korvel_folder("korvel-transfer-files", e2e::kCom2At9600);
  { std::ofstream(dir + "/NOTE.TXT", std::ios::binary) << "line one\r\nline two\r\n"; }
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "key Alt-C\n"
                                     "until \"Press ENTER if okay or type in new name\"\n"
                                     "snap capture_prompt\n"
                                     "type \"\\r\"\n"
                                     "until \"Capture ON\"\n"
                                     "type \"go\"\n"
                                     "until \"bright words\"\n"
                                     "key Alt-S\n"
                                     "until \"File name >> SNAPSHOT.TXT <<\"\n"
                                     "type \"\\r\"\n"
                                     "until \"ALT S - Snapshot\"\n"
                                     "wait 0.5\n"
                                     "key Alt-T\n"
                                     "until \"Name of file to transfer/send?\"\n"
                                     "type \"NOTE.TXT\\r\"\n"
                                     "until \"Transfer option desired\"\n"
                                     "snap send_menu\n"
                                     "type \"-\\r\"\n"
                                     "until \"got your file\" 20\n"
                                     "key Alt-C\n"
                                     "until \"Capture OFF\"\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  // The prompt belongs on the bottom row of the 25-line screen; 28 characters reach to the blank
  // after "<<".
  EXPECT_EQ(e2e::row(r.read("capture_prompt.txt"), 25).substr(0, 28),
            "File name >> CAPTURE.TXT << ");
  EXPECT_NE(
      r.read("send_menu.txt").find("    +    Transfer file unmodified at high speed to Velmora"),
      std::string::npos);
  std::string capture = e2e::read_file(dir + "/CAPTURE.TXT");
  // The first 60 bytes hold 19 of the first line, 31 of the second with its colour codes, and
  // "Anna: got ". Neither the typed "go" nor the lines of NOTE.TXT may stand between them: the
  // capture holds what came in, not what went out.
  EXPECT_EQ(capture.substr(0, 60),
            "Anna: hello there\r\nAnna: \x1b[1;33mbright\x1b[0m words\r\nAnna: got ");
  std::string snapshot = e2e::read_file(dir + "/SNAPSHOT.TXT");
  // 19 bytes for the first line and 20 for the second, now without colour codes, each ended by CR
  // LF.
  EXPECT_EQ(snapshot.substr(0, 39), "Anna: hello there\r\nAnna: bright words\r\n");
  EXPECT_NE(peer.received().find("line one\r\nline two\r\n"), std::string::npos);
}

// Each bad name must bring its message and then let the user go on. After the capture refusal the
// prompt returns and a bare Enter accepts the default name; after "File not found" a bare Enter
// leaves the command, so that the next Alt key is taken as a command again.
TEST(KorvelTransferFiles, BadNamesAreRefusedWithTheirMessages) {
  std::string dir = e2e::korvel_folder("korvel-transfer-names");
  e2e::Run r = e2e::run_korvel(dir,
                               "key Alt-C\n"
                               "until \"Press ENTER if okay\"\n"
                               "type \"no/good\\r\"\n"
                               "until \">>> Bad File Name <<<\"\n"
                               "until \"Press ENTER if okay\"\n"
                               "type \"\\r\"\n"
                               "until \"Capture ON\"\n"
                               "key Alt-F\n"
                               "until \"New capture  file name\"\n"
                               "type \"no/good\\r\"\n"
                               "until \"Unable to use capture file requested\"\n"
                               "type \"log.txt\\r\"\n"
                               "until \"New snapshot file name\"\n"
                               "type \"\\r\"\n"
                               "wait 0.5\n"
                               "key Alt-T\n"
                               "until \"Name of file to transfer/send?\"\n"
                               "type \"none.txt\\r\"\n"
                               "until \"File not found\"\n"
                               "type \"\\r\"\n"
                               "wait 0.5\n"
                               "key Alt-U\n"
                               "until \"Name of file to upload (using Xmodem)?\"\n"
                               "type \"none.txt\\r\"\n"
                               "until \"File not found\"\n"
                               "type \"\\r\"\n"
                               "wait 0.5\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // The new capture name is saved as typed, in lower case. The snapshot name on the next line is
  // unchanged, because its prompt was answered with a bare Enter.
  EXPECT_NE(e2e::read_file(dir + "/KORVEL.SET").find("\r\nlog.txt\r\nSNAPSHOT.TXT\r\n"),
            std::string::npos);
  // Capture was switched on under the default name before Alt-F changed it, so that file must
  // exist as well.
  EXPECT_TRUE(std::filesystem::exists(dir + "/CAPTURE.TXT"));
}

// Option "*" plays the file on the local screen. The script waits for text from the picture and
// one second more before the snapshot, so that drawing can finish.
TEST(KorvelTransferFiles, ScreenOnlySendDrawsAPictureFileLocally) {
  std::string dir = e2e::korvel_folder("korvel-transfer-view");
  // KORO1.PXL is not in the folder: the one beside the program is shown.
  e2e::Run r = e2e::run_korvel(dir,
                               "key Alt-T\n"
                               "until \"Name of file to transfer/send?\"\n"
                               "type \"koro1.pxl\\r\"\n"
                               "until \"Transfer option desired\"\n"
                               "type \"*\\r\"\n"
                               "until \"every command: A C D E F L M P R S T V W X\" 40\n"
                               "wait 1\n"
                               "snap picture\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string picture = r.read("picture.txt");
  // Row 1 is the top line; the 33 characters of the greeting start after 20 columns.
  EXPECT_EQ(e2e::row(picture, 1).substr(20, 33), "Welcome to the harbour of Velmora");
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("picture.png"), png));
  // The sample point below is meant for a picture 350 lines high, so a different height stops the
  // test before a pixel is read.
  ASSERT_EQ(png.height, 350);
  EXPECT_EQ(png.at(110, 140), 0xFFFF55u);  // the yellow moon
}

// KORO1.PXL is found only beside the program: option "+" uploads that file, and nothing of
// that name appears in the folder.
TEST(KorvelTransferFiles, HighSpeedUploadOfAFileFoundBesideTheProgram) {
  // The picture is read from the program's folder, the same place korvel must find it, so the
  // expected bytes follow the file if it changes.
  const std::string picture = e2e::read_file(e2e::bin("KORO1.PXL"));
  // With an empty picture the peer would answer to the marker alone, and the test would prove
  // nothing about the bytes.
  ASSERT_FALSE(picture.empty());
  e2e::Peer peer;
  // The peer replies only to the marker followed directly by the exact bytes of the picture, so
  // the reply seen on the screen is the proof that the upload was unmodified.
  peer.on("\x04*UKORVELUP0101U*" + picture, "Anna: got your picture\r\n");
  std::string dir = e2e::korvel_folder("korvel-transfer-upload-beside", e2e::kCom2At9600);
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "key Alt-T\n"
                                     "until \"Name of file to transfer/send?\"\n"
                                     "type \"koro1.pxl\\r\"\n"
                                     "until \"Transfer option desired\"\n"
                                     "type \"+\\r\"\n"
                                     "until \"got your picture\" 30\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // korvel must send the file from where it lies, without first making a copy in the working
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir + "/KORO1.PXL"));
}

// A folder named KORVEL.DL1 in the way of the work file: ALT-R says so instead of refusing
// every name typed.
TEST(KorvelTransferFiles, AWorkFileThatCannotBeOpenedIsNamed) {
  std::string dir = e2e::korvel_folder("korvel-transfer-work-file");
  // A directory of that name cannot be opened as a file for writing, which makes the failure
  // certain whatever rights the user running the test has.
  std::filesystem::create_directory(dir + "/KORVEL.DL1");
  e2e::Run r = e2e::run_korvel(dir,
                               "key Alt-R\n"
                               "until \"Selection?\"\n"
                               "type \"b\\r\"\n"
                               "until \"What name do you want\"\n"
                               "type \"OUT.BIN\\r\"\n"
                               "until \"Unable to open the work file KORVEL.DL1\" 10\n");
  // The message is the last thing the script waits for, so the status alone decides this test.
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
}

}  // namespace
