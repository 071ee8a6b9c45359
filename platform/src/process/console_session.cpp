/*
 * Runs a program on a pseudo-terminal and shows it on the machine's text screen, with libvterm in
 * between. run first paints the present screen into the emulator, then starts the child and loops.
 * pump_output feeds the child's output to libvterm, whose callbacks mark changed rows in dirty_,
 * and copy_screen carries those rows to the TextScreen. In the other direction, keys and the
 * emulator's answers gather in to_child_, which flush_input writes to the terminal as far as it
 * has room.
 */
#include "process/console_session.h"

#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/machine.h"
#include "process/term_cells.h"
#include "process/term_keys.h"

namespace pc::proc {
namespace {

constexpr int kCols = 80;
constexpr size_t kMaxReadPerTurn = 64 * 1024;  // then the machine gets its turn again
constexpr int kStartFailed = -2;

ConsoleSession* self(void* user) {
  // libvterm hands back the pointer registered in run, which is the session itself.
  return static_cast<ConsoleSession*>(user);
}

int on_damage(VTermRect r, void* user) {
  // The end row of a VTermRect is exclusive, as mark_damage expects.
  self(user)->mark_damage(r.start_row, r.end_row);
  return 1;
}

int on_termprop(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) self(user)->set_cursor_visible(val->boolean != 0);
  return 1;
}

int on_bell(void* user) {
  self(user)->bell();
  return 1;
}

void on_output(const char* s, size_t len, void* user) {
  self(user)->terminal_output(s, len);
}

// The entries are matched by position, so their order must follow the fields of
// VTermScreenCallbacks.
const VTermScreenCallbacks kCallbacks = {
    on_damage,    // damage
    nullptr,      // moverect: moved text is reported as damage
    nullptr,      // movecursor: read after each batch
    on_termprop,  // settermprop
    on_bell,      // bell
    nullptr,      // resize
    nullptr,      // sb_pushline: no scroll-back
    nullptr,      // sb_popline
};

}  // namespace

ConsoleSession::ConsoleSession(Machine& m, bool keyboard_input)
    : m_(m), keyboard_input_(keyboard_input) {}

ConsoleSession::~ConsoleSession() {
  // Still -1 when the child never started; then there is nothing to unwatch or close.
  if (master_ >= 0) {
    m_.unwatch_fd(master_);
    ::close(master_);  // hangs up the terminal; child_ then ends what is left
  }
  if (vt_) vterm_free(vt_);
}

void ConsoleSession::mark_damage(int start_row, int end_row) {
  // Both ends are clamped, so a range beyond the screen cannot index outside dirty_.
  int end = std::min(end_row, int(dirty_.size()));
  for (int r = std::max(0, start_row); r < end; ++r) dirty_[size_t(r)] = true;
}

void ConsoleSession::bell() {
  m_.sound().beep();
}

// Gives the emulator what is already on the screen, so that the program's output continues below
// it and scrolls it along.
void ConsoleSession::preload() {
  TextScreen& t = m_.text();
  bool graphics = m_.video().graphics();
  std::string s;
  for (int r = 1; r <= rows_; ++r) {
    // Each row is addressed by itself, so a full 80th column needs no line feed and cannot scroll
    // the picture.
    s += "\x1b[" + std::to_string(r) + ";1H";
    for (int c = 1; c <= kCols; ++c)
      s += term::paint_cell(t.char_at(r, c), graphics ? 0x07 : t.attr_at(r, c));
  }
  // Ends with default attributes and the cursor where the text screen has it; both sides count
  // from 1, so no offset is needed.
  s += "\x1b[0m\x1b[" + std::to_string(t.row()) + ";" + std::to_string(t.col()) + "H";
  vterm_input_write(vt_, s.data(), s.size());
  // Painting marks rows as damaged. Pending damage is delivered first and the flags cleared after
  // it, or the first batch would copy the old screen back.
  vterm_screen_flush_damage(screen_);
  dirty_.assign(size_t(rows_), false);
}

int ConsoleSession::run(ChildSpec spec) {
  TextScreen& t = m_.text();
  rows_ = t.rows();
  def_fg_ = t.foreground() & 15;
  def_bg_ = t.background() & 7;
  // Sized before the callbacks are set, because resetting the emulator already reports damage.
  dirty_.assign(size_t(rows_), false);
  vt_ = vterm_new(rows_, kCols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  preload();

  bool cursor_was_shown = m_.video().cursor_shown();
  int error = 0;
  if (!child_.start_in_pty(spec, rows_, kCols, keyboard_input_, master_, error))
    return kStartFailed;
  m_.watch_fd(master_);

  std::optional<int> status;
  for (;;) {
    m_.service();
    bool open = pump_output();
    if (keyboard_input_) read_keys();
    flush_input();
    // poll gives the status only once, so it is kept and not asked for again.
    if (!status) status = child_.poll();
    if (status) {
      pump_output();  // what it wrote just before it ended
      break;
    }
    if (!open)  // the terminal hung up but the program has not ended yet
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    else if (!output_seen_)
      m_.idle(0.01);  // wakes early when output arrives
  }
  // copy_screen may have changed the cursor's visibility to suit the program.
  m_.video().show_cursor(cursor_was_shown);
  return *status;
}

// Reads what is waiting on the non-blocking master and returns false once the terminal has hung
// up. EAGAIN only means that nothing more is there for now.
bool ConsoleSession::pump_output() {
  output_seen_ = false;
  char buf[4096];
  size_t total = 0;
  bool open = true;
  // Sixteen full reads of 4096 bytes reach the limit of 65536 and end the turn, so endless output
  // cannot starve the machine.
  while (total < kMaxReadPerTurn) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      vterm_input_write(vt_, buf, size_t(n));
      total += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    open = false;  // end of file, or EIO once no process holds the terminal
    break;
  }
  if (total > 0) {
    output_seen_ = true;
    // Once for the whole batch, so rows changed by several reads are copied a single time.
    copy_screen();
  }
  flush_input();  // answers the terminal gave to queries in the output
  return open;
}

void ConsoleSession::read_keys() {
  while (auto k = m_.keyboard().read_key()) term::send_key(vt_, term::translate_key(*k), to_child_);
}

void ConsoleSession::flush_input() {
  while (!to_child_.empty()) {
    ssize_t n = ::write(master_, to_child_.data(), to_child_.size());
    if (n > 0) {
      // A short write removes only the bytes that were taken; the others keep their order.
      to_child_.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Input for a terminal that is gone can never be delivered, so it is dropped.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) to_child_.clear();  // hung up
    break;  // full: the rest goes next turn
  }
}

void ConsoleSession::copy_screen() {
  TextScreen& t = m_.text();
  VTermScreenCell cell;
  for (int r = 0; r < rows_; ++r) {
    if (!dirty_[size_t(r)]) continue;
    dirty_[size_t(r)] = false;
    for (int c = 0; c < kCols; ++c) {
      if (!vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell)) continue;
      // libvterm counts rows and columns from 0, the text screen from 1: cell (0, 0) goes to (1,
      // 1).
      t.put(r + 1, c + 1, term::cell_char(cell), term::cell_attribute(cell, def_fg_, def_bg_));
    }
  }
  VTermPos pos;
  // No movecursor callback is registered, so the position is fetched here after each batch.
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  t.locate(pos.row + 1, pos.col + 1);
  t.show_cursor(cursor_visible_);
}

}  // namespace pc::proc
