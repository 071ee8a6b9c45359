/*
 * Turns the command-line arguments into an Options and holds the help text. parse_options goes
 * through the arguments once, from left to right; the branch for an option checks its value,
 * fetched through take where one is needed, and stores it in o. The first mistake ends the walk
 * with error set and nothing returned. An option given twice keeps the last value, and options
 * left out keep the defaults of Options.
 */
#include "tools/velmora/src/options.h"

#include <charconv>
#include <limits>

#include "tools/velmora/src/dialout_network.h"

namespace velmora {
namespace {

// Accepts plain decimal digits only: from_chars takes no blank, no + and, for an unsigned type, no
// -, and the test of end refuses 80x. The range is tested on the wide v before the cast, since
// 65537 cast straight to 16 bits would pass as port 1. out changes only on success.
template <typename T>
bool parse_unsigned(const std::string& text, T low, T high, T& out) {
  unsigned long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (v < low || v > high) return false;
  out = static_cast<T>(v);
  return true;
}

}  // namespace

// The defaults here are typed by hand and must follow those in Options: 262144, for example, is
// its queue_limit of 256 * 1024. A new option needs a place both in the short list and below it.
std::string usage() {
  return "usage: velmora [--port N] [--port-file FILE] [--listen ADDR] [--data DIR]\n"
         "               [--state DIR] [--seed N] [--no-simulated] [--max-connections N]\n"
         "               [--queue-limit BYTES] [--io-threads N] [--sign-in-time SECONDS]\n"
         "               [--unsigned-per-address N] [--test-hashes]\n"
         "               [--dialout-port N] [--dialout-port-file FILE] [--dialout-account A]\n"
         "               [--dialout-password-file FILE] [--dialout-silent STAGE]\n"
         "  --port N             TCP port (default 6401; 0 picks a free one)\n"
         "  --port-file FILE     write the port there once listening\n"
         "  --listen ADDR        address to listen on (default 127.0.0.1)\n"
         "  --data DIR           data folder with pictures/ (default velmora-data beside\n"
         "                       the program, else share/velmora of its prefix)\n"
         "  --state DIR          folder for the members and uploads (default: the data\n"
         "                       folder, or the user's own when that may not be written)\n"
         "  --seed N             seed of the simulated members (default 1)\n"
         "  --no-simulated       no simulated members in the talk lines\n"
         "  --max-connections N  members at once (default 1000)\n"
         "  --queue-limit BYTES  output that may wait for one member before it is\n"
         "                       dropped once its line takes nothing (default 262144)\n"
         "  --io-threads N       threads that read and write the members' lines, beside\n"
         "                       the service's own (default 4; 0: the service's thread)\n"
         "  --sign-in-time SECONDS\n"
         "                       time to sign in before the line is closed (default 120)\n"
         "  --unsigned-per-address N\n"
         "                       callers from one address who have not signed in yet,\n"
         "                       at most (default 8)\n"
         "  --test-hashes        fast and weak password hashes: for test runs only\n"
         "  --dialout-port N     also run the simulated dial-out network on port N\n"
         "                       (0 picks a free one)\n"
         "  --dialout-port-file FILE\n"
         "                       write the dial-out port there once listening (0 when\n"
         "                       silent at the answer stage)\n"
         "  --dialout-account A  the account number it takes (default: any)\n"
         "  --dialout-password-file FILE\n"
         "                       the password it takes, on the file's first line\n"
         "                       (default: any)\n"
         "  --dialout-silent STAGE\n"
         "                       say nothing at one stage: answer, node, prompt,\n"
         "                       connect, reset or dial\n";
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool has_value = false;
    // Splits at the first = only, so --data=a=b gives the name --data and the value a=b. An
    // argument that does not start with -- stays whole.
    if (auto eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    // Uses the value behind the = or else the next argument. ++i steps over that argument so that
    // the loop does not read it as an option: after --port 6401 the next turn starts behind 6401.
    // An empty value, as in --data=, counts as given here; branches that cannot use one refuse it
    // themselves.
    auto take = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    // Returns nullopt so that a branch can set the error and leave in one statement.
    auto bad = [&] {
      error = "bad value for " + name + ": " + value;
      return std::nullopt;
    };
    if (name == "--help" || name == "-h") {
      // The walk goes on, so a mistake after --help still makes the whole parse fail.
      o.help = true;
    } else if (name == "--no-simulated") {
      o.simulated_members = false;
    } else if (name == "--test-hashes") {
      o.test_hashes = true;
    } else if (name == "--port-file") {
      if (!take()) return std::nullopt;
      if (value.empty()) return bad();
      o.port_file = value;
    } else if (name == "--sign-in-time") {
      if (!take()) return std::nullopt;
      unsigned seconds = 0;
      if (!parse_unsigned<unsigned>(value, 1, 86400, seconds)) return bad();
      o.sign_in_time = std::chrono::seconds(seconds);
    } else if (name == "--unsigned-per-address") {
      if (!take()) return std::nullopt;
      if (!parse_unsigned<std::size_t>(value, 1, 100000, o.unsigned_per_address)) return bad();
    } else if (name == "--port") {
      if (!take()) return std::nullopt;
      if (!parse_unsigned<std::uint16_t>(value, 0, 65535, o.port)) return bad();
    } else if (name == "--listen") {
      if (!take()) return std::nullopt;
      if (value.empty()) return bad();
      o.listen = value;
    } else if (name == "--data") {
      if (!take()) return std::nullopt;
      if (value.empty()) return bad();
      o.data_dir = value;
    } else if (name == "--state") {
      if (!take()) return std::nullopt;
      if (value.empty()) return bad();
      o.state_dir = value;
    } else if (name == "--seed") {
      if (!take()) return std::nullopt;
      if (!parse_unsigned<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max(),
                                         o.seed))
        return bad();
    } else if (name == "--max-connections") {
      if (!take()) return std::nullopt;
      if (!parse_unsigned<std::size_t>(value, 1, 100000, o.max_connections)) return bad();
    } else if (name == "--queue-limit") {
      if (!take()) return std::nullopt;
      if (!parse_unsigned<std::size_t>(value, 1024, std::size_t{1} << 30, o.queue_limit))
        return bad();
    } else if (name == "--io-threads") {
      if (!take()) return std::nullopt;
      if (!parse_unsigned<std::size_t>(value, 0, 64, o.io_threads)) return bad();
    } else if (name == "--dialout-port") {
      if (!take()) return std::nullopt;
      // dialout_port is an optional, which parse_unsigned cannot fill, and it must stay empty
      // unless the option is given. A given 0 still counts as set.
      std::uint16_t port = 0;
      if (!parse_unsigned<std::uint16_t>(value, 0, 65535, port)) return bad();
      o.dialout_port = port;
    } else if (name == "--dialout-port-file") {
      if (!take()) return std::nullopt;
      if (value.empty()) return bad();
      o.dialout_port_file = value;
    } else if (name == "--dialout-account") {
      if (!take()) return std::nullopt;
      // An empty value is let through, unlike for the paths: it means any account, the same as
      // leaving the option out.
      o.dialout_account = value;
    } else if (name == "--dialout-password-file") {
      if (!take()) return std::nullopt;
      if (value.empty()) return bad();
      o.dialout_password_file = value;
    } else if (name == "--dialout-silent") {
      if (!take()) return std::nullopt;
      // Only tests that the stage is known; what is stored is its name, as text.
      if (!dialout_stage_named(value)) return bad();
      o.dialout_silent = value;
    } else {
      // A bare word such as 6401 ends here too, as only options are taken. For --foo=1 the message
      // names --foo alone.
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  // Tested after the loop, so the two options may come in either order. !o.dialout_port asks
  // whether a port was given, not whether it is 0, so --dialout-port 0 with a port file passes.
  if (!o.dialout_port_file.empty() && !o.dialout_port) {
    error = "--dialout-port-file needs --dialout-port";
    return std::nullopt;
  }
  return o;
}

}  // namespace velmora
