// The service's side of the terminal's transfers: download frames byte for byte from the
// shelf, the talk-line commands that choose a file, and the Xmodem receiver with its
// clean file names, duplicate and damaged blocks, cancel and time-outs, and uploads of
// one name that each keep a file of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/xmodem_crc.h"
#include "tools/velmora/src/download_service.h"
#include "tools/velmora/src/session.h"
#include "tools/velmora/src/xmodem_receive.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A data folder for one test. The process id and the test's name are in the path, so tests running
// side by side do not share one, and the constructor clears what an earlier run with the same path
// left. Tests declare it first: it is destroyed last, after the receivers and sessions that work
// in the folder.
struct TempData {
  fs::path dir =
      fs::temp_directory_path() / ("velmora-transfers-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempData() {
    fs::remove_all(dir);
    fs::create_directories(dir / "downloads");
  }
  ~TempData() { fs::remove_all(dir); }
  // Writes n bytes and returns the same bytes for comparison. As 13 is odd, the pattern (5, 18, 31
  // and so on) repeats only after 256 bytes, so two neighbouring blocks of 128 differ and a wrong
  // block offset shows. The temporary stream closes at the end of its statement, so the file is
  // complete before a Shelf loads it.
  std::string put(const std::string& name, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 13 + 5) & 0xFF));
    std::ofstream(dir / "downloads" / name, std::ios::binary) << s;
    return s;
  }
};

// Frames a request as data_frame takes it, without the leading ASCII 4 that a session gets from
// the line. The bodies used here are 12 characters, first block and count parted by a semicolon
// and filled with blanks, so a request is 16.
std::string request(const std::string& body14) {
  return "*D" + body14 + "D*";
}

TEST(VelmoraDownload, FramesForTheChosenFile) {
  TempData d;
  std::string data = d.put("TIDES.TXT", 300);
  d.put("bad name.txt", 10);
  Shelf shelf = Shelf::load(d.dir);
  // The name with a blank in it is left off the shelf, so only TIDES.TXT counts.
  ASSERT_EQ(shelf.files.size(), 1u);
  DownloadService s(&shelf);

  EXPECT_EQ(s.start_reply("Ann"), "\x04*U     0       0" + std::string(20, ' ') + "**");
  EXPECT_FALSE(s.running());
  EXPECT_NE(s.talk_command("/get", "nothing.txt").find("No file called"), std::string::npos);
  EXPECT_NE(s.talk_command("/files", "").find("TIDES.TXT  300 bytes"), std::string::npos);
  EXPECT_NE(s.talk_command("/get", "tides.txt").find("TIDES.TXT is ready"), std::string::npos);

  // After the ASCII 4 and *U come the block count in 6 places, the size in 8 and the name in 20,
  // then two stars: 39 bytes. 300 bytes need 3 blocks of 128.
  EXPECT_EQ(s.start_reply("Ann"), "\x04*U     3     300TIDES.TXT           **");
  EXPECT_TRUE(s.running());
  std::string f = s.data_frame(request(" 1; 4       "));
  // The head is 15 bytes, each of the 4 blocks is 128 bytes and 2 check bytes, and two stars close
  // the frame: 15 + 520 + 2 = 537.
  ASSERT_EQ(f.size(), 1 + 16 + 130 * 4u);
  EXPECT_EQ(f.substr(0, 15), "\x04*U01       1 4");
  EXPECT_EQ(f.substr(15, 128), data.substr(0, 128));
  // The check byte is the sum of the block's 128 bytes modulo 256, and it is sent twice.
  unsigned char sum = 0;
  for (char c : data.substr(0, 128)) sum = static_cast<unsigned char>(sum + c);
  EXPECT_EQ(static_cast<unsigned char>(f[15 + 128]), sum);
  EXPECT_EQ(f[15 + 129], f[15 + 128]);
  // Block 3 starts at 15 + 260 = 275. It holds the last 300 - 256 = 44 bytes of the file and 84
  // bytes of 0x1a to fill it.
  EXPECT_EQ(f.substr(15 + 2 * 130, 44), data.substr(256));
  EXPECT_EQ(f.substr(15 + 2 * 130 + 44, 84), std::string(84, '\x1a'));
  EXPECT_EQ(f.substr(15 + 3 * 130, 128), std::string(128, '\x1a'));  // past the end
  EXPECT_EQ(f.substr(f.size() - 2), "**");
  EXPECT_EQ(s.data_frame(request(" 3; 1       ")).substr(0, 15), "\x04*U01       3 1");

  // A count may run past the end, as above, but the first block must be one the file has: 4 and 0
  // get no frame. Neither do a count of 17, a first block that is no number, or a request without
  // the semicolon.
  for (const char* bad :
       {" 4; 1       ", " 0; 1       ", " 1; 17      ", "x; 1        ", " 1 1        "})
    EXPECT_EQ(s.data_frame(request(bad)), "") << bad;
  EXPECT_EQ(s.done_reply("Ann"), "\x04*UDONE**");
  EXPECT_FALSE(s.running());
  EXPECT_EQ(s.data_frame(request(" 1; 1       ")), "");
}

TEST(VelmoraDownload, ACutOffDownloadIsOfferedAgainToTheSameMember) {
  TempData d;
  d.put("TIDES.TXT", 300);
  Shelf shelf = Shelf::load(d.dir);
  {
    // Nothing but the shelf is passed on to the later services, so the unfinished download has to
    // outlive this one. talk_command is given no member name; start_reply is what ties the file to
    // Ann.
    DownloadService first(&shelf);
    first.talk_command("/get", "TIDES.TXT");
    first.start_reply("Ann");
  }  // the line is cut
  DownloadService again(&shelf);
  // Characters 3 to 8 are the block count, so 0 means that nothing is offered. Bob asks first,
  // which also shows that his asking does not use up Ann's offer.
  EXPECT_EQ(again.start_reply("Bob").substr(3, 6), "     0");
  EXPECT_EQ(again.start_reply("Ann").substr(3, 6), "     3");
  again.done_reply("Ann");
  DownloadService later(&shelf);
  EXPECT_EQ(later.start_reply("Ann").substr(3, 6), "     0");
}

TEST(VelmoraDownload, TurnSignalsOnlyWhileTheDownloadRuns) {
  TempData d;
  d.put("TIDES.TXT", 300);
  Shelf shelf = Shelf::load(d.dir);
  World world(1, false);
  Gallery gallery;
  Logger log(nullptr);
  MemberStore members{"", HashCost::test, log};
  Session s(SessionEnv{world, gallery, log, members, &shelf}, 1);
  s.start();
  s.receive("NEW\rAnn\rtide-42x\rtide-42x\r");
  s.receive(std::string(10, '\x1b') + "T");
  s.receive("1");
  ASSERT_EQ(s.state(), Session::State::talk_line);
  // Drops the sign-up and menu text, so that the search for 0x1a below sees only the answer to the
  // start request.
  s.take_output();
  // Without a chosen file the start reply has 0 blocks and no turn signal follows.
  s.receive("\x04*D@@          D*");
  std::string out = s.take_output();
  EXPECT_EQ(out.find('\x1a'), std::string::npos);
  s.receive("/get tides.txt\r");
  s.take_output();
  s.receive("\x04*D@@          D*");
  out = s.take_output();
  // The 39 bytes of the start reply and one turn signal make 40.
  EXPECT_EQ(out.substr(out.size() - 40), "\x04*U     3     300TIDES.TXT           **\x1a");
  s.receive("\x04*D 1; 16" + std::string(6, ' ') + "D*");
  out = s.take_output();
  // 16 blocks is the largest count the tests see accepted. The frame is 1 + 16 + 2080 = 2097
  // bytes, though the file fills only 3 blocks, and the turn signal adds one.
  EXPECT_EQ(out.size(), 1 + 16 + 16 * 130u + 1);
  EXPECT_EQ(out.back(), '\x1a');
  s.receive("\x04*D**          D*");
  EXPECT_EQ(s.take_output(), "\x04*UDONE**");
}

// Builds a 133-byte Xmodem block: 0x01, the number, its complement, 128 data bytes and the CRC,
// high byte first. Block 2 starts 01 02 FD. The CRC is taken after the filling with 0x1a, since it
// covers the filled data; data longer than 128 bytes would be cut.
std::string block(int n, std::string data) {
  data.resize(128, '\x1a');
  std::uint16_t c = formats::xmodem_crc(data);
  return std::string{'\x01', static_cast<char>(n & 255), static_cast<char>(255 - (n & 255))} +
         data + static_cast<char>(c >> 8) + static_cast<char>(c & 0xFF);
}

TEST(VelmoraXmodem, CleanNamesStayInTheFolder) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"../../etc/passwd", "PASSWD"},
               {"C:\\DOS\\GAME.EXE", "GAME.EXE"},
               {"my pic.pxl", "MYPIC.PXL"},
               {"verylongname.text", "VERYLONG.TEX"},
               {"....", "UPLOAD.BIN"},
               {"", "UPLOAD.BIN"},
               {"a.b.c", "A.BC"},
               {"..", "UPLOAD.BIN"}};
  // What stands before the last slash or backslash goes, blanks go, and letters become capitals.
  // The first dot parts the name from its ending, later dots are dropped, and the two are cut to 8
  // and 3. If nothing is left, the name is UPLOAD.BIN.
  for (const Case& c : cases) EXPECT_EQ(XmodemReceive::clean_name(c.typed), c.kept) << c.typed;

  // When a name is taken, the next free one keeps the 8.3 form.
  struct Numbered {
    // Number 1 leaves the name as it is. From 2 on, "-n" is added and the stem is cut to make room
    // within 8 characters: PICTURES gives up two letters for "-2", UPLOAD one for "-10".
    const char* name;
    int n;
    const char* kept;
  } numbered[] = {{"PIC.PXL", 1, "PIC.PXL"},
                  {"PIC.PXL", 2, "PIC-2.PXL"},
                  {"PICTURES.PXL", 2, "PICTUR-2.PXL"},
                  {"LONGNAME", 999, "LONG-999"},
                  {"UPLOAD.BIN", 10, "UPLOA-10.BIN"}};
  for (const Numbered& c : numbered)
    EXPECT_EQ(XmodemReceive::numbered_name(c.name, c.n), c.kept) << c.name << " " << c.n;
}

TEST(VelmoraXmodem, ReceivesBlocksAndAnswersEachOne) {
  TempData d;
  XmodemReceive rx;
  // TempData makes only the downloads folder, so the receiver has to create uploads. The "C" asks
  // the sender for blocks with a CRC.
  EXPECT_EQ(rx.begin(d.dir / "uploads", "../pic.pxl", 0), "C");
  std::string out;
  std::string first(128, 'a'), second = "the end";
  std::string damaged = block(2, second);
  // Byte 10 lies in the data, after the 3 header bytes, so the block number stays good and only
  // the CRC fails.
  damaged[10] ^= 1;
  std::string stream =
      block(1, first) + block(1, first) + damaged + block(2, second) + "\x04" + "after";
  std::size_t used = rx.feed(stream, 10, out);
  // The receiver stops behind the end mark and leaves the 5 bytes of "after" to its caller.
  EXPECT_EQ(used, stream.size() - 5);
  // The repeated block 1 is acknowledged like the first, or the sender would go on repeating it,
  // but the file below holds it once. The damaged block gets 0x15, and its good copy and the end
  // mark get 0x06.
  EXPECT_EQ(out, "\x06\x06\x15\x06\x06");
  EXPECT_EQ(rx.take_outcome(), XmodemReceive::Outcome::received);
  std::ifstream in(d.dir / "uploads" / "PIC.PXL", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string padded = second;
  padded.resize(128, '\x1a');
  EXPECT_EQ(got, first + padded);
  EXPECT_EQ(std::distance(fs::directory_iterator(d.dir / "uploads"), fs::directory_iterator()), 1);
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two members upload the same name at once, their blocks interleaved, and a
// third does later: each is thanked for a file of its own, and none replaces
// another.
TEST(VelmoraXmodem, UploadsOfOneNameEachKeepTheirOwnFile) {
  TempData d;
  const fs::path up = d.dir / "uploads";
  XmodemReceive ann, bob, cid;
  std::string out;
  // Nothing is stored yet when either begins, so both are promised PIC.PXL. The name is settled
  // only when an upload ends.
  EXPECT_EQ(ann.begin(up, "pic.pxl", 0), "C");
  EXPECT_EQ(bob.begin(up, "PIC.PXL", 0), "C");
  const std::string a1(128, 'a'), a2(128, 'A'), b1(128, 'b'), b2(128, 'B');
  ann.feed(block(1, a1), 10, out);
  bob.feed(block(1, b1), 10, out);
  ann.feed(block(2, a2), 20, out);
  bob.feed(block(2, b2) + "\x04", 20, out);  // Bob's ends first
  ann.feed("\x04", 30, out);
  // Both receivers append to the same string: four blocks and two end marks make six
  // acknowledgements.
  EXPECT_EQ(out, "\x06\x06\x06\x06\x06\x06");
  EXPECT_EQ(bob.take_outcome(), XmodemReceive::Outcome::received);
  EXPECT_EQ(ann.take_outcome(), XmodemReceive::Outcome::received);
  // The first to end has the name; the other is kept under the next one.
  EXPECT_EQ(bob.name(), "PIC.PXL");
  EXPECT_EQ(ann.name(), "PIC-2.PXL");
  EXPECT_EQ(ann.announced(), "PIC.PXL");
  EXPECT_EQ(file_text(up / "PIC.PXL"), b1 + b2);
  EXPECT_EQ(file_text(up / "PIC-2.PXL"), a1 + a2);

  EXPECT_EQ(cid.begin(up, "Pic.Pxl", 40), "C");
  // Both files are in the folder by now, so the next free name is already known at the start.
  EXPECT_EQ(cid.announced(), "PIC-3.PXL");
  cid.feed(block(1, "later") + "\x04", 50, out);
  EXPECT_EQ(cid.take_outcome(), XmodemReceive::Outcome::received);
  EXPECT_EQ(cid.name(), "PIC-3.PXL");
  EXPECT_EQ(file_text(up / "PIC-3.PXL").substr(0, 5), "later");
  EXPECT_EQ(file_text(up / "PIC.PXL"), b1 + b2);
  // Three files and nothing else: no temporary is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(up), fs::directory_iterator()), 3);
}

// In the Warehall: the member whose name was taken meanwhile is told so, and
// each is told the name the file was stored under.
TEST(VelmoraXmodem, EachMemberIsToldTheNameTheFileIsKeptAs) {
  TempData d;
  Shelf shelf = Shelf::load(d.dir);
  World world(1, false);
  Gallery gallery;
  Logger log(nullptr);
  MemberStore members{"", HashCost::test, log};
  // The two sessions share one shelf and so one uploads folder. Both ask for the name before any
  // block arrives, which is why each is first told PIC.PXL.
  Session ann(SessionEnv{world, gallery, log, members, &shelf}, 1);
  Session bob(SessionEnv{world, gallery, log, members, &shelf}, 2);
  for (auto [s, name] : {std::pair{&ann, "Ann"}, std::pair{&bob, "Bob"}}) {
    s->start();
    s->receive("NEW\r" + std::string(name) + "\rtide-42x\rtide-42x\r");
    s->receive(std::string(10, '\x1b') + "A");
    s->receive("U");
    s->receive("pic.pxl\r");
    EXPECT_NE(s->take_output().find("Your file will be kept as PIC.PXL."), std::string::npos);
  }
  // The five characters travel in a full block, and the size reported is that of the block, 128.
  bob.receive(block(1, "Bob's") + "\x04");
  EXPECT_NE(bob.take_output().find("\r\n  Thank you: PIC.PXL (128 bytes) is in the Warehall."),
            std::string::npos);
  ann.receive(block(1, "Ann's") + "\x04");
  EXPECT_NE(ann.take_output().find("\r\n  PIC.PXL was taken meanwhile.\r\n"
                                   "  Thank you: PIC-2.PXL (128 bytes) is in the Warehall."),
            std::string::npos);
}

TEST(VelmoraXmodem, CancelAndTimeOutsLeaveNoFile) {
  TempData d;
  XmodemReceive rx;
  std::string out;
  rx.begin(d.dir / "uploads", "x.bin", 0);
  // A good block comes first, so there is a part of a file to be removed when the cancel bytes
  // follow.
  rx.feed(block(1, "abc") + std::string(8, '\x18') + std::string(5, '\b'), 5, out);
  EXPECT_EQ(rx.take_outcome(), XmodemReceive::Outcome::cancelled);
  EXPECT_TRUE(fs::is_empty(d.dir / "uploads"));

  // The same receiver is used again, now with 1000 as its start. It is silent 1 second after its
  // "C" and repeats it after 3.
  rx.begin(d.dir / "uploads", "x.bin", 1000);
  EXPECT_EQ(rx.tick(2000), "");
  EXPECT_EQ(rx.tick(4000), "C");  // asks again until the sender starts
  EXPECT_EQ(rx.tick(5000), "");
  EXPECT_EQ(rx.tick(7100), "C");
  // The limit runs from begin, not from the last "C" at 7100, and giving up sends two cancel bytes
  // to the sender.
  EXPECT_EQ(rx.tick(1000 + XmodemReceive::kGiveUpMs), "\x18\x18");
  EXPECT_FALSE(rx.active());
  EXPECT_EQ(rx.take_outcome(), XmodemReceive::Outcome::failed);
  EXPECT_TRUE(fs::is_empty(d.dir / "uploads"));

  {  // the member hangs up in the middle
    // The inner scope destroys the receiver before the folder is checked: its destructor must
    // remove the unfinished file.
    XmodemReceive cut;
    cut.begin(d.dir / "uploads", "x.bin", 0);
    cut.feed(block(1, "abc"), 5, out);
  }
  EXPECT_TRUE(fs::is_empty(d.dir / "uploads"));
}

}  // namespace
}  // namespace velmora
