#include "korvel/multimedia/install_multimedia.h"

#include <memory>
#include <string>

#include "korvel/core/key_codes.h"
#include "korvel/multimedia/ansi_music.h"
#include "korvel/multimedia/design_system.h"
#include "korvel/multimedia/execute_command.h"
#include "korvel/multimedia/graphics_cursor.h"
#include "korvel/multimedia/offer_character.h"
#include "korvel/multimedia/opening_pictures.h"
#include "korvel/multimedia/record_command.h"
#include "korvel/multimedia/redraw_picture.h"
#include "korvel/multimedia/voice_clips.h"
#include "platform/machine.h"

namespace korvel {

void run_framed_command(Media& md, std::string_view body) {
  // Recording comes first, so a body is passed to the picture list even if running it ends in the
  // error report.
  record_command(md.t.picture_list, body);
  execute_command(md, body);
}

void pxl_framing(Media& md, char c) {
  if (offer_character(md.t.state, c) != Offer::completed) return;
  // The collector may start a new command while this one runs (a redraw reads no stream,
  // but a voice clip does), so the body is taken out first.
  std::string body = md.t.state.pxl_collector.body;
  run_framed_command(md, body);
}

MultimediaModule& install_multimedia(Terminal& t) {
  auto owned = std::make_unique<MultimediaModule>(t.m);
  MultimediaModule* mm = owned.get();
  t.modules.push_back(std::move(owned));

  t.hooks.pxl_framing = [mm](Terminal& t, uint8_t c) {
    Media md = mm->media(t);
    pxl_framing(md, char(c));
  };
  t.hooks.graphics_cursor_tick = [](Terminal& t, bool from_key) {
    graphics_cursor_tick(t, from_key);
  };
  t.hooks.graphics_cursor_restore = [](Terminal& t) { graphics_cursor_restore(t); };
  t.hooks.graphics_cursor_redraw = [](Terminal& t) { graphics_cursor_redraw(t); };
  t.hooks.opening_pictures = [](Terminal& t) { show_opening_pictures(t); };
  t.commands[scan::kEnd] = [mm](Terminal& t) {
    Media md = mm->media(t);
    redraw_picture(md);
  };
  t.commands[scan::kCtrlEnd] = [](Terminal& t) { clear_picture(t); };
  // ALT-Z, which help page 2 offers for trying graphic commands, opens the same design mode.
  for (uint8_t key : {scan::kAltG, scan::kAltZ}) {
    t.commands[key] = [mm](Terminal& t) {
      Media md = mm->media(t);
      graphics_design(md);
    };
  }
  install_voice(t, *mm);
  if (t.m.config().ansi_music) install_ansi_music(t, *mm);
  return *mm;
}

}  // namespace korvel
