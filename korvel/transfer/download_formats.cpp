/*
 * Turns the download's values into fixed-width text and back, for the line and for the disk.
 * Numbers read from a field go through one clamped conversion, and text made for a field is padded
 * or cut to its exact width. The parsers and checks test the length before they look at positions,
 * and report failure in the result: no value for a reply or record, a letter for a frame.
 */
#include "korvel/transfer/download_formats.h"

#include "korvel/core/numbers.h"

namespace korvel {

namespace {
constexpr char kIntroducer = 4;
constexpr size_t kNameField = 20, kNumberField = 8;

std::string fitted(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string trimmed(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return std::string(s.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

int32_t whole(std::string_view field) {
  double v = round_half_even(numeric_value(field));
  // The clamp must come before the cast, since converting a double outside the range of int32_t is
  // undefined.
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return int32_t(v);
}
}  // namespace

std::string start_request() {
  return std::string(1, kIntroducer) + "*D@@          D*";
}

std::string done_request() {
  return std::string(1, kIntroducer) + "*D**          D*";
}

std::string block_request(int32_t next_block, int16_t packets) {
  std::string body = "*D" + signed_number(next_block) + ";" + signed_number(packets);
  // One introducer, 14 characters of body and the closing two make 17, kRequestLength; a longer
  // body would lose its end.
  return std::string(1, kIntroducer) + fitted(body, 14) + "D*";
}

std::optional<StartReply> parse_start_reply(std::string_view a) {
  // The length test comes first because substr throws when it starts past the end; the fields take
  // 6 + 8 + 20 = 34 bytes, so the end mark stands at 34.
  if (a.size() != kStartReplyLength - 2 || a.substr(34) != "**") return std::nullopt;
  StartReply r;
  r.total_blocks = whole(a.substr(0, 6));
  r.file_size = whole(a.substr(6, 8));
  r.remote_name = std::string(a.substr(14, 20));
  return r;
}

std::string check_frame_header(std::string_view h, int32_t next_block, int16_t packets) {
  if (h.size() != kFrameHeaderLength || h.substr(0, 2) != "01") return "T";
  if (to_int16(numeric_value(h.substr(10, 2))) != packets) return "S";
  if (whole(h.substr(2, 8)) != next_block) return "B";
  return "";
}

uint8_t packet_sum(std::string_view data) {
  uint8_t sum = 0;
  // The sum wraps at 256: bytes 200 and 100 give 300, kept as 44.
  for (char c : data) sum = uint8_t(sum + uint8_t(c));
  return sum;
}

std::string check_packet(std::string_view p) {
  if (p.size() != kPacketLength || p[128] != p[129]) return "D";
  // Without the cast a signed char holding 200 would compare as -56 and never match.
  if (uint8_t(p[129]) != packet_sum(p.substr(0, kBlockLength))) return "C";
  return "";
}

std::string format_resume_record(const ResumeRecord& r) {
  return fitted(r.local_name, kNameField) + fitted(r.remote_name, kNameField) +
         fitted(signed_number(r.file_size), kNumberField) +
         fitted(signed_number(r.first_block), kNumberField) +
         fitted(signed_number(r.total_blocks), kNumberField);
}

std::optional<ResumeRecord> parse_resume_record(std::string_view rec) {
  std::string s(rec.substr(0, kResumeRecordLength));
  // A short record is filled with blanks, so the substr calls below stay in range.
  s.resize(kResumeRecordLength, ' ');
  for (char& c : s)
    if (c == '\0') c = ' ';  // a record never written reads as zeros
  if (s.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  ResumeRecord r;
  r.local_name = trimmed(std::string_view(s).substr(0, 20));
  // Kept at its full 20 characters, as parse_start_reply does, while the local name loses its
  // padding.
  r.remote_name = std::string(s.substr(20, 20));
  r.file_size = whole(std::string_view(s).substr(40, 8));
  r.first_block = whole(std::string_view(s).substr(48, 8));
  r.total_blocks = whole(std::string_view(s).substr(56, 8));
  if (r.first_block < 1 || r.total_blocks < 1 || r.first_block > r.total_blocks)
    return std::nullopt;
  return r;
}

}  // namespace korvel
