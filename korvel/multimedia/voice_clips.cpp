/*
 * Records, plays, sends and receives sound clips, leaving the sound itself to outside programs
 * whose command lines are built from the voice_tool setting. Two fixed files link the steps:
 * recording fills TALKOUT.VOC, which is then played or sent, and reception fills TALKIN.VOC, which
 * can be played again later. A received clip is drawn from the current poll's text first and from
 * the serial buffer after it, so the bytes behind it stay in the stream. The high-speed upload
 * shares the sending side and must always end with the text-send flag cleared. install_voice
 * connects all but that upload to keys and interpreter hooks.
 */
#include "korvel/multimedia/voice_clips.h"

#include <cstdlib>
#include <span>
#include <vector>

#include "korvel/core/key_codes.h"
#include "korvel/core/numbers.h"
#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/install_multimedia.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr int kMessageColour = 9;  // light blue on light grey
constexpr int kBeepHz = 500;
constexpr int kBeepTicks = 2;
constexpr double kSendPauseSeconds = 4.0;
constexpr int kFirstByteTicks = 5;
constexpr int kArrivalChecks = 41;
// 41 checks of 9 ticks make 369 ticks, about 20 seconds at 18.2 ticks a second, before a clip is
// taken as incomplete.
constexpr int kArrivalCheckTicks = 9;
constexpr size_t kSendPiece = 4096;

constexpr std::string_view kRecordMessage =
    ">>> Start recording one second after first beep - for 2 seconds <<<";
constexpr std::string_view kPlaybackMessage = ">>> Playback <<<";
constexpr std::string_view kSendingClipMessage =
    ">>> Sending Digitized Sound Information to Velmora <<<";
constexpr std::string_view kSendingFileMessage = ">>> Sending Digitized Information to Velmora <<<";
constexpr std::string_view kReceivingMessage =
    ">>> Receiving Digitized Sound Information from Velmora <<<";

// Callers pass a column that puts the text near the middle of 80 columns: the 16 characters of the
// playback message start at (80 - 16) / 2 = 32. A text of another length needs a new column.
void message(Terminal& t, int col, std::string_view text) {
  status_message(t, kMessageColour, col, text);
}

void beep(Terminal& t) {
  t.m.sound().tone(kBeepHz, kBeepTicks);
}

// Runs an outside program; one that is missing or fails is not looked into.
void run(Terminal& t, const std::string& line) {
  // An empty line is how voice_command_line says that the setting has no program for this use.
  if (!line.empty()) t.m.process().run(line);
}

void play_file(Terminal& t, std::string_view file) {
  message(t, 32, kPlaybackMessage);
  run(t, voice_command_line(t.settings.voice_tool, VoiceUse::play, file));
  draw_status_line(t);
}

// Sends a file's bytes unchanged, in pieces read one after another.
void send_file_bytes(Terminal& t, const pc::BinaryFile& f, uint64_t length) {
  // A clip of 8032 bytes goes out as pieces of 4096 and 3936 bytes. An empty read ends the loop
  // early if the file turns out shorter than its stated length.
  for (uint64_t at = 0; at < length; at += kSendPiece) {
    std::vector<uint8_t> piece = f.read(at, kSendPiece);
    if (piece.empty()) break;
    send_to_port(t, std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
  }
}

// Received bytes not yet taken: what is left of the current receive poll's text and what
// waits in the serial buffer.
int32_t bytes_waiting(Terminal& t) {
  const ReceivedText& r = t.received;
  int16_t in_buffer = t.serial.count();
  return int32_t(r.text.size() - r.pos) + (in_buffer > 0 ? in_buffer : 0);
}

// The poll's text came off the line before the serial buffer's bytes, so it is used up first;
// moving r.pos lets the poll carry on right behind the clip. n must not be negative, and the part
// read from the port must fit 16 bits, which the 10000-byte limit ensures.
std::string take_bytes(Terminal& t, int32_t n) {
  ReceivedText& r = t.received;
  size_t from_text = std::min(size_t(n), r.text.size() - r.pos);
  std::string out = r.text.substr(r.pos, from_text);
  r.pos += from_text;
  if (int32_t(out.size()) < n) out += t.serial.read(int16_t(n - int32_t(out.size())));
  return out;
}

}  // namespace

std::string voice_command_line(std::string_view tool, VoiceUse use, std::string_view file) {
  const bool reg = tool == "REG", pro = tool == "PRO";
  switch (use) {
    case VoiceUse::record:
      if (reg) return "VREC " + std::string(file) + " /F4000 /Q /T2";
      if (pro) return "VREC " + std::string(file) + " /S:4000 /Q /T:2";
      return {};
    case VoiceUse::play:
      return "VPLAY " + std::string(file) + " /Q";
    case VoiceUse::play_named:
      if (reg) return "VPLAY " + std::string(file) + " /Q";
      if (pro) return "VOICE /OUT:" + std::string(file) + " /Q";
      return {};
  }
  return {};
}

bool sound_card_present() {
  const char* v = std::getenv("SOUND");
  return v && *v;
}

// A blank would split the name into two arguments, a leading "/" would look like an option, and
// ":" would allow a drive. Two dots in a row are refused anywhere, so "A..B" fails as well.
bool voice_name_ok(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  return name.find_first_of(" \t|<>/\\:") == std::string_view::npos;
}

void record_clip(Terminal& t) {
  if (!sound_card_present()) return;
  message(t, 8, kRecordMessage);
  beep(t);
  // No earlier recording may survive a recording that fails.
  pc::Files& files = t.m.files();
  // Writing an empty file first gives the remove something to delete even when no recording
  // existed.
  files.write_all(kOwnClip, {});
  files.remove(kOwnClip);
  run(t, voice_command_line(t.settings.voice_tool, VoiceUse::record, kOwnClip));
  beep(t);
  t.m.clock().sleep(1);
  play_file(t, kOwnClip);
}

void play_own_clip(Terminal& t) {
  if (sound_card_present()) play_file(t, kOwnClip);
}

void play_received_clip(Terminal& t) {
  if (sound_card_present()) play_file(t, kReceivedClip);
}

// Needs no sound card, since it only reads the file. A missing or empty recording ends it before
// the marker, so the far end is never told of a clip that does not follow.
void send_clip(Terminal& t) {
  pc::BinaryFile f = t.m.files().open_binary(kOwnClip);
  const uint64_t length = f.length();
  if (length == 0) return;
  send_to_port(t, "\x04" + std::string(kVoiceClipMarker));
  message(t, 13, kSendingClipMessage);
  t.m.clock().sleep(kSendPauseSeconds);
  // For 8032 bytes this sends byte 31 and "BR 8032*", the same form that receive_clip is started
  // by; the clip must follow with nothing in between, because the count starts right after "*".
  send_to_port(t,
               "\x1f"
               "BR" +
                   signed_number(int32_t(length)) + "*");
  send_file_bytes(t, f, length);
  t.m.clock().sleep(kSendPauseSeconds);
  draw_status_line(t);
}

void high_speed_upload(Terminal& t, const pc::Files& folder, const std::string& name) {
  try {
    const uint64_t length = folder.length(name);
    if (length > uint64_t(kMaxHighSpeedBytes)) {
      t.m.text().print("File too long for high speed transmission\r\n");
      t.m.clock().sleep(2);  // long enough to be read before the screen is drawn again
    } else if (length > 0) {
      // Reads the whole file, at most 10000 bytes, before the marker goes out, so a read error
      // leaves nothing half announced.
      std::vector<uint8_t> bytes = folder.read_bytes(name, 0, size_t(length));
      send_to_port(t, "\x04" + std::string(kHighSpeedMarker));
      message(t, 16, kSendingFileMessage);
      t.m.clock().sleep(kSendPauseSeconds);
      send_to_port(t, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      t.m.clock().sleep(kSendPauseSeconds);
      draw_status_line(t);
    }
  } catch (const pc::RuntimeError&) {
    // The rethrow skips the last line of the function, so the flag has to be cleared here too.
    t.state.text_send_on = 0;
    throw;
  }
  t.state.text_send_on = 0;
}

void play_named(Terminal& t, std::string_view name) {
  if (!sound_card_present()) return;
  // "BP HELLO.VOC" and "BPHELLO.VOC" thus name the same file. A name of blanks alone becomes empty
  // and is refused below; blanks at the end are kept and cause a refusal.
  size_t first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  // The name comes from the service: it reaches the program as one argument, and only as a
  // plain file of the current directory.
  if (!voice_name_ok(name)) return;
  run(t, voice_command_line(t.settings.voice_tool, VoiceUse::play_named, name));
}

// A count outside 8000 to 10000 returns before any byte is taken, so what follows stays in the
// stream.
void receive_clip(Terminal& t, int16_t bytes) {
  if (!sound_card_present() || bytes < kMinClipBytes || bytes > kMaxClipBytes) return;
  pc::Clock& clock = t.m.clock();
  clock.wait_ticks(kFirstByteTicks);
  if (bytes_waiting(t) == 0) return;
  message(t, 11, kReceivingMessage);
  int32_t count = bytes;
  bool arrived = false;
  for (int check = 0; check < kArrivalChecks; ++check) {
    if (bytes_waiting(t) >= count) {
      arrived = true;
      break;
    }
    clock.wait_ticks(kArrivalCheckTicks);
  }
  // The last check is followed by one more wait, so bytes may have come in since. The smaller
  // number keeps a short clip as far as it came and never takes more than was announced.
  if (!arrived) count = std::min(count, bytes_waiting(t));
  // Exactly the clip is taken; what follows it is ordinary text again.
  std::string clip = take_bytes(t, count);
  t.m.files().replace_all(
      kReceivedClip,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(clip.data()), clip.size()));
  play_file(t, kReceivedClip);
}

// The interpreter reaches BP and BR through the two hooks in mm.voice, while the keys call their
// functions directly from the command table.
void install_voice(Terminal& t, MultimediaModule& mm) {
  mm.voice.play = [](Terminal& t, std::string_view name) { play_named(t, name); };
  mm.voice.receive = [](Terminal& t, int16_t bytes) { receive_clip(t, bytes); };
  t.commands[scan::kAlt1] = record_clip;
  t.commands[scan::kAlt2] = send_clip;
  t.commands[scan::kAlt3] = play_own_clip;
  t.commands[scan::kAlt4] = play_received_clip;
}

}  // namespace korvel
