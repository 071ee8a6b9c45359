#pragma once
// Data files held in memory, for tests and benchmarks: each file is a byte vector, and every
// read is logged so a test can tell which blocks were fetched.
#include <map>
#include <string>
#include <vector>

#include "skyrun/terrain/block_file.h"

namespace skyrun {

class MemoryFiles : public FileOpener {
 public:
  struct Read {
    std::string file;
    uint32_t offset;
    size_t size;
  };

  void put(const std::string& dos_name, std::vector<uint8_t> bytes) {
    files_[dos_name] = std::move(bytes);
  }
  // Only while the file is not open.
  void remove(const std::string& dos_name) { files_.erase(dos_name); }
  std::vector<uint8_t>& bytes(const std::string& dos_name) { return files_.at(dos_name); }

  std::unique_ptr<BlockFile> open(std::string_view dos_name) override;

  const std::vector<Read>& reads() const { return reads_; }
  void clear_reads() { reads_.clear(); }
  // Reads of `dos_name` at `offset` so far.
  int reads_at(const std::string& dos_name, uint32_t offset) const;

 private:
  std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
  std::vector<Read> reads_;
};

}  // namespace skyrun
