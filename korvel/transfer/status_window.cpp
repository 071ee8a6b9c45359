/*
 * Draws a pop-up box by putting character and attribute bytes straight into text video memory, and
 * removes it by writing back the cells it covered. The StatusWindow carries all state between
 * calls: the open flag that decides what a call to status_window means, the saved cells, and the
 * video segment and retrace port, which are looked up once and then reused. The cells are saved on
 * opening, before the frame is drawn.
 */
#include "korvel/transfer/status_window.h"

#include "korvel/transfer/transfer_module.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr int kTop = 10, kBottom = 15, kLeft = 20, kWidth = 40;
constexpr int kTextColumn = 22, kTextWidth = 35;
constexpr int kTitleRow = 11, kSubtitleRow = 12, kProgressRow = 14;
constexpr uint8_t kAttribute = 112;  // black on light grey
constexpr uint16_t kColourSegment = 0xB800, kMonoSegment = 0xB000;
constexpr uint16_t kRetracePort = 0x3DA;

uint16_t cell_offset(int row, int col) {
  // Each cell takes two bytes and a row of 80 takes 160, so the window's corner at row 10, column
  // 20 is at 9 * 160 + 19 * 2 = 1478.
  return uint16_t((row - 1) * 160 + (col - 1) * 2);
}

void find_segment(pc::Machine& m, StatusWindow& w) {
  if (w.video_segment != 0) return;
  // The BIOS data area keeps the CRT controller's port here; a low byte of B4h stands for 3B4h,
  // the monochrome adapter.
  w.video_segment = (m.bus().peek(0x40, 0x63) == 0xB4) ? kMonoSegment : kColourSegment;
}

// A colour adapter without an EGA BIOS (function 12h leaves BL as it was) needs the
// retrace wait against snow.
void find_retrace_port(pc::Machine& m, StatusWindow& w) {
  // Negative means not yet looked up and 0 means no wait is needed. The segment must be known
  // first, as a monochrome screen skips the BIOS call.
  if (w.retrace_port >= 0) return;
  w.retrace_port = 0;
  if (w.video_segment == kMonoSegment) return;
  pc::VideoRegs r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  m.graphics().int10(r);
  if ((r.bx & 0xFF) == 0x10) w.retrace_port = int16_t(kRetracePort);
}

void frame_row(std::string& s, char left, char fill, char right) {
  s.assign(1, left);
  s.append(kWidth - 2, fill);
  s.push_back(right);
}

void open_window(pc::Machine& m, StatusWindow& w) {
  find_segment(m, w);
  pc::Bus& bus = m.bus();
  size_t i = 0;
  // Saves 6 * 40 = 240 cells row by row; close_window has to walk them in the same order, since
  // only the running index ties a saved value to its place.
  for (int r = kTop; r <= kBottom; ++r)
    for (int c = kLeft; c < kLeft + kWidth; ++c) {
      uint16_t off = cell_offset(r, c);
      // Character in the high byte, attribute in the low byte.
      w.saved[i++] = uint16_t(bus.peek(w.video_segment, off) << 8 |
                              bus.peek(w.video_segment, uint16_t(off + 1)));
    }
  std::string row;
  frame_row(row, char(0xC9), char(0xCD), char(0xBB));
  direct_write(m, w, row, kTop, kLeft, kAttribute);
  frame_row(row, char(0xBA), ' ', char(0xBA));
  for (int r = kTop + 1; r < kBottom; ++r) direct_write(m, w, row, r, kLeft, kAttribute);
  frame_row(row, char(0xC8), char(0xCD), char(0xBC));
  direct_write(m, w, row, kBottom, kLeft, kAttribute);
  w.open_flag = kTrue;
}

void close_window(pc::Machine& m, StatusWindow& w) {
  pc::Bus& bus = m.bus();
  size_t i = 0;
  for (int r = kTop; r <= kBottom; ++r)
    for (int c = kLeft; c < kLeft + kWidth; ++c) {
      uint16_t off = cell_offset(r, c);
      bus.poke(w.video_segment, off, uint8_t(w.saved[i] >> 8));
      bus.poke(w.video_segment, uint16_t(off + 1), uint8_t(w.saved[i] & 0xFF));
      ++i;
    }
  w.open_flag = kFalse;
  m.video().touch();
}

void show_line(pc::Machine& m, StatusWindow& w, std::string_view text, int row) {
  direct_write(m, w, centred_line(text), row, kTextColumn, kAttribute);
}
}  // namespace

std::string centred_line(std::string_view text) {
  // Ten characters get 17 - 5 = 12 blanks in front, and the resize adds 13 behind. From 36
  // characters on the result is negative and is taken as 0 before it becomes a size.
  int blanks = 17 - int(text.size() / 2);
  std::string s(size_t(blanks > 0 ? blanks : 0), ' ');
  s += text;
  s.resize(kTextWidth, ' ');
  return s;
}

void direct_write(pc::Machine& m, StatusWindow& w, std::string_view text, int row, int col,
                  uint8_t attribute) {
  find_segment(m, w);
  find_retrace_port(m, w);
  pc::Bus& bus = m.bus();
  uint16_t off = cell_offset(row, col);
  for (char c : text) {
    if (w.retrace_port > 0) {
      uint16_t port = uint16_t(w.retrace_port);
      // Lets a retrace already under way end, then waits for the next one to begin, so that the
      // write starts at its beginning. Interrupts stay off from the second wait until both bytes
      // are written, so no handler can use up that time.
      while (bus.in(port)&1) {
      }
      bus.cli();
      while (!(bus.in(port)&1)) {
      }
    }
    bus.poke(w.video_segment, off, uint8_t(c));
    bus.poke(w.video_segment, uint16_t(off + 1), attribute);
    if (w.retrace_port > 0) bus.sti();
    off = uint16_t(off + 2);
  }
  m.video().touch();
}

void status_window(pc::Machine& m, StatusWindow& w, std::string_view text) {
  // An empty text closes only an open window; given to a closed one it would open a box without a
  // title, so a caller that wants to close checks open_flag first.
  if (w.open_flag == kFalse) {
    open_window(m, w);
    size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
      show_line(m, w, text, kTitleRow);
    } else {
      show_line(m, w, text.substr(0, bar), kTitleRow);
      show_line(m, w, text.substr(bar + 1), kSubtitleRow);
    }
  } else if (!text.empty()) {
    show_line(m, w, text, kProgressRow);
  } else {
    close_window(m, w);
  }
}

}  // namespace korvel
