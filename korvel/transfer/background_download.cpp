#include "korvel/transfer/background_download.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "korvel/core/character_processor.h"
#include "korvel/core/key_dispatch.h"
#include "korvel/core/numbers.h"
#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/transfer/download_formats.h"
#include "korvel/transfer/transfer_module.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr int16_t kCountdown = 5;
constexpr double kContinueSeconds = 3;
constexpr double kEndSeconds = 4;
constexpr double kNoteSeconds = 3;

char upper_first(const std::string& s) {
  return s.empty() ? '\0' : char(std::toupper(uint8_t(s[0])));
}

// A name field without its trailing blanks.
std::string_view trimmed_name(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return s.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The text is padded with blanks, or cut, to the fixed record length, so record 1 is replaced
// whole and nothing of a longer earlier text remains.
void write_resume(Terminal& t, const std::string& record) {
  std::vector<uint8_t> bytes(record.begin(), record.end());
  bytes.resize(kResumeRecordLength, ' ');
  t.download_resume_file.write(1, bytes);
}

void blank_resume(Terminal& t) {
  write_resume(t, std::string(kResumeRecordLength, ' '));
}

// The "Receiving file" status row of a download that has just been set up.
void receiving_status(Terminal& t) {
  redraw_screen(t);
  clear_status_row(t, 4, 7);
  write_status(t, 1, "Receiving file from Velmora");
  apply_colours(t);
  put_cursor(t);
}

// A status message for four seconds, with a bell or a click, then the status line again.
void end_message(Terminal& t, int col, std::string_view text, bool bell) {
  status_message(t, 20, col, text);
  if (bell)
    t.m.sound().beep();
  else
    click(t);
  t.m.clock().sleep(kEndSeconds);
  draw_status_line(t);
}

void cancel(Terminal& t, TransferModule& tm) {
  tm.download.work_file.close();
  t.state.download_state = kDownloadCancelled;
  tm.download.frame_status = "G";
}

// The name of a file the download may write: a DOS name that is not one of the terminal's
// own files (the work file is renamed to it, the resume file stays open).
bool usable_local_name(std::string_view name) {
  if (!pc::valid_dos_name(name)) return false;
  std::string upper(name);
  for (char& c : upper) c = char(std::toupper(uint8_t(c)));
  return upper != kWorkFile && upper != "KORVEL.DLS" && upper != "KORVEL.SET";
}

// Opens the work file, emptied first when `fresh`. False when it cannot be opened (a
// folder of that name, a file the user may not write).
bool open_work_file(Terminal& t, TransferModule& tm, bool fresh) {
  pc::Files& files = t.m.files();
  try {
    if (fresh && files.exists(kWorkFile)) files.remove(kWorkFile);
    tm.download.work_file = files.open_random(kWorkFile, kBlockLength);
  } catch (const pc::RuntimeError&) {
    tm.download.work_file.close();
    return false;
  }
  return true;
}

// The work file cannot be used, whatever name is asked for: the dialogue says so and ends.
void work_file_refused(Terminal& t) {
  t.m.text().print("\x07Unable to open the work file KORVEL.DL1\r\n");
  t.m.clock().sleep(kNoteSeconds);
  redraw_screen(t);
}

enum class Resume { kNone, kStarted, kRefused };

Resume resume(Terminal& t, TransferModule& tm) {
  std::vector<uint8_t> bytes = t.download_resume_file.read(1);
  std::optional<ResumeRecord> r = parse_resume_record(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!r || r->first_block >= r->total_blocks || !usable_local_name(r->local_name))
    return Resume::kNone;
  if (!open_work_file(t, tm, false)) {
    // The record stays: once the work file can be opened again the download goes on.
    work_file_refused(t);
    return Resume::kRefused;
  }
  DownloadValues& d = tm.download;
  d.local_name = r->local_name;
  d.remote_name = r->remote_name;
  d.file_size = r->file_size;
  d.next_block = r->first_block;
  d.total_blocks = r->total_blocks;
  d.resumed = true;
  t.state.download_state = kDownloadStartDue;
  pc::TextScreen& screen = t.m.text();
  screen.print("\r\n");
  screen.print("Continuing download of file named " + d.remote_name + "\r\n\r\n");
  screen.print("Being sent to disk under the name " + d.local_name + "\r\n\r\n");
  t.m.clock().sleep(kContinueSeconds);
  receiving_status(t);
  return Resume::kStarted;
}

void new_download(Terminal& t, TransferModule& tm) {
  pc::TextScreen& screen = t.m.text();
  pc::Keyboard& keys = t.m.keyboard();
  pc::Files& files = t.m.files();
  for (;;) {
    screen.print("\r\n");
    std::string name =
        keys.input_line("What name do you want the received file to be called on your disk? ");
    if (name.empty()) {
      redraw_screen(t);
      return;
    }
    if (usable_local_name(name) && files.exists(name)) {
      screen.print("\x07WARNING: File already exists!\r\n\r\n");
      if (upper_first(keys.input_line("Do you wish to overwrite and erase it? ")) != 'Y') continue;
    }
    if (!usable_local_name(name)) {
      screen.print("\x07Unable to open file requested\r\n");
      continue;
    }
    if (!open_work_file(t, tm, true)) {
      work_file_refused(t);
      return;
    }
    tm.download.local_name = name;
    tm.download.next_block = 1;
    tm.download.total_blocks = 0;
    tm.download.resumed = false;
    t.state.download_state = kDownloadStartDue;
    receiving_status(t);
    return;
  }
}

// The next byte of a frame: what the receive poll has not processed yet, then the serial
// buffer. Keys are carried out while it waits. -1 when no byte has come for
// kFrameByteSeconds or the carrier is gone.
int frame_byte(Terminal& t) {
  pc::Clock& clock = t.m.clock();
  double since = clock.now();
  for (;;) {
    int b = take_received_byte(t);
    if (b >= 0) return b;
    std::string key = t.m.keyboard().inkey();
    if (!key.empty()) {
      t.state.key_text = key;
      dispatch_key(t, key);
    }
    if (t.serial.carrier() == kFalse || clock.now() - since >= kFrameByteSeconds) return -1;
    t.m.poll_idle();
  }
}

// Exactly n bytes of a frame, or nothing when it stops arriving.
std::optional<std::string> frame_bytes(Terminal& t, size_t n) {
  std::string s;
  s.reserve(n);
  while (s.size() < n) {
    int b = frame_byte(t);
    if (b < 0) return std::nullopt;
    s.push_back(char(b));
  }
  return s;
}

void block_status(Terminal& t, TransferModule& tm, int32_t block) {
  DownloadValues& d = tm.download;
  select_colour(t, 4, 7);
  // The number is held at the total because the last frame may run past it: with 10 blocks and a
  // frame covering 9 to 12, the row stays at 10.
  write_status(t, 44, "Block # " + signed_number(std::min<int32_t>(block, d.total_blocks)) + " ");
  write_status(t, 62, "Total Blocks " + signed_number(d.total_blocks) + " ");
  apply_colours(t);
  put_cursor(t);
}

void start_reply(Terminal& t, TransferModule& tm) {
  std::optional<std::string> intro = frame_bytes(t, 2);
  if (!intro || *intro != "*U") return;
  std::optional<std::string> rest = frame_bytes(t, kStartReplyLength - 2);
  if (!rest) return;
  std::optional<StartReply> r = parse_start_reply(*rest);
  if (!r || t.state.download_state != kDownloadStartSent) return;
  DownloadValues& d = tm.download;
  // A resumed download goes on only with the file it was cut off in; blocks of another file
  // (or of another version of it) never join the ones already in the work file.
  const bool other_file = d.resumed && r->total_blocks >= 1 &&
                          (trimmed_name(r->remote_name) != trimmed_name(d.remote_name) ||
                           r->file_size != d.file_size || r->total_blocks != d.total_blocks);
  d.resumed = false;
  // A total below 1 is no file: the download ends before anything reaches the user's file.
  d.total_blocks = std::max<int32_t>(r->total_blocks, 0);
  d.file_size = r->file_size;
  d.remote_name = r->remote_name;
  t.state.download_state = kDownloadBlockDue;
  select_colour(t, 4, 7);
  write_status(t, 62, "Total Blocks " + signed_number(d.total_blocks) + " ");
  apply_colours(t);
  put_cursor(t);
  if (d.total_blocks == 0) {
    d.work_file.close();
    t.state.download_state = kDownloadIdle;
    blank_resume(t);
    end_message(t, 21, ">>> No File on Velmora to Download <<<", true);
  } else if (other_file) {
    blank_resume(t);
    d.next_block = 1;
    if (!open_work_file(t, tm, true)) {
      t.state.download_state = kDownloadIdle;
      end_message(t, 20, ">>> Download Stopped: Work File Error <<<", true);
      return;
    }
    end_message(t, 15, ">>> Another File from Velmora: Starting Afresh <<<", true);
  }
}

void data_frame(Terminal& t, TransferModule& tm) {
  DownloadValues& d = tm.download;
  d.frame_status.clear();
  if (t.state.download_state == kDownloadCancelled) {
    t.state.download_state = kDownloadIdle;
    d.frame_status = "G";
  }
  std::optional<std::string> intro = frame_bytes(t, 2);
  if (!intro || *intro != "*U") return;
  std::optional<std::string> header = frame_bytes(t, kFrameHeaderLength);
  if (!header) return;
  if (std::string f = check_frame_header(*header, d.next_block, d.packets_per_request);
      !f.empty()) {
    if (d.frame_status.empty()) d.frame_status = f;
    return;
  }
  if (t.state.download_state != kDownloadBlockSent) d.frame_status = "G";
  bool write_failed = false;
  for (int l = 1; l <= d.packets_per_request; ++l) {
    std::optional<std::string> packet = frame_bytes(t, kPacketLength);
    if (!packet) return;
    if (t.state.download_state != kDownloadBlockSent) d.frame_status = "G";  // cancelled meanwhile
    if (d.frame_status.empty()) d.frame_status = check_packet(*packet);
    int32_t record = d.next_block + l - 1;
    // Packets past the last block fill the service's last frame; they are checked like the
    // others but are no part of the file.
    if (d.frame_status.empty() && record <= d.total_blocks) {
      try {
        d.work_file.write(record,
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(packet->data()),
                                                   kBlockLength));
      } catch (const pc::RuntimeError&) {
        d.frame_status = "W";
        write_failed = true;
      }
    }
    if (t.state.download_state == kDownloadBlockSent) block_status(t, tm, record);
  }
  std::optional<std::string> trailer = frame_bytes(t, 2);
  if (!trailer) return;
  if (write_failed) {
    // Disk full or an unwritable work file: the blocks written so far and the resume
    // record of the last good frame stay, so a later ALT-R goes on from there.
    cancel(t, tm);
    draw_status_line(t);
    t.m.sound().beep();
    status_message(t, 20, 20, ">>> Download Stopped: Disk Write Error <<<");
    t.m.clock().sleep(kNoteSeconds);
    draw_status_line(t);
    return;
  }
  if (!d.frame_status.empty()) return;
  if (*trailer != "**") {
    d.frame_status = "*";
    return;
  }
  ResumeRecord r{d.local_name, d.remote_name, d.file_size, d.next_block, d.total_blocks};
  write_resume(t, format_resume_record(r));
  d.next_block += d.packets_per_request;
  t.state.download_state = kDownloadBlockDue;
}

void done_reply(Terminal& t, TransferModule& tm) {
  std::optional<std::string> intro = frame_bytes(t, 2);
  if (!intro || *intro != "*U") return;
  std::optional<std::string> rest = frame_bytes(t, 6);
  if (!rest || *rest != "DONE**" || t.state.download_state != kDownloadDoneSent) return;
  DownloadValues& d = tm.download;
  d.work_file.close();
  t.state.download_state = kDownloadIdle;
  pc::Files& files = t.m.files();
  bool renamed = true;
  try {
    if (files.exists(d.local_name)) files.remove(d.local_name);
    files.rename(kWorkFile, d.local_name);
  } catch (const pc::RuntimeError&) {
    renamed = false;
  }
  blank_resume(t);
  if (renamed)
    end_message(t, 22, ">>> Background Download Complete <<<", false);
  else
    end_message(t, 20, ">>> Download Complete: kept as KORVEL.DL1 <<<", true);
}
}  // namespace

void download_dialogue(Terminal& t, TransferModule& tm) {
  TerminalState& s = t.state;
  if (s.system_type == 1) {
    status_message(t, 4, 1, "BIX does not support background downloads");
    t.m.clock().sleep(kNoteSeconds);
    draw_status_line(t);
    return;
  }
  if (s.download_state != kDownloadIdle && s.download_state != kDownloadCancelled) {
    cancel(t, tm);
    click(t);
    draw_status_line(t);
    return;
  }
  pc::TextScreen& screen = t.m.text();
  for (;;) {
    if (s.screen_mode == kTextScreen) screen.set_colour(7, 1);
    screen.clear();
    click(t);
    screen.print("\r\nOptions:\r\n\r\n");
    screen.print("   B - Background download   ( 128 byte packets -  2 second talk delays)\r\n");
    screen.print("   M - Medium speed download ( 512 byte packets -  5 second talk delays)\r\n");
    screen.print("   H - High speed download   (2048 byte packets - 15 second talk delays)\r\n");
    screen.print("\r\n");
    char c = upper_first(t.m.keyboard().input_line("Selection? "));
    if (c == 'B' || c == 'M' || c == 'H') {
      tm.download.packets_per_request = c == 'B' ? 1 : c == 'M' ? 4 : 16;
      break;
    }
  }
  if (resume(t, tm) == Resume::kNone) new_download(t, tm);
}

void download_request(Terminal& t, TransferModule& tm, int16_t state) {
  TerminalState& s = t.state;
  DownloadValues& d = tm.download;
  switch (state) {
    case kDownloadStartDue:
      send_to_port(t, start_request());
      s.download_state = kDownloadStartSent;
      break;
    case kDownloadBlockDue:
      if (d.total_blocks < d.next_block) {
        s.download_state = kDownloadDoneDue;
        return;
      }
      send_to_port(t, block_request(d.next_block, d.packets_per_request));
      s.download_state = kDownloadBlockSent;
      break;
    case kDownloadDoneDue:
      send_to_port(t, done_request());
      s.download_state = kDownloadDoneSent;
      break;
    default:
      return;
  }
  s.download_countdown = kCountdown;
}

void download_frame(Terminal& t, TransferModule& tm) {
  switch (t.state.download_state) {
    case kDownloadStartSent:
      start_reply(t, tm);
      break;
    case kDownloadBlockSent:
    case kDownloadCancelled:
      data_frame(t, tm);
      break;
    case kDownloadDoneSent:
      done_reply(t, tm);
      break;
    default:
      break;
  }
}

}  // namespace korvel
