#pragma once
// What the transfer commands keep between main-loop turns: the open capture and send files,
// the pop-up status window, and the background download's values and work file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "korvel/core/terminal.h"
#include "platform/files.h"

namespace korvel {

// The pop-up status window: open flag, the covered cells and where video memory is.
struct StatusWindow {
  int16_t open_flag = kFalse;         // kTrue while shown
  std::array<uint16_t, 240> saved{};  // character (high byte) and attribute (low byte)
  uint16_t video_segment = 0;         // 0 until found at the first opening
  int16_t retrace_port = -1;          // -1 not yet looked for, 0 none, else the port
};

// The background download's own values (the state itself is in the terminal state).
struct DownloadValues {
  int16_t packets_per_request = 1;  // 1, 4 or 16 (options B, M, H)
  int32_t next_block = 1;           // 32-bit, like the total: the start reply has six digits for it
  int32_t total_blocks = 0;
  int32_t file_size = 0;
  // A resumed download until its start reply: the reply must announce the file of the
  // resume record (`remote_name`, `file_size`), or the download starts afresh.
  bool resumed = false;
  std::string remote_name;  // 20 characters from the start reply
  std::string local_name;
  std::string frame_status;  // why the frame being read is rejected; empty while good
  pc::RecordFile work_file;  // KORVEL.DL1, 128-byte records
};

struct TransferModule : Module {
  pc::TextWriter capture_file;
  pc::TextReader send_file;
  std::string send_name;              // remembered for the high-speed upload
  std::filesystem::path send_folder;  // where the send file was found
  int16_t saved_edit_line_on = 0;     // `edit_line_on` when the send started
  StatusWindow window;
  DownloadValues download;
  // The high-speed upload of a whole file, which the "+" text-send option hands the file
  // to: the folder it was found in (the current one, or the program's own) and its name.
  // Set by the module that provides it; empty while none is built in.
  std::function<void(Terminal&, const pc::Files& folder, const std::string& name)>
      high_speed_upload;
};

}  // namespace korvel
