// One line on the log per connection event: "velmora: HH:MM:SS #id text".
#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string_view>

namespace velmora {

class Logger {
 public:
  explicit Logger(std::ostream* out) : out_(out) {}
  void log(std::uint64_t connection, std::string_view text);  // connection 0: the service
 private:
  std::ostream* out_;
  std::mutex mutex_;
};

}  // namespace velmora
