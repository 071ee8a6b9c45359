#pragma once
// The demo service started for the caller: when one of the service's own numbers is dialled
// and nothing answers on its loopback port, the modem starts the velmora installed beside the
// program, for this user, listening on 127.0.0.1 at that port and keeping its members in the
// user's own folder, and stops it when the modem goes away (the program ends).
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pc::serial {

class DemoService {
 public:
  // The installed service: PROGRAM_DIR/velmora when the program runs from an installed prefix
  // (PROGRAM_DIR/../share/velmora holds the gallery); empty otherwise (the build tree, where
  // the service is started by hand).
  static std::filesystem::path installed(const std::filesystem::path& program_dir);

  explicit DemoService(std::filesystem::path program) : program_(std::move(program)) {}
  ~DemoService();  // SIGTERM, a few seconds to close its lines, then SIGKILL
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  bool available() const { return !program_.empty(); }
  // Starts it on 127.0.0.1:port in the user's folder ($XDG_DATA_HOME/velmora/velmora, its
  // log in velmora.log there). False with the reason in `why` when it could not start.
  bool start(int port, std::string& why);
  // True while the started service runs.
  bool running();

 private:
  std::filesystem::path program_;
  pid_t pid_ = -1;
};

}  // namespace pc::serial
