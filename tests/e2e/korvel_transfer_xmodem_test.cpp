// korvel's Xmodem upload against a real receiver: lrzsz's rx (checksum) and rx -c (CRC) as
// the far end through the exec: line, one receiver after another on the same port. Each
// receiver takes two files (checksum: 0 and 300 bytes; CRC: 1 and 256 x 128 + 1 bytes, past
// the block number's wrap), and each received file must equal the sent one up to the padding
// of its last block. The sizes in between are the sender's unit tests; every upload here
// costs the receiver's start and the result's pause in real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

bool have_rx() {
  return std::system("command -v rx >/dev/null 2>&1") == 0;
}

void upload_all(const std::string& name, const std::string& rx_options,
                const std::vector<size_t>& sizes) {
  std::string dir = e2e::korvel_folder(name, e2e::kCom2At9600);
  std::filesystem::create_directories(dir + "/recv");
  std::string steps;
  std::string receivers;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string file = "UP" + std::to_string(i) + ".BIN";
    std::ofstream(dir + "/" + file, std::ios::binary) << e2e::test_bytes(sizes[i], unsigned(i + 1));
    steps +=
        "key Alt-U\n"
        "until \"Name of file to upload (using Xmodem)?\"\n"
        "type \"" +
        file +
        "\\r\"\n"
        "until \"File sent successfully\" 60\n"
        "until \"ALT Q - quit\" 20\n";
    receivers += " got" + std::to_string(i);
  }
  // The modem initialisation that korvel sends on opening the port is drained first: the
  // receivers start on a quiet line, as after a user typed the command at a far shell.
  // They ask again every two seconds.
  std::string line = "exec:cd " + dir + "/recv && timeout 1 cat >/dev/null; for f in" + receivers +
                     "; do rx -q -t 20 " + rx_options + " $f 2>/dev/null; done; sleep 30";
  e2e::Run r = e2e::run_korvel(
      dir, steps, {{"PC_COM2", line}, {"PC_CLOCK", "real"}, {"PC_PACING", "off"}}, 240);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string sent = e2e::test_bytes(sizes[i], unsigned(i + 1));
    std::string got = e2e::read_file(dir + "/recv/got" + std::to_string(i));
    size_t padded = (sizes[i] + 127) / 128 * 128;
    EXPECT_EQ(got.size(), padded) << sizes[i];
    EXPECT_EQ(got.substr(0, sent.size()), sent) << sizes[i];
    EXPECT_EQ(got.substr(std::min(sent.size(), got.size())),
              std::string(padded - sent.size(), '\x1a'))
        << sizes[i];
  }
}

TEST(KorvelTransferXmodem, UploadsToRxWithChecksums) {
  if (!have_rx()) GTEST_SKIP() << "lrzsz's rx is not installed";
  upload_all("korvel-xmodem-rx", "", {0, 300});
}

TEST(KorvelTransferXmodem, UploadsToRxWithCrc) {
  if (!have_rx()) GTEST_SKIP() << "lrzsz's rx is not installed";
  upload_all("korvel-xmodem-rx-c", "-c", {1, 256 * 128 + 1});
}

}  // namespace
