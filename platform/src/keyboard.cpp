/*
 * Queues key presses for the program and hands them out in order of arrival. A reader first lets
 * the machine do its pending work, then, if the queue is empty, asks a running script for keys,
 * and gives the processor a rest before looking once more.
 */
#include "platform/keyboard.h"

#include "platform/machine.h"
#include "platform/script.h"

namespace pc {

namespace {
constexpr size_t kBufferSize = 64;
}

Keyboard::Keyboard(Machine& m) : m_(m) {}

void Keyboard::push(KeyPress k) {
  // A press that finds the buffer full is dropped and not counted either.
  if (buffer_.size() >= kBufferSize) return;
  buffer_.push_back(k);
  ++presses_;
}

uint64_t Keyboard::presses() {
  m_.service();
  ask_for_input();
  return presses_;
}

bool Keyboard::ask_for_input() {
  if (!buffer_.empty()) return true;
  if (ScriptRunner* s = m_.script()) s->feed_keyboard();
  return !buffer_.empty();
}

bool Keyboard::key_waiting() {
  m_.service();
  if (ask_for_input()) return true;
  m_.poll_idle();
  return ask_for_input();
}

std::optional<KeyPress> Keyboard::read_key() {
  if (!key_waiting()) return std::nullopt;
  KeyPress k = buffer_.front();
  buffer_.pop_front();
  return k;
}

KeyPress Keyboard::wait_key() {
  for (;;) {
    if (auto k = read_key()) return *k;
  }
}

std::string Keyboard::inkey() {
  auto k = read_key();
  if (!k) return "";
  // A key without a character comes back as two: NUL, then the scan code, so Up gives NUL and 72.
  if (k->ascii == 0) return std::string(1, '\0') + char(k->scan);
  return std::string(1, char(k->ascii));
}

void Keyboard::flush() {
  buffer_.clear();
}

std::string Keyboard::input_line(std::string_view prompt, size_t max_len) {
  TextScreen& t = m_.text();
  t.write(prompt);
  t.show_cursor(true);
  std::string line;
  for (;;) {
    KeyPress k = wait_key();
    if (k.ascii == 13) break;
    if (k.ascii == 8) {
      if (line.empty()) continue;
      line.pop_back();
      // Input may have wrapped, so erasing from column 1 goes to the last column of the row above.
      // The blank moves the cursor on, hence the second locate.
      int row = t.row(), col = t.col();
      if (col > 1) {
        --col;
      } else if (row > 1) {
        --row;
        col = t.cols();
      }
      t.locate(row, col);
      t.write(" ");
      t.locate(row, col);
      continue;
    }
    if (k.ascii < 32 || line.size() >= max_len) continue;
    line.push_back(char(k.ascii));
    t.write(std::string_view(&line.back(), 1));
  }
  t.print("\r\n");
  return line;
}

}  // namespace pc
