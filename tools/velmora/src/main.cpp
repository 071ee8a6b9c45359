// velmora: the demo online service at the far end of the terminal's line.
#include <fcntl.h>
#include <unistd.h>

#include <asio.hpp>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/program_info.h"
#include "tools/velmora/net/dialout_server.h"
#include "tools/velmora/net/server.h"
#include "tools/velmora/src/gallery.h"
#include "tools/velmora/src/logger.h"
#include "tools/velmora/src/member_store.h"
#include "tools/velmora/src/options.h"
#include "tools/velmora/src/world.h"

namespace {

pc::ProgramInfo velmora_info() {
  pc::ProgramInfo info;
  info.name = "velmora";
  info.summary = "the demo online service that the korvel terminal dials";
  info.usage = velmora::usage();
  info.about =
      "Plays the Velmora service over TCP: a welcome screen, the main menu and nine areas,\n"
      "talk lines shared by everyone connected (with simulated members), PXL pictures with\n"
      "music. SIGINT or SIGTERM closes it cleanly. The log goes to standard error.\n";
  info.files =
      "  The picture gallery is read from DATA/pictures/*.PXL and the files offered for\n"
      "  download from DATA/downloads; the members are kept in DATA/members.txt and\n"
      "  uploads in DATA/uploads, or in the --state folder. Without --data, DATA is\n"
      "  velmora-data beside the program (the build tree), else share/velmora of the\n"
      "  prefix it is installed in (/usr/share/velmora from the package); when that folder\n"
      "  may not be written and no --state is given, the members and uploads go to\n"
      "  $XDG_DATA_HOME/velmora/velmora (~/.local/share/...). korvel, installed, starts\n"
      "  the service itself with --state in that folder when its number is dialled and\n"
      "  nothing answers.\n"
      "  The system service (velmora.service) keeps its data in /var/lib/velmora.\n";
  info.platform = false;
  return info;
}

// Writes the port for whoever started the service (a file, or a pipe's /dev/fd/N).
bool write_port_file(const std::string& path, std::uint16_t port) {
  // Truncating matters when the file exists: writing 80 over an old 65535 would otherwise leave 35
  // on a second line.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = std::to_string(port) + "\n";
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the condition, so the descriptor is closed even after a short or failed
  // write.
  return ::close(fd) == 0 && ok;
}

}  // namespace

// Starts in an order the later steps depend on: folders, gallery, member store, listening service,
// dial-out server, port files, then the event loop. Bad options return 2, a start that fails
// returns 1, and an orderly stop returns 0.
int main(int argc, char** argv) {
  using namespace velmora;
  const pc::ProgramInfo info = velmora_info();
  if (auto answered = pc::answer_help_or_version(argc, argv, info)) return *answered;
  std::string error;
  auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "velmora: " << error << "\n" << usage();
    return 2;
  }
  if (options->help) {
    std::cout << pc::help_text(info);
    return 0;
  }

  Logger log(&std::cerr);
  std::filesystem::path data = options->data_dir;
  if (data.empty()) {
    // A search that finds nothing is logged but does not stop the start: the first place tried
    // becomes the data folder, so the paths below can still be built.
    auto found = pc::find_data_dir("velmora", "velmora-data", pc::program_dir(), "pictures");
    if (found.dir) {
      data = *found.dir;
    } else {
      log.log(0, pc::data_dir_missing("pictures", found));
      data = found.tried.front();
    }
  }
  // What the service writes (members, uploads) goes beside what it reads, unless that folder
  // is not the service's to write (an installed share folder without --data): then into the
  // running user's own folder.
  std::filesystem::path state =
      options->state_dir.empty() ? data : std::filesystem::path(options->state_dir);
  // A folder named with --state is created when missing.
  if (!options->state_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(state, ec);
  } else if (options->data_dir.empty() && ::access(data.c_str(), W_OK) != 0) {
    // Reached only when neither folder was given and the data folder is not writable. Without a
    // user folder, state stays the data folder.
    if (auto own = pc::user_folder("velmora", std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) {
      state = *own;
      std::error_code ec;
      std::filesystem::create_directories(state, ec);
      // Set outright and not left to the umask, so a folder that already existed is also narrowed
      // to its owner alone.
      std::filesystem::permissions(state, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      log.log(0, "members and uploads are kept in " + state.string());
    }
  }
  std::vector<std::string> problems;
  Gallery gallery = Gallery::load(data / "pictures", problems);
  // Bad pictures are only reported; the service runs with the rest, even with none.
  for (const auto& p : problems) log.log(0, "picture skipped: " + p);
  log.log(0, "gallery: " + std::to_string(gallery.pictures().size()) + " pictures from " +
                 (data / "pictures").string());

  World world(options->seed, options->simulated_members);
  asio::io_context io;
  // Password hashing takes a tenth of a second and more: it runs on threads
  // of its own, and the result comes back to the service's thread.
  asio::thread_pool hashing(2);
  // work runs on a hashing thread and so must not touch what the service's thread uses; done runs
  // afterwards on the thread that runs io and may do so.
  auto offload = [&](std::function<void()> work, std::function<void()> done) {
    // Keeps io.run() from returning while a hash is still being worked out. Without it the loop
    // could end first and done would never run. The job owns a copy and gives it up only after
    // done is posted.
    auto guard = asio::make_work_guard(io);
    asio::post(hashing, [&io, guard, work = std::move(work), done = std::move(done)]() mutable {
      work();
      asio::post(io, std::move(done));
    });
  };
  std::unique_ptr<MemberStore> store;
  // The store's constructor reports failure by throwing; the service is not listening yet, so the
  // start can simply end.
  try {
    store = std::make_unique<MemberStore>(state / "members.txt",
                                          options->test_hashes ? HashCost::test : HashCost::normal,
                                          log, offload);
  } catch (const std::exception& e) {
    log.log(0, std::string("cannot keep members: ") + e.what());
    return 1;
  }
  MemberStore& members = *store;
  if (options->test_hashes) log.log(0, "test hashes: passwords are hashed fast and weak");
  ServerConfig config;
  config.listen = options->listen;
  config.port = options->port;
  config.max_connections = options->max_connections;
  config.queue_limit = options->queue_limit;
  config.io_threads = options->io_threads;
  config.uploads_dir = state / "uploads";
  config.sign_in_time = options->sign_in_time;
  config.unsigned_per_address = options->unsigned_per_address;
  config.data_dir = data;
  Server server(io, config, world, gallery, members, log);
  // The service listens first because the dial-out server and the port file take their port from
  // server.port() below.
  try {
    server.start();
  } catch (const std::system_error& e) {
    log.log(0, "cannot listen on " + config.listen + ":" + std::to_string(config.port) + ": " +
                   e.code().message());
    return 1;
  }
  // Declared outside the block so that it lives through io.run() and the signal handler can test
  // whether it exists.
  std::optional<DialoutServer> dialout;
  if (options->dialout_port) {
    DialoutServerConfig dc;
    dc.listen = config.listen;
    dc.port = *options->dialout_port;
    dc.service_port = server.port();
    dc.network.account = options->dialout_account;
    dc.network.silent = dialout_stage_named(options->dialout_silent);
    if (!options->dialout_password_file.empty()) {
      std::ifstream f(options->dialout_password_file);
      // Only the first line counts, and a trailing CR is removed so that a file with CR LF line
      // ends works. A file of 0 bytes fails here.
      if (!f || !std::getline(f, dc.network.password)) {
        log.log(0, "cannot read the dial-out password from " + options->dialout_password_file);
        return 1;
      }
      if (!dc.network.password.empty() && dc.network.password.back() == '\r')
        dc.network.password.pop_back();
    }
    dialout.emplace(io, dc, log);
    try {
      dialout->start();
    } catch (const std::system_error& e) {
      log.log(0, "cannot listen on " + dc.listen + ":" + std::to_string(dc.port) + ": " +
                     e.code().message());
      return 1;
    }
    if (!options->dialout_port_file.empty() &&
        !write_port_file(options->dialout_port_file, dialout->port())) {
      log.log(0, "cannot write the dial-out port to " + options->dialout_port_file);
      return 1;
    }
  }
  // Written last: whoever waits for it finds every port open.
  if (!options->port_file.empty() && !write_port_file(options->port_file, server.port())) {
    log.log(0, "cannot write the port to " + options->port_file);
    return 1;
  }

  asio::signal_set signals(io, SIGINT, SIGTERM);
  // The handler runs inside io.run(), not in signal context, so it may log and close connections.
  // It waits once: a second signal is caught but changes nothing.
  signals.async_wait([&](std::error_code ec, int signo) {
    // Set when the wait is cancelled, which is no request to close.
    if (ec) return;
    log.log(0, std::string("signal ") + (signo == SIGINT ? "SIGINT" : "SIGTERM") +
                   ": closing the service");
    if (dialout) dialout->shutdown();
    server.shutdown("Velmora is closing down now. Please call again soon!");
  });
  // Writing to a connection the other side has closed then fails with an error instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);

  // Returns when no work is left on io, so no hash can still be pending by then; join then waits
  // for the pool's threads to end.
  io.run();
  hashing.join();
  log.log(0, "stopped");
  return 0;
}
