// The background download end to end against the demo service: a file chosen in a talk line
// with /get, received with ALT-R while the talk goes on, renamed at the end; a download whose
// line is cut in the middle of a frame, resumed after dialling again and ending with the
// file whole; and an Xmodem upload to the Warehall.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

namespace fs = std::filesystem;

// Runs korvel by script against a demo service started for each test, then compares the files left
// on disk. Calls go straight to the service over tcp or, to break a download, through
// CuttingRelay, a proxy on its own thread that drops the line once. The script strings are joined
// in the order the far end asks: past the modem initialisation on a plain tcp line, then joining
// or signing in, then choosing the file in a talk line. Transferred files are compared with padded
// copies of their source, since they end on a whole 128-byte block.
int listen_socket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // sin_port stays zero, so bind takes a free port picked by the system and runs side by side do
  // not fight over a fixed one.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 4);
  // getsockname overwrites the address with the bound one, from which the picked port is read in
  // network byte order.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Gives the caller a connected descriptor to close, or -1 with nothing left open when the
// connection fails.
int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The demo service on a port of its own with a data folder of its own.
// Between the terminal and the service: passes everything through, except that on the
// first call the line is cut `cut_after` bytes into the third data frame.
class CuttingRelay {
 public:
  // The socket listens before the thread starts, so port() is valid as soon as the relay exists
  // and an early call waits in the backlog.
  CuttingRelay(int service_port, size_t cut_after) : service_(service_port), cut_after_(cut_after) {
    listen_fd_ = listen_socket(port_);
    // Started in the body, not in the initializer list: thread_ is declared before stop_ and cut_,
    // and run() reads both, so they must be set first.
    thread_ = std::thread([this] { run(); });
  }
  // The order matters: the flag lets the loops end, the join waits for them, and only then is the
  // listening socket closed, so the thread never polls a closed descriptor. Both polls wake after
  // 50 ms at the latest to look at the flag.
  ~CuttingRelay() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  int port() const { return port_; }
  bool cut() const { return cut_; }

 private:
  // Serves one call at a time: a second call stays in the backlog until carry() returns. Each call
  // gets a connection of its own to the service.
  void run() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int a = ::accept(listen_fd_, nullptr, nullptr);
      int b = connect_to(service_);
      // carry() leaves both descriptors open however it ends. The two closes after it are what
      // each side sees as the line dropping.
      if (a >= 0 && b >= 0) carry(a, b);
      if (a >= 0) ::close(a);
      if (b >= 0) ::close(b);
    }
  }
  // Returns when either side closes, when the relay stops or at the cut. The frame counters are
  // locals and start again with each call, while cut_ lasts as long as the relay, so a call after
  // the cut passes whole.
  void carry(int terminal, int service) {
    std::string seen;
    size_t frames = 0, after_third = 0;
    char buf[4096];
    while (!stop_) {
      pollfd p[2] = {{terminal, POLLIN, 0}, {service, POLLIN, 0}};
      if (::poll(p, 2, 50) <= 0) continue;
      if (p[0].revents) {
        ssize_t n = ::recv(terminal, buf, sizeof buf, 0);
        if (n <= 0) return;
        ::send(service, buf, size_t(n), MSG_NOSIGNAL);
      }
      if (p[1].revents) {
        ssize_t n = ::recv(service, buf, sizeof buf, 0);
        if (n <= 0) return;
        // Bytes go to the terminal one at a time so that the cut can fall anywhere inside a
        // received buffer; what is left of the buffer is then lost.
        for (ssize_t i = 0; i < n; ++i) {
          char c = buf[i];
          // Counting starts after the third marker has gone through. With cut_after_ at 200, 200
          // more bytes pass and the 201st is dropped. A fourth marker before that would make
          // frames 4 and no cut would come, so the value must be smaller than what follows a
          // marker in one frame.
          if (!cut_ && frames == 3 && ++after_third > cut_after_) {
            cut_ = true;
            return;
          }
          ::send(terminal, &c, 1, MSG_NOSIGNAL);
          seen.push_back(c);
          // Keeps the last five bytes, the length of the marker, so a marker split over two recv
          // calls is still found.
          if (seen.size() > 5) seen.erase(0, 1);
          if (seen == "\x04*U01") ++frames;
        }
      }
    }
  }

  int service_;
  size_t cut_after_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Atomic because they cross threads: the destructor sets stop_ for the relay thread, and the
  // relay thread sets cut_ for the test.
  std::atomic<bool> stop_{false}, cut_{false};
};

// The service gets a copy of the sample file, so a run cannot change the one in the source tree.
// The "-data" ending keeps this folder apart from korvel's own folder of the same name.
std::string data_folder(const std::string& name) {
  std::string data = e2e::fresh_dir(name + "-data");
  fs::create_directories(data + "/downloads");
  fs::copy_file(std::string(E2E_SOURCE_DIR) + "/tools/velmora/downloads/DEPTHS.DAT",
                data + "/downloads/DEPTHS.DAT");
  return data;
}

// Fills the last 128-byte block with 0x1a, as Xmodem does: 300 bytes become 384, while 256 bytes
// and an empty string stay as they are.
std::string padded(std::string s) {
  s.resize((s.size() + 127) / 128 * 128, '\x1a');
  return s;
}

// A new member Ann joins; on a later call she signs in again with her password.
const std::string kJoin =
    "until \"Member name\" 20\n"
    "type \"NEW\\r\"\n"
    "until \"New member name\"\n"
    "type \"Ann\\r\"\n"
    "until \"New password\"\n"
    "type \"tide-42x\\r\"\n"
    "until \"same password again\"\n"
    "type \"tide-42x\\r\"\n";
// Works only after kJoin has run against the same service, with the same name and password.
const std::string kSignInAgain =
    "until \"Member name\" 20\n"
    "type \"Ann\\r\"\n"
    "until \"Password\"\n"
    "type \"tide-42x\\r\"\n";
// From the main menu into talk line 1, choosing the sample file.
const std::string kTalkAndChoose =
    "until \"Choose a letter\"\n"
    "key Shift-F8\n"
    "until \"Choose a talk line\"\n"
    "type \"1\"\n"
    "until \"/quit to leave\"\n"
    "type \"/get depths.dat\\r\"\n"
    "until \"is ready for you\"\n";
// Must stand below its two parts: strings at namespace scope in one source file are built in the
// order they are defined.
const std::string kSignIn = kJoin + kTalkAndChoose;
// Straight on tcp: the modem initialisation korvel sends when it opens the port reaches the
// service as a member name; an empty password ends that attempt.
const std::string kPastModemInit =
    "until \"Password\" 20\n"
    "type \"\\r\"\n"
    "until \"do not match\"\n";

TEST(KorvelTransferDownload, ReceivesAFileWhileTheTalkGoesOn) {
  std::string data = data_folder("korvel-download");
  e2e::Velmora service({"--data", data});
  ASSERT_TRUE(service.running()) << service.error;
  std::string dir = e2e::korvel_folder("korvel-download", e2e::kCom2At9600);
  e2e::Run r =
      e2e::run_korvel(dir,
                      kPastModemInit + kSignIn +
                          "key Alt-R\n"
                          "until \"Selection?\"\n"
                          "snap options\n"
                          "type \"b\\r\"\n"
                          "until \"What name do you want the received file to be called\"\n"
                          "type \"depths.dat\\r\"\n"
                          "until \"Receiving file from Velmora\"\n"
                          // Typed at a person's pace while the file comes.
                          "type \"hi \"\nwait 0.7\ntype \"all\"\nwait 0.7\ntype \"\\r\"\n"
                          "until \"Background Download Complete\" 120\n"
                          "snap complete\n"
                          "until \"ALT Q - quit\" 10\n",
                      {{"PC_COM2", "tcp:" + service.address()}}, 180);
  // An "until" that runs out of time ends the run with status 124, so zero means that each awaited
  // text did appear.
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_NE(r.read("options.txt")
                .find("   H - High speed download   (2048 byte packets - 15 second talk delays)"),
            std::string::npos);
  std::string source = e2e::read_file(data + "/downloads/DEPTHS.DAT");
  EXPECT_EQ(e2e::read_file(dir + "/DEPTHS.DAT"), padded(source));
  // The work file must be gone once the download has its final name; the resume record remains,
  // but blank.
  EXPECT_FALSE(fs::exists(dir + "/KORVEL.DL1"));
  EXPECT_EQ(e2e::read_file(dir + "/KORVEL.DLS"), std::string(64, ' '));
  // The two pieces typed during the download must arrive as one unbroken talk line.
  EXPECT_NE(r.read("complete.txt").find("hi all"), std::string::npos);
}

TEST(KorvelTransferDownload, ALineCutInAFrameResumesAfterDiallingAgain) {
  std::string data = data_folder("korvel-resume");
  e2e::Velmora service({"--data", data});
  ASSERT_TRUE(service.running()) << service.error;
  // Declared after the service, so it is destroyed first and its thread has ended before the
  // service goes away.
  CuttingRelay relay(service.port, 200);
  std::string dir = e2e::korvel_folder("korvel-resume", e2e::kCom2At9600);
  // The phonebook leads to the relay, not to the service, so both calls pass through it. The modem
  // takes the initialisation string here, which is why kPastModemInit is left out.
  e2e::Run r =
      e2e::run_dialling(dir, "555-0124 127.0.0.1:" + std::to_string(relay.port()) + "\n",
                        "until \"OK\"\n"
                        "key Shift-F1\n" +
                            kSignIn +
                            "key Alt-R\n"
                            "until \"Selection?\"\n"
                            "type \"m\\r\"\n"
                            "until \"What name do you want the received file to be called\"\n"
                            "type \"depths.dat\\r\"\n"
                            "until \"Shift F1 - Direct Connection\" 120\n"
                            "snap cut\n"
                            // The download still waits for its frame: ALT-R cancels it, the
                            // resume record stays.
                            "key Alt-R\n"
                            "wait 1\n"
                            "key Shift-F1\n" +
                            kSignInAgain + kTalkAndChoose +
                            "key Alt-R\n"
                            "until \"Selection?\"\n"
                            "type \"h\\r\"\n"
                            "until \"Continuing download of file named DEPTHS.DAT\"\n"
                            "snap continuing\n"
                            "until \"Background Download Complete\" 120\n",
                        {}, 240);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // Without this check a line that dropped for some other reason could pass for the planned cut.
  EXPECT_TRUE(relay.cut());
  EXPECT_NE(r.read("continuing.txt").find("Being sent to disk under the name depths.dat"),
            std::string::npos);
  std::string source = e2e::read_file(data + "/downloads/DEPTHS.DAT");
  // The first part came with option "m" and the rest with "h"; equality shows that nothing is
  // missing or doubled where they meet.
  EXPECT_EQ(e2e::read_file(dir + "/DEPTHS.DAT"), padded(source));
  EXPECT_EQ(e2e::read_file(dir + "/KORVEL.DLS"), std::string(64, ' '));
}

TEST(KorvelTransferDownload, UploadsToTheWarehall) {
  std::string data = data_folder("korvel-warehall-upload");
  e2e::Velmora service({"--data", data});
  ASSERT_TRUE(service.running()) << service.error;
  std::string dir = e2e::korvel_folder("korvel-warehall-upload", e2e::kCom2At9600);
  std::string picture;
  // Keeps the low byte of i * 37. As 37 is odd, 256 steps run through all byte values, control
  // codes among them. 700 bytes are five blocks and 60 bytes, so 68 bytes of padding are expected.
  for (int i = 0; i < 700; ++i) picture.push_back(char(i * 37));
  std::ofstream(dir + "/MINE.PXL", std::ios::binary) << picture;
  e2e::Run r = e2e::run_korvel(dir,
                               kPastModemInit + kJoin +
                                   "until \"Choose a letter\"\n"
                                   "key Shift-F4\n"
                                   "until \"Upload a file\"\n"
                                   "type \"u\"\n"
                                   "until \"Name for your file on Velmora\"\n"
                                   "type \"../../mine.pxl\\r\"\n"
                                   "until \"Start the Xmodem upload now\"\n"
                                   "key Alt-U\n"
                                   "until \"Name of file to upload (using Xmodem)?\"\n"
                                   "type \"MINE.PXL\\r\"\n"
                                   "until \"File sent successfully\" 60\n"
                                   "until \"is in the Warehall\" 20\n",
                               {{"PC_COM2", "tcp:" + service.address()}}, 120);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // The name was typed as "../../mine.pxl": the file must land in the uploads folder under its
  // last part, in capitals.
  EXPECT_EQ(e2e::read_file(data + "/uploads/MINE.PXL"), padded(picture));
}

}  // namespace
