/*
 * Routes each key to the port, the edit line, a command or a translated text. dispatch_key looks
 * in t.commands before it calls translate_extended_key, so a command installed for a code hides
 * the text that code would otherwise send. wait_for_key feeds extended keys into the same
 * dispatcher but keeps plain characters for its caller. Commands run to their end inside the
 * dispatch and may change the state that the steps after them read.
 */
#include "korvel/core/key_dispatch.h"

#include "korvel/core/dialing_directory.h"
#include "korvel/core/dos_shell.h"
#include "korvel/core/edit_line.h"
#include "korvel/core/key_codes.h"
#include "korvel/core/macro_editor.h"
#include "korvel/core/pc_pursuit.h"
#include "korvel/core/port_output.h"
#include "korvel/core/quit.h"
#include "korvel/core/screen.h"
#include "korvel/core/scroll_back_viewer.h"
#include "korvel/core/terminal.h"
#include "korvel/core/toggles.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr size_t kMaxMacroText = 256;

// The letters of the service's menus on Shift-F2 .. Shift-F10.
constexpr char kMenuLetters[] = "CEAGIPTVL";

// The extended keys that send one fixed control character: the cursor keys, Del and three
// CTRL keys. Ins sends nothing.
struct FixedKey {
  uint8_t scan;
  std::string_view text;
};
// Ins is listed with an empty text so that the search finds it; without the entry it would fall
// through to the BEL at the end of the translation.
constexpr FixedKey kFixedKeys[] = {
    {scan::kUp, "\x0b"},       {scan::kLeft, "\x08"},     {scan::kRight, "\x0c"},
    {scan::kDown, "\x0a"},     {scan::kIns, ""},          {scan::kDel, "\x7f"},
    {scan::kCtrlPgDn, "\x14"}, {scan::kCtrlHome, "\x1f"}, {scan::kCtrlPgUp, "\x12"},
};
}  // namespace

std::string expand_macro(std::string_view macro) {
  std::string out;
  // The cut comes before the substitution, and each character gives exactly one, so the result
  // never exceeds 256: "AT|" becomes A, T and a carriage return.
  for (char c : macro.substr(0, kMaxMacroText)) out.push_back(c == '|' ? '\r' : c == '~' ? 27 : c);
  return out;
}

KeyTranslation translate_extended_key(uint8_t code, const Settings& s) {
  KeyTranslation k;
  for (const FixedKey& f : kFixedKeys) {
    if (f.scan != code) continue;
    k.text = f.text;
    return k;
  }
  if (code == scan::kHome) {
    k.kind = KeyTranslation::kClearScreen;
  } else if (code == scan::kShiftF1) {
    k.text = "ATDT" + s.dial_number + "\r";
  } else if (code >= scan::kShiftF2 && code <= scan::kShiftF10) {
    // Shift-F2 (85) gives index 0, the letter C, and Shift-F10 (93) gives index 8, the letter L.
    k.text = kHotPrefix + kMenuLetters[code - scan::kShiftF2];
  } else if (code >= scan::kF1 && code <= scan::kF10) {
    // Macros are numbered from 1: F1 (59) takes macro 1 and F10 (68) macro 10.
    k.text = expand_macro(s.macros[size_t(code - scan::kF1 + 1)]);
  } else if (code == scan::kF11 || code == scan::kF12) {
    // F11 (133) takes macro 11 and F12 (134) macro 12.
    k.text = expand_macro(s.macros[size_t(code - scan::kF11 + 11)]);
  } else {
    k.text = "\x07";
  }
  return k;
}

void dispatch_key(Terminal& t, std::string_view key) {
  if (key.empty()) return;
  TerminalState& s = t.state;
  if (key.size() == 1) {
    if (s.edit_line_on == 0)
      send_to_port(t, key);
    else
      edit_line_key(t, uint8_t(key[0]));
  } else if (key.size() == 2 && key[0] == 0 && t.commands[uint8_t(key[1])]) {
    KeyCommand command = t.commands[uint8_t(key[1])];  // a copy: commands may change the table
    command(t);
  } else if (key.size() > 2) {
    send_paced(t, key);
  } else {
    KeyTranslation k = translate_extended_key(uint8_t(key[1]), t.settings);
    if (k.kind == KeyTranslation::kClearScreen)
      clear_screen(t);
    else
      send_paced(t, k.text);
  }
  // This runs after the key has taken effect, so it goes by the screen mode that a command may
  // just have changed.
  if (s.screen_mode == kGraphicsScreen && t.hooks.graphics_cursor_tick)
    t.hooks.graphics_cursor_tick(t, true);
}

void wait_for_key(Terminal& t) {
  pc::KeyPress k = t.m.keyboard().wait_key();
  TerminalState& s = t.state;
  if (k.ascii == 0) {
    s.key_text = std::string(1, '\0') + char(k.scan);
    // dispatch_key gets a view, so it needs a copy that stays put when a command reads keys into
    // key_text.
    std::string key = s.key_text;
    dispatch_key(t, key);
  } else {
    s.key_text = std::string(1, char(k.ascii));
  }
}

void install_core_commands(Terminal& t) {
  // Each assignment replaces whatever the table held for that code.
  auto& c = t.commands;
  c[scan::kAltD] = dos_shell;
  c[scan::kAltE] = edit_line_toggle;
  c[scan::kAltL] = dialing_directory;
  c[scan::kAltM] = macro_editor;
  c[scan::kAltO] = multimedia_toggle;
  c[scan::kAltP] = pc_pursuit_screen;
  c[scan::kPgUp] = scroll_back_page_back;
  c[scan::kPgDn] = scroll_back_page_forward;
  c[scan::kAltQ] = confirm_quit;
  c[scan::kAlt9] = blink_slower;
  c[scan::kAlt0] = blink_faster;
  c[scan::kAltEquals] = screen_size_toggle;
  c[scan::kAltMinus] = system_type_toggle;
}

}  // namespace korvel
