#pragma once
// What every tool shares for talking to the user: alerts and notes on the message line,
// prompts that wait for one of a few letters, the entry field and the number dialog.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pxldraw/editor/editor.h"

namespace pxldraw {

// Beep (440 Hz, 200 ms), the text in light red on the message line, one key (consumed).
void show_alert(Editor& e, std::string_view text);
// The text in white on the message line for two seconds.
void show_note(Editor& e, std::string_view text);
// Beeps when `beep`, shows the text in light red and waits for one of `letters` (either case;
// ESC is char 27 in `letters`); other keys are ignored. Returns the letter in upper case.
char ask_letter(Editor& e, std::string_view text, std::string_view letters, bool beep = false);

// The entry field: 1 is the box (261,231)-(399,249), 2 the box (261,271)-(399,289). Returns
// the typed text (upper case, at most 8 characters, maybe empty) or nullopt for ESC.
// `idle` runs whenever no key waits (the file dialog watches the mouse there).
std::optional<std::string> entry_field(Editor& e, int field,
                                       const std::function<void()>& idle = {});

// Editing rules of the field, one key at a time: returns true when the key ended the field.
struct EntryText {
  std::string typed;
  bool aborted = false;
  // Handles a key word; `beep` is called for a character that does not fit.
  bool key(uint8_t ascii, const std::function<void()>& beep);
};

struct TwoNumbers {
  long first = 0, second = 0;
};
// A whole decimal number other than 0, or nullopt.
std::optional<long> dialog_number(std::string_view text);
// The number dialog: title, two labels, two fields that take whole numbers other than 0.
std::optional<TwoNumbers> number_dialog(Editor& e, std::string_view title, std::string_view label1,
                                        std::string_view label2);

}  // namespace pxldraw
