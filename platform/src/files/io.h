#pragma once
// Reads and writes on a host file descriptor that retry interrupted calls and short
// transfers and raise the PC's error numbers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::files {

// One read at the file position; 0 at the end of the file.
size_t read_some(int fd, void* dst, size_t n, const std::string& name);
// Reads up to n bytes at `offset`; fewer only at the end of the file.
size_t read_at(int fd, uint64_t offset, void* dst, size_t n, const std::string& name);
// Writes all n bytes at `offset`, or at the file position when offset is -1.
void write_all_at(int fd, int64_t offset, const void* src, size_t n, const std::string& name);

}  // namespace pc::files
