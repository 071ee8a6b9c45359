// velmora: the demo online service at the far end of the terminal's line.
#include <asio.hpp>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "gallery.h"
#include "logger.h"
#include "options.h"
#include "platform/program_info.h"
#include "server.h"
#include "world.h"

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
      "  The picture gallery is read from DATA/pictures/*.PXL. Without --data, DATA is\n"
      "  velmora-data beside the program (the build tree), else share/velmora of the prefix\n"
      "  it is installed in (/usr/share/velmora from the package). The system service\n"
      "  (velmora.service) keeps its data in /var/lib/velmora.\n";
  info.platform = false;
  return info;
}

}  // namespace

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
    auto found = pc::find_data_dir("velmora", "velmora-data", pc::program_dir(), "pictures");
    if (found.dir) {
      data = *found.dir;
    } else {
      log.log(0, pc::data_dir_missing("pictures", found));
      data = found.tried.front();
    }
  }
  std::vector<std::string> problems;
  Gallery gallery = Gallery::load(data / "pictures", problems);
  for (const auto& p : problems) log.log(0, "picture skipped: " + p);
  log.log(0, "gallery: " + std::to_string(gallery.pictures().size()) + " pictures from " +
                 (data / "pictures").string());

  World world(options->seed, options->simulated_members);
  asio::io_context io;
  ServerConfig config;
  config.listen = options->listen;
  config.port = options->port;
  config.max_connections = options->max_connections;
  config.queue_limit = options->queue_limit;
  Server server(io, config, world, gallery, log);
  try {
    server.start();
  } catch (const std::system_error& e) {
    log.log(0, "cannot listen on " + config.listen + ":" + std::to_string(config.port) + ": " +
                   e.code().message());
    return 1;
  }

  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](std::error_code ec, int signo) {
    if (ec) return;
    log.log(0, std::string("signal ") + (signo == SIGINT ? "SIGINT" : "SIGTERM") +
                   ": closing the service");
    server.shutdown("Velmora is closing down now. Please call again soon!");
  });
  std::signal(SIGPIPE, SIG_IGN);

  io.run();
  log.log(0, "stopped");
  return 0;
}
