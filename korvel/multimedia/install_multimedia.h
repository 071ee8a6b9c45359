#pragma once
// Builds the multimedia module into the terminal: the PXL framing of the incoming stream,
// the graphics cursor, the End and Ctrl-End keys, the opening pictures and the graphics
// design system on ALT-G, and ANSI music when the platform setting PC_ANSI_MUSIC is on.
#include <string_view>

#include "korvel/core/terminal.h"
#include "korvel/multimedia/media.h"
#include "korvel/multimedia/platform_devices.h"

namespace korvel {

struct MultimediaModule : Module {
  explicit MultimediaModule(pc::Machine& m) : canvas(m), speaker(m) {}
  PlatformCanvas canvas;
  PlatformSpeaker speaker;
  VoiceCommands voice;  // set by the voice-clip module when it is built in
  Media media(Terminal& t) { return Media{t, canvas, speaker, &voice}; }
};

// Adds the module to `t.modules` and fills the hooks and key commands it serves.
MultimediaModule& install_multimedia(Terminal& t);

// A completed body from the framing: Record command, then Execute command.
void run_framed_command(Media& md, std::string_view body);
// The framing hook: Offer character, and on a terminator run_framed_command.
void pxl_framing(Media& md, char c);

}  // namespace korvel
