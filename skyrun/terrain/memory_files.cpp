/*
 * Serves reads from byte vectors owned by MemoryFiles. An open file refers to the opener's vector
 * and log, so the MemoryFiles object must outlive it.
 */
#include "skyrun/terrain/memory_files.h"

#include <cstring>

namespace skyrun {
namespace {

// Reads through to the opener's copy, so a test may change a file while it is open.
class MemoryBlockFile : public BlockFile {
 public:
  MemoryBlockFile(std::string name, const std::vector<uint8_t>& bytes,
                  std::vector<MemoryFiles::Read>& log)
      : name_(std::move(name)), bytes_(bytes), log_(log) {}

  bool read(uint32_t offset, uint8_t* dst, size_t n) override {
    // Logged before the range check, so a read that fails is counted too.
    log_.push_back({name_, offset, n});
    // Subtracting avoids overflow in offset + n: with 10 bytes, offset 7 and n 4, 4 > 3 fails.
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    std::memcpy(dst, bytes_.data() + offset, n);
    return true;
  }
  uint64_t size() override { return bytes_.size(); }

 private:
  std::string name_;
  const std::vector<uint8_t>& bytes_;
  std::vector<MemoryFiles::Read>& log_;
};

}  // namespace

std::unique_ptr<BlockFile> MemoryFiles::open(std::string_view dos_name) {
  auto it = files_.find(dos_name);
  if (it == files_.end()) return nullptr;
  return std::make_unique<MemoryBlockFile>(it->first, it->second, reads_);
}

int MemoryFiles::reads_at(const std::string& dos_name, uint32_t offset) const {
  int n = 0;
  for (const auto& r : reads_) n += (r.file == dos_name && r.offset == offset);
  return n;
}

}  // namespace skyrun
