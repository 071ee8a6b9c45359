#pragma once
// Dispatch key: every key the user presses. Plain characters go to the service (or to the
// local edit line), command keys run their command from `Terminal::commands`, other
// extended keys are translated into the text the service expects for them.
#include <cstdint>
#include <string>
#include <string_view>

#include "korvel/core/settings.h"

namespace korvel {

struct Terminal;

// What an extended key that is not a command stands for.
struct KeyTranslation {
  enum Kind { kSend, kClearScreen } kind = kSend;
  std::string text;  // sent one character at a time (may be empty)
};
KeyTranslation translate_extended_key(uint8_t scan, const Settings& settings);

// A macro with "|" as carriage return and "~" as escape, at most 256 characters.
std::string expand_macro(std::string_view macro);

// Dispatches `key_text`: one character, or NUL + scan code for an extended key.
void dispatch_key(Terminal& t, std::string_view key_text);

// Wait for key: waits for a key into `key_text`; an extended key is dispatched first.
void wait_for_key(Terminal& t);

// The command keys of the terminal core (edit line, macro editor, toggles, scroll-back,
// shell, quit, dialing directory); other modules add theirs to `Terminal::commands`.
void install_core_commands(Terminal& t);

}  // namespace korvel
