#include "platform/script.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "platform/backend.h"
#include "platform/machine.h"

namespace pc {
namespace {

// Scripted mouse events come as a real mouse's do: one report at a time, at most a hundred
// a second, so that no two of them land between the same two steps of the program.
constexpr double kReportInterval = 0.01;
// The longest a scripted press waits for the program to take the previous press's count.
constexpr double kPressHold = 1.0;

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::invalid_argument("script line " + std::to_string(line) + ": " + what);
}

// A cursor over one line: each reader skips leading blanks and removes what it took from rest, so
// calls must follow the order of the arguments.
struct Tokens {
  std::string_view rest;
  int line;

  void skip_space() {
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
      rest.remove_prefix(1);
  }
  bool done() {
    skip_space();
    return rest.empty();
  }
  std::string word() {
    skip_space();
    size_t n = 0;
    while (n < rest.size() && !std::isspace(static_cast<unsigned char>(rest[n]))) ++n;
    std::string w(rest.substr(0, n));
    rest.remove_prefix(n);
    return w;
  }
  std::string quoted() {
    skip_space();
    if (rest.empty() || rest.front() != '"') fail(line, "expected a string in double quotes");
    size_t i = 1;
    std::string raw;
    // A backslash is copied together with the character after it, so \" does not end the string;
    // unescape() decodes the pairs afterwards. The script text "a\"b" yields a"b.
    while (i < rest.size() && rest[i] != '"') {
      if (rest[i] == '\\' && i + 1 < rest.size()) raw.push_back(rest[i++]);
      raw.push_back(rest[i++]);
    }
    if (i >= rest.size()) fail(line, "unterminated string");
    rest.remove_prefix(i + 1);
    return unescape(raw);
  }
  double number() {
    std::string w = word();
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    if (w.empty() || *end != '\0' || v < 0) fail(line, "expected a number, got '" + w + "'");
    return v;
  }
  int integer() {
    std::string w = word();
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end != '\0') fail(line, "expected an integer, got '" + w + "'");
    return int(v);
  }
  int button() {
    std::string w = word();
    if (w == "left") return 0;
    if (w == "right") return 1;
    fail(line, "expected left or right, got '" + w + "'");
  }
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'r':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'e':
        out.push_back('\x1b');
        break;
      case 'a':
        out.push_back('\a');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case '0':
        out.push_back('\0');
        break;
      case 'x': {
        // Takes at most two hex digits: \x1b gives 1 * 16 + 11 = 27, and \x41B gives 41h, then a
        // plain B. Without any digit the result is a zero byte.
        int v = 0, n = 0;
        while (n < 2 && i + 1 < s.size() && hex_digit(s[i + 1]) >= 0)
          v = v * 16 + hex_digit(s[++i]), ++n;
        out.push_back(char(v));
        break;
      }
      default:
        out.push_back(c);
        break;  // \\ and \" and anything else stand for themselves
    }
  }
  return out;
}

std::vector<ScriptCommand> parse_script(const std::string& text) {
  std::vector<ScriptCommand> cmds;
  size_t pos = 0;
  int line_no = 0;
  // The <= also admits the empty line after a final newline, which is skipped below. After the
  // last line pos is size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Tokens t{line, line_no};
    if (t.done() || t.rest.front() == '#') continue;
    ScriptCommand c{};
    c.line = line_no;
    std::string w = t.word();
    if (w == "key") {
      c.kind = ScriptCommand::kKey;
      std::string name = t.word();
      auto k = key_from_name(name);
      if (!k) fail(line_no, "unknown key '" + name + "'");
      c.key = *k;
    } else if (w == "type") {
      c.kind = ScriptCommand::kType;
      c.text = t.quoted();
    } else if (w == "wait") {
      c.kind = ScriptCommand::kWait;
      c.seconds = t.number();
    } else if (w == "until") {
      c.kind = ScriptCommand::kUntil;
      c.text = t.quoted();
      c.seconds = t.done() ? 10.0 : t.number();
    } else if (w == "mouse") {
      c.kind = ScriptCommand::kMouse;
      c.x = t.integer();
      c.y = t.integer();
    } else if (w == "press" || w == "release") {
      c.kind = w == "press" ? ScriptCommand::kPress : ScriptCommand::kRelease;
      c.button = t.button();
    } else if (w == "click") {
      c.kind = ScriptCommand::kClick;
      c.button = t.button();
      c.x = t.integer();
      c.y = t.integer();
    } else if (w == "snap") {
      c.kind = ScriptCommand::kSnap;
      c.text = t.word();
      // The name becomes part of a path in snapshot(); refusing a slash or a leading dot keeps the
      // files directly in the capture directory.
      if (c.text.empty() || c.text.find('/') != std::string::npos || c.text[0] == '.')
        fail(line_no, "snap needs a plain name");
    } else if (w == "quit") {
      c.kind = ScriptCommand::kQuit;
    } else {
      fail(line_no, "unknown command '" + w + "'");
    }
    if (!t.done()) fail(line_no, "unexpected text after the command");
    cmds.push_back(std::move(c));
  }
  return cmds;
}

ScriptRunner::ScriptRunner(Machine& m, std::vector<ScriptCommand> commands)
    : m_(m), cmds_(std::move(commands)) {}

void ScriptRunner::saw_drawn_text(const std::string& s) {
  // The newline keeps a search text without one from matching across two separately drawn strings.
  drawn_ += s;
  drawn_ += '\n';
}

bool ScriptRunner::grid_contains(const std::string& needle) const {
  const Video& v = m_.video();
  std::string row(80, ' ');
  for (int r = 0; r < v.text_rows(); ++r) {
    if (!v.graphics()) {
      // Text mode: the characters straight from the row's cells (this runs whenever the
      // screen changed while an "until" waits).
      const uint8_t* cells = v.text_row(r);
      for (int c = 0; c < 80; ++c) row[size_t(c)] = char(cells[2 * c]);
    } else {
      for (int c = 0; c < 80; ++c) row[size_t(c)] = char(v.grid_char(r, c));
    }
    if (row.find(needle) != std::string::npos) return true;
  }
  return false;
}

void ScriptRunner::start_current() {
  started_ = m_.clock().now();
  // All ones stands for "grid not scanned yet", so the first check of an "until" scans it even if
  // the picture has not changed since.
  seen_generation_ = ~0ull;
}

// Several commands can finish in one call. It returns at an unmet wait or "until", after
// requesting an exit, or at an input command, which it leaves to the feed methods.
void ScriptRunner::tick() {
  if (pending_release_ >= 0) {
    // The release of a click follows its press at the machine's next step, whether or not
    // the program looks at the mouse again.
    m_.mouse().on_button(pending_release_, false);
    pending_release_ = -1;
  }
  while (!finished()) {
    ScriptCommand& c = cmds_[pos_];
    if (started_ < 0) start_current();
    switch (c.kind) {
      case ScriptCommand::kWait:
        if (m_.clock().now() - started_ < c.seconds) return;
        break;
      case ScriptCommand::kUntil: {
        bool found = drawn_.find(c.text) != std::string::npos;
        uint64_t gen = m_.video().generation();
        // Drawn text is searched at each tick, but the grid only when its generation differs from
        // the last one scanned, which spares reading an unchanged screen again.
        if (!found && gen != seen_generation_) {
          seen_generation_ = gen;
          found = grid_contains(c.text);
        }
        if (!found) {
          if (m_.clock().now() - started_ >= c.seconds) {
            m_.capture().snapshot("timeout");
            ++pos_;
            m_.request_exit(124);
          }
          return;
        }
        break;
      }
      case ScriptCommand::kSnap:
        m_.capture().snapshot(c.text);
        break;
      case ScriptCommand::kQuit:
        ++pos_;
        m_.request_exit(0);
        return;
      default:
        return;  // input: given when the program reads the keyboard or the mouse
    }
    ++pos_;
    // A negative start time makes the next command take its own. With the drawn text cleared, a
    // later "until" matches only strings drawn after this point, though it still finds whatever
    // stands in the text grid.
    started_ = -1;
    drawn_.clear();
  }
}

bool ScriptRunner::all_input_taken() const {
  Mouse& mouse = m_.mouse();
  return !m_.keyboard().has_buffered() && pending_release_ < 0 && !mouse.press_untaken(0) &&
         !mouse.press_untaken(1);
}

void ScriptRunner::end_when_headless() {
  // In a window the person at it takes over; headless nothing else can give input, so the
  // run ends as if the script had ended with quit.
  if (!m_.backend().interactive()) m_.request_exit(0);
}

void ScriptRunner::feed_keyboard() {
  tick();
  if (finished()) {
    // The program has taken every key and asks for another.
    if (all_input_taken()) end_when_headless();
    return;
  }
  ScriptCommand& c = cmds_[pos_];
  if (c.kind == ScriptCommand::kKey) {
    m_.keyboard().push(c.key);
  } else if (c.kind == ScriptCommand::kType) {
    if (type_pos_ < c.text.size()) m_.keyboard().push(key_for_char(uint8_t(c.text[type_pos_++])));
    if (type_pos_ < c.text.size()) return;
  } else {
    return;
  }
  ++pos_;
  type_pos_ = 0;
  started_ = -1;
  drawn_.clear();
}

void ScriptRunner::feed_mouse() {
  tick();
  if (finished()) {
    // The last press and release are taken, and the program has looked at the mouse once
    // more since: it has seen them.
    if (!all_input_taken()) return;
    if (mouse_looks_after_end_ < 2) ++mouse_looks_after_end_;
    if (mouse_looks_after_end_ == 2) end_when_headless();
    return;
  }
  ScriptCommand& c = cmds_[pos_];
  Mouse& mouse = m_.mouse();
  const double now = m_.clock().now();
  if (now - last_report_ < kReportInterval && now >= last_report_) return;
  switch (c.kind) {
    case ScriptCommand::kMouse:
      mouse.on_move(c.x, c.y);
      break;
    case ScriptCommand::kPress:
    case ScriptCommand::kClick:
      // A program that counts presses gets each scripted press in an answer of its own: the
      // next one waits until it has taken the previous one (or a real hand's pause passed).
      if (mouse.press_untaken(c.button) && now - started_ < kPressHold) return;
      if (c.kind == ScriptCommand::kClick) {
        mouse.on_move(c.x, c.y);
        pending_release_ = c.button;
      }
      mouse.on_button(c.button, true);
      break;
    case ScriptCommand::kRelease:
      mouse.on_button(c.button, false);
      break;
    default:
      return;
  }
  last_report_ = now;
  ++pos_;
  started_ = -1;
  drawn_.clear();
}

}  // namespace pc
