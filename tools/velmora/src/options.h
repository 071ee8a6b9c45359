// The command line of velmora.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct Options {
  std::string listen = "127.0.0.1";  // loopback unless asked otherwise
  std::uint16_t port = 6401;
  std::string data_dir;    // empty: velmora-data beside the program
  std::string state_dir;   // members and uploads; empty: beside the data (or the user's folder)
  std::uint64_t seed = 1;  // simulated members' choices
  bool simulated_members = true;
  std::size_t max_connections = 1000;
  std::size_t queue_limit = 256 * 1024;    // bytes waiting for one member
  std::size_t io_threads = 4;              // threads that read and write the sockets
  std::chrono::seconds sign_in_time{120};  // to sign in before the line is closed
  std::size_t unsigned_per_address = 8;    // callers from one address not signed in yet
  bool test_hashes = false;                // fast, weak password hashes for test runs
  std::string port_file;                   // the port is written there once listening
  // The simulated dial-out network (dialout_network.h) on a port of its own (0 takes a free
  // one); none when not asked for. Its port is written to `dialout_port_file` when given.
  std::optional<std::uint16_t> dialout_port;
  std::string dialout_port_file;
  std::string dialout_account;        // empty: any account is taken
  std::string dialout_password_file;  // its first line is the password; empty: any
  std::string dialout_silent;         // the stage at which the network says nothing
  bool help = false;
};

// Reads arguments such as "--port 6401" or "--port=6401"; on a mistake
// returns nothing and sets `error`.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace velmora
