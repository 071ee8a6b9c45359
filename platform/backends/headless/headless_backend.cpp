// The headless backend: no window; the display lives in video memory and is rendered only
// for snapshots. Input comes from the script.
#include "platform/backend.h"

namespace pc {
namespace {

class HeadlessBackend : public Backend {
 public:
  void present(const Frame&) override {}
  void pump() override {}
  bool interactive() const override { return false; }
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(Machine&) {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace pc
