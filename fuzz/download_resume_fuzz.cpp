// A damaged KORVEL.DLS: any bytes as the resume record, read as the ALT-R dialogue reads it.
// A record read and written again reads back the same while its numbers fit their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvel/transfer/download_formats.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool fits(int32_t n) {
  return n >= -9999999 && n <= 9999999;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view record(reinterpret_cast<const char*>(data), size);
  auto r = korvel::parse_resume_record(record);
  if (!r) return 0;
  std::string written = korvel::format_resume_record(*r);
  check(written.size() == korvel::kResumeRecordLength);
  if (!fits(r->file_size) || !fits(r->first_block) || !fits(r->total_blocks)) return 0;
  auto back = korvel::parse_resume_record(written);
  check(back.has_value());
  check(back->local_name == r->local_name && back->remote_name == r->remote_name);
  check(back->file_size == r->file_size && back->first_block == r->first_block &&
        back->total_blocks == r->total_blocks);
  return 0;
}
