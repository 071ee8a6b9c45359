#pragma once
// Voice clips and digitized uploads: recording and playing VOC files through the sound
// card's outside programs (VREC, VPLAY, VOICE), sending the own clip to the service behind
// its upload marker, receiving a clip from the stream (BR) and playing a named file (BP),
// and the high-speed upload of a small file that text send hands over for its "+" option.
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {
class Files;
}

namespace korvel {

struct Terminal;
struct MultimediaModule;

inline constexpr std::string_view kVoiceClipMarker = "*UKORVELUP0100U*";
inline constexpr std::string_view kHighSpeedMarker = "*UKORVELUP0101U*";
inline constexpr int kMinClipBytes = 8000;
inline constexpr int kMaxClipBytes = 10000;
inline constexpr int kMaxHighSpeedBytes = 10000;
inline constexpr std::string_view kOwnClip = "TALKOUT.VOC";
inline constexpr std::string_view kReceivedClip = "TALKIN.VOC";

// What an outside voice program is started for.
enum class VoiceUse {
  record,      // TALKOUT.VOC
  play,        // after recording, after receiving, ALT-3, ALT-4
  play_named,  // a file named by the service (BP)
};
// The command line for `use` with the `voice_tool` setting ("REG" or "PRO"); empty when
// that setting starts nothing for it (recording and BP with any other value).
std::string voice_command_line(std::string_view voice_tool, VoiceUse use, std::string_view file);

// A sound card is present when the environment variable SOUND is set and not empty.
bool sound_card_present();

// Whether a file name from the service may reach a voice program: a plain name of the
// current directory, without blanks, "|", "<", ">" or any path.
bool voice_name_ok(std::string_view name);

void record_clip(Terminal& t);                        // ALT-1
void send_clip(Terminal& t);                          // ALT-2
void play_own_clip(Terminal& t);                      // ALT-3
void play_received_clip(Terminal& t);                 // ALT-4
void play_named(Terminal& t, std::string_view name);  // BP
void receive_clip(Terminal& t, int16_t bytes);        // BR
// The file of `folder` sent unchanged behind its marker when it holds 1 to 10000 bytes; the
// text-send flag is cleared in every case. The file is only read: a missing one is error 53.
void high_speed_upload(Terminal& t, const pc::Files& folder, const std::string& name);

// ALT-1 to ALT-4 and the interpreter's BP and BR.
void install_voice(Terminal& t, MultimediaModule& mm);

}  // namespace korvel
