// velmora: the demo online service at the far end of the terminal's line.
#include <asio.hpp>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "gallery.h"
#include "logger.h"
#include "options.h"
#include "server.h"
#include "world.h"

namespace {

std::filesystem::path program_path(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
  return std::filesystem::absolute(argv0, ec);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::string error;
  auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "velmora: " << error << "\n" << usage();
    return 2;
  }
  if (options->help) {
    std::cout << usage();
    return 0;
  }

  Logger log(&std::cerr);
  auto data = find_data_dir(options->data_dir, program_path(argv[0]));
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
  config.data_dir = data;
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
