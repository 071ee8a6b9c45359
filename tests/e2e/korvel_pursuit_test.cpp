// ALT-P as a member meets it: the PC Pursuit screen with the password masked, and the
// scripted connection through the modem emulator and the demo service's simulated dial-out
// network to the service itself; and the local node that never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

// A loopback port bound but not listening, held while the test runs: a call to it is
// refused, and no other program can take it meanwhile.
class RefusingPort {
 public:
  // Binding to port 0 lets the system choose a free port, and getsockname then tells which one it
  // chose.
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  // Closing the socket gives the port back, so the object must outlive the program run that dials
  // it.
  ~RefusingPort() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

void write_settings(const std::string& dir, const std::string& password) {
  std::ofstream f(dir + "/KORVEL.SET", std::ios::binary);
  f << "COM2:2400,N,8,1,RB16384\r\n555-0124\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n";
  // Empty macros still take a line each, which keeps the account lines in their places.
  for (int i = 0; i < 12; ++i) f << "\r\n";
  f << "555-0177\r\n1234\r\n" << password << "\r\n555-0124\r\nATV1E1Q0&C1&D2\r\n\r\n";
}

std::string past_start() {
  // The modem's answer to the initialisation is shown first, so that its echo ("&C1") is
  // not taken for the local node's answer.
  return "until \"OK\"\n"
         "key Alt-P\n"
         "until \"Connection to Velmora via PC Pursuit\"\n";
}

TEST(KorvelPursuit, ConnectsThroughTheDialOutNetworkToTheService) {
  std::string dir = e2e::fresh_dir("korvel-pursuit");
  std::ofstream(dir + "/password.txt") << "sesame\n";
  e2e::Velmora service({"--dialout-port", "0", "--dialout-port-file", dir + "/dialout.port",
                        "--dialout-account", "1234", "--dialout-password-file",
                        dir + "/password.txt"});
  ASSERT_TRUE(service.running()) << service.error;
  // velmora tells its own port once every port it opens listens.
  int node = std::atoi(e2e::read_file(dir + "/dialout.port").c_str());
  ASSERT_GT(node, 0);
  write_settings(dir, "sesame");
  std::string script = past_start() +
                       "snap entries\n"
                       "type \"3\\r\"\n"
                       "until \"New information\"\n"
                       "type \"sesame\"\n"
                       "snap typing\n"
                       "type \"\\r\"\n"
                       "until \"Selection?\"\n"
                       "type \"c\\r\"\n"
                       "until \"Attempting to dial Velmora from modem at remote node\" 60\n"
                       "until \"Connection to Velmora via PC Pursuit Established\" 60\n"
                       "snap established\n"
                       "wait 4\n"
                       "type \"\\r\"\n"
                       "until \"Member name (or NEW)\" 20\n"
                       "snap online\n";
  e2e::Run r = e2e::run_dialling(
      dir, "555-0177 127.0.0.1:" + std::to_string(node) + "\n555-0124 " + service.address() + "\n",
      script, {}, 180);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string entries = r.read("entries.txt");
  EXPECT_NE(entries.find("1. PC Pursuit local indial number : 555-0177"), std::string::npos);
  EXPECT_NE(entries.find("3. PC Pursuit user account passwd : ******"), std::string::npos);
  EXPECT_NE(entries.find("4. PC Pursuit calls Velmora modem : 555-0124"), std::string::npos);
  for (const char* snap : {"entries.txt", "typing.txt", "established.txt", "online.txt"})
    EXPECT_EQ(r.read(snap).find("sesame"), std::string::npos) << snap;
  EXPECT_NE(r.read("typing.txt").find("(or ENTER to leave unchanged) : ******"), std::string::npos);
  // The network's answers were never shown.
  EXPECT_EQ(r.read("established.txt").find("TERMINAL="), std::string::npos);
  EXPECT_NE(r.read("online.txt").find(e2e::kOnlineStatus), std::string::npos);
  std::string service_log = e2e::read_file(service.log_path);
  EXPECT_NE(service_log.find("the outdial modem reached Velmora"), std::string::npos);
  EXPECT_EQ(service_log.find("sesame"), std::string::npos);
}

TEST(KorvelPursuit, LocalNodeThatNeverAnswersEndsInTheDisconnection) {
  std::string dir = e2e::fresh_dir("korvel-pursuit-silent");
  RefusingPort refusing;
  const int node = refusing.port();
  e2e::Velmora service({"--dialout-port", std::to_string(node), "--dialout-silent", "answer"});
  ASSERT_TRUE(service.running()) << service.error;
  write_settings(dir, "sesame");
  std::string script = past_start() +
                       "type \"C\\r\"\n"
                       "until \"Unable to get local node to answer\" 90\n"
                       "snap failed\n"
                       "until \"Disconnection Request Completed\" 30\n"
                       "until \"" +
                       e2e::kOfflineStatus + "\" 10\n";
  e2e::Run r =
      e2e::run_dialling(dir, "555-0177 127.0.0.1:" + std::to_string(node) + "\n", script, {}, 120);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string failed = r.read("failed.txt");
  size_t n = 0;
  for (size_t at = failed.find("Attempting to connect to local PC Pursuit node...");
       at != std::string::npos;
       at = failed.find("Attempting to connect to local PC Pursuit node...", at + 1))
    ++n;
  EXPECT_EQ(n, 3u);
}

}  // namespace
