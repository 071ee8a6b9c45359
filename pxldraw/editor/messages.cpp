/*
 * Shows messages in the band below the tool bar and reads answers from the keyboard. Alerts wait
 * for a key, notes for two seconds, and ask_letter for one of the given letters. number_dialog
 * draws a box with two fields and runs entry_field for each; that passes the keys to EntryText,
 * and dialog_number turns the finished text into a value. While the program waits for a key, the
 * mouse is still polled. A closed dialog stays on the screen, so its caller redraws the picture.
 */
#include "pxldraw/editor/messages.h"

#include <cctype>
#include <charconv>

#include "platform/clock.h"
#include "platform/machine.h"
#include "pxldraw/editor/screen.h"

namespace pxldraw {

namespace {

constexpr int kAlertColour = 12;
constexpr int kWhite = 15;
constexpr int kMaxTyped = 8;
constexpr std::string_view kIgnored = " .*?<>|+\\/";

void message_text(Editor& e, std::string_view text, int colour) {
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  d.bar(0, 385, 639, 415, 0);
  d.set_text_style(pc::TextFont::kBitmap8, 1);
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  d.text(320, 400, text, colour);
}

void centred(pc::Draw& d, int y, std::string_view text) {
  d.set_text_style(pc::TextFont::kBitmap8, 1);
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  // Cut to 20 characters: at 8 points each they take 160, the width of the box from 250 to 410,
  // whose middle is 330.
  d.text(330, y, text.substr(0, 20), kWhite);
}

void tone_ms(Editor& e, int ms) {
  // The length is passed in timer ticks: 200 ms is 0.2 times kTickHz.
  e.m.sound().tone(440, ms / 1000.0 * pc::kTickHz);
}

// Waits for a key. The mouse is still looked at meanwhile, so that a button that goes up
// while a message waits is seen by the driver at once.
pc::KeyPress wait_key(Editor& e) {
  pc::Keyboard& kb = e.m.keyboard();
  for (;;) {
    // read_key can come back empty even with a key waiting; the loop then goes on polling.
    if (kb.key_waiting())
      if (std::optional<pc::KeyPress> k = kb.read_key()) return *k;
    e.mouse.position_and_buttons(e.mouse_state);
  }
}

}  // namespace

void show_alert(Editor& e, std::string_view text) {
  tone_ms(e, 200);
  message_text(e, text, kAlertColour);
  wait_key(e);
  clear_message_band(e);
  show_pointer(e);
}

void show_note(Editor& e, std::string_view text) {
  message_text(e, text, kWhite);
  // Nothing is polled during these two seconds, unlike in wait_key.
  e.m.clock().delay_ms(2000);
  clear_message_band(e);
}

char ask_letter(Editor& e, std::string_view text, std::string_view letters, bool beep) {
  if (beep) tone_ms(e, 200);
  message_text(e, text, kAlertColour);
  char answer = 0;
  while (!answer) {
    pc::KeyPress k = wait_key(e);
    // Keys without a character, such as the function keys, are no answer.
    if (k.ascii == 0) continue;
    // The typed letter is raised first, so callers give their letters as capitals; s then answers
    // S.
    char c = char(std::toupper(k.ascii));
    if (letters.find(c) != std::string_view::npos) answer = c;
  }
  clear_message_band(e);
  show_pointer(e);
  return answer;
}

// Takes one key and returns true when the entry is over, by Enter (13) or by ESC (27), which also
// sets aborted. Backspace (8) on an empty text does nothing.
bool EntryText::key(uint8_t ascii, const std::function<void()>& beep) {
  switch (ascii) {
    case 8:
      if (!typed.empty()) typed.pop_back();
      return false;
    case 13:
      return true;
    case 27:
      aborted = true;
      return true;
    default:
      break;
  }
  if (ascii == 0 || kIgnored.find(char(ascii)) != std::string_view::npos) return false;
  // Tested after the ignored characters, so those stay silent even in a full field; the ninth
  // accepted character beeps and is lost.
  if (typed.size() >= kMaxTyped) {
    if (beep) beep();
    return false;
  }
  typed += char(std::toupper(ascii));
  return false;
}

std::optional<std::string> entry_field(Editor& e, int field, const std::function<void()>& idle) {
  // The field is cleared from one row inside its frame: rows 231 to 249 within 230 to 250, or 271
  // to 289 within 270 to 290.
  const int top = field == 1 ? 231 : 271;
  const int text_y = field == 1 ? 240 : 280;
  pc::Draw& d = e.draw();
  EntryText t;
  auto paint = [&] {
    PointerHidden hidden(e);
    d.bar(261, top, 399, top + 18, 0);
    d.set_text_style(pc::TextFont::kBitmap8, 1);
    d.set_text_justify(pc::HJustify::kLeft, pc::VJustify::kCentre);
    d.text(270, text_y, t.typed + "_", kWhite);
    // Centred text is put back after each left-aligned print, so later output does not inherit
    // this setting.
    d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  };
  paint();
  pc::Keyboard& kb = e.m.keyboard();
  for (;;) {
    if (!kb.key_waiting()) {
      if (idle)
        idle();
      else
        e.mouse.position_and_buttons(e.mouse_state);
      continue;
    }
    std::optional<pc::KeyPress> k = kb.read_key();
    if (!k || k->ascii == 0) continue;  // an extended key is read whole and ignored
    bool done = t.key(k->ascii, [&] { tone_ms(e, 20); });
    if (done) {
      if (t.aborted) return std::nullopt;
      // Paints the text once more without the cursor, so a finished field looks different from the
      // active one.
      PointerHidden hidden(e);
      d.bar(261, top, 399, top + 18, 0);
      d.set_text_justify(pc::HJustify::kLeft, pc::VJustify::kCentre);
      d.text(270, text_y, t.typed, kWhite);
      d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
      return t.typed;
    }
    paint();
  }
}

std::optional<long> dialog_number(std::string_view text) {
  long v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be a number other than 0: "12A", "0" and an empty entry are refused, while
  // "-5" passes and is left to the caller's range check.
  if (ec != std::errc() || p != end || text.empty() || v == 0) return std::nullopt;
  return v;
}

std::optional<TwoNumbers> number_dialog(Editor& e, std::string_view title, std::string_view label1,
                                        std::string_view label2) {
  pc::Draw& d = e.draw();
  {
    PointerHidden hidden(e);
    d.bar(250, 180, 410, 320, 0);
    d.rectangle(250, 180, 410, 320, kWhite);
    d.rectangle(260, 230, 400, 250, kWhite);
    d.rectangle(260, 270, 400, 290, kWhite);
    // The fill starts in the top left corner and stops at white, so the frames must be drawn
    // before it to keep the fields black. The line under the title comes after it, or the fill
    // would end there.
    d.flood_fill(251, 181, 8, kWhite);
    d.line(250, 200, 410, 200, kWhite);
    centred(d, 190, title);
    centred(d, 220, label1);
    centred(d, 260, label2);
    centred(d, 310, "Press ESC to abort");
  }
  TwoNumbers n;
  for (int field = 1; field <= 2; ++field) {
    // A refused entry opens the same field again, empty; ESC in either field gives up both
    // numbers.
    for (;;) {
      std::optional<std::string> text = entry_field(e, field);
      if (!text) return std::nullopt;
      if (std::optional<long> v = dialog_number(*text)) {
        (field == 1 ? n.first : n.second) = *v;
        break;
      }
    }
  }
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  return n;
}

}  // namespace pxldraw
