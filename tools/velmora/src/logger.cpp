/*
 * Writes time-stamped lines to one stream; a null stream turns logging off.
 */
#include "tools/velmora/src/logger.h"

#include <chrono>
#include <ctime>

namespace velmora {

void Logger::log(std::uint64_t connection, std::string_view text) {
  if (!out_) return;
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
  // Held through the flush, so lines logged from several threads do not mix.
  std::lock_guard lock(mutex_);
  *out_ << "velmora: " << stamp << ' ';
  if (connection) *out_ << '#' << connection << ' ';
  *out_ << text << '\n';
  out_->flush();
}

}  // namespace velmora
