#pragma once
// How the terrain cache reaches its data files: a random-access reader per open file and an
// opener that finds files by their DOS name. Implemented over the host filesystem
// (host_files.h) and in memory (memory_files.h); skyrun can supply its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace skyrun {

class BlockFile {
 public:
  virtual ~BlockFile() = default;
  // Reads exactly n bytes at offset into dst; false when the file is shorter or fails.
  virtual bool read(uint32_t offset, uint8_t* dst, size_t n) = 0;
  virtual uint64_t size() = 0;
};

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens a file by its DOS name (upper case, 8.3); nullptr when there is none.
  virtual std::unique_ptr<BlockFile> open(std::string_view dos_name) = 0;
};

}  // namespace skyrun
