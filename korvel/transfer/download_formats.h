#pragma once
// The background download's texts on the line and on disk: the three 17-byte requests,
// the fields of the start reply and of a data frame's header, the packet check, and the
// 64-byte resume record of KORVEL.DLS.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvel/core/settings_file.h"  // kResumeRecordLength

namespace korvel {

inline constexpr size_t kRequestLength = 17;
inline constexpr size_t kStartReplyLength = 38;  // after the ASCII 4
inline constexpr size_t kFrameHeaderLength = 12;
inline constexpr size_t kPacketLength = 130;
inline constexpr size_t kBlockLength = 128;
inline constexpr std::string_view kWorkFile = "KORVEL.DL1";

std::string start_request();
// Block numbers are 32-bit: the start reply's six digits announce files of more blocks than
// a 16-bit count holds.
std::string block_request(int32_t next_block, int16_t packets_per_request);
std::string done_request();

// The 36 bytes of a start reply after its "*U": blocks, size and name, when it ends in "**".
// A total below 1 means that the service has no file to send.
struct StartReply {
  int32_t total_blocks = 0;
  int32_t file_size = 0;
  std::string remote_name;
};
std::optional<StartReply> parse_start_reply(std::string_view after_introducer);

// The check of a data frame's 12 header bytes: "" when they are "01", the block asked
// for and the packet count, else "T", "B" or "S" (the first that fails, in the order
// type, count, block).
std::string check_frame_header(std::string_view header, int32_t next_block,
                               int16_t packets_per_request);
// The check of one 130-byte packet: "" when good, "D" when the two copies of the sum
// differ, "C" when the sum is wrong.
std::string check_packet(std::string_view packet);

// The 8-bit sum of the bytes.
uint8_t packet_sum(std::string_view data);

// The resume record: names padded to 20, numbers in the signed form padded to 8.
struct ResumeRecord {
  std::string local_name, remote_name;
  int32_t file_size = 0;
  int32_t first_block = 0;  // of the last frame written
  int32_t total_blocks = 0;
};
std::string format_resume_record(const ResumeRecord& r);
// Nothing for a blank record, or for one that makes no sense (a first block below 1, a
// total below 1, or a first block past the total), which reads as blank; otherwise the
// fields as the platform's numeric reading finds them.
std::optional<ResumeRecord> parse_resume_record(std::string_view record64);

}  // namespace korvel
