/*
 * Shows the phonebook as a full-screen list and works it from one key loop. dialing_directory
 * loads the store, then draws, waits for a key and acts on it until Esc or Enter leaves. The
 * Directory struct holds what these steps share: the file, the indices of its entry lines, the
 * selection and a message. A change or a deletion is made on a copy of the file, which replaces
 * the shared one only once it has been saved. reload_entries must then run before the list is used
 * again, because the indices belong to the old file.
 */
#include "korvel/core/dialing_directory.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "korvel/core/key_codes.h"
#include "korvel/core/phonebook_store.h"
#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {
namespace {

using formats::PhoneEntry;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;

// Colours of the directory: the terminal's own screens' light grey on blue.
constexpr uint8_t kBody = 0x17;      // light grey on blue
constexpr uint8_t kTitle = 0x1F;     // white on blue
constexpr uint8_t kHeading = 0x1E;   // yellow on blue
constexpr uint8_t kSelected = 0x71;  // blue on light grey
constexpr uint8_t kMessage = 0x1E;

// Columns (1-based) and widths of the list.
struct Column {
  int col;
  size_t width;
};
// One blank column separates neighbours and the last one ends at the screen edge: 75 + 6 - 1 = 80.
// A moved or widened column must keep to both.
constexpr Column kName{3, 24}, kNumber{28, 16}, kHost{45, 22}, kTelnet{68, 6}, kSpeed{75, 6};

// At most 999999, so std::stoul in form cannot overflow, the result fits uint32_t, and the text
// fills the speed column exactly.
constexpr size_t kMaxSpeedDigits = 6;

// The result is exactly `width` bytes, cut or filled with blanks, so a short text also wipes what
// stood in its place before.
std::string fit(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The inverse of the split in form, which assumes port 23 when none is given; so 23 is left out
// here. A host with colons of its own needs brackets to keep the port apart, and then shows it
// even when it is 23: ::1 becomes [::1]:23.
std::string host_text(const PhoneEntry& e) {
  if (e.host.find(':') != std::string::npos) return "[" + e.host + "]:" + std::to_string(e.port);
  return e.port == 23 ? e.host : e.host + ":" + std::to_string(e.port);
}

struct Directory {
  Terminal& t;
  PhonebookStore store;
  std::vector<size_t> entries;  // lines of the file that are entries
  size_t selected = 0;
  size_t top = 0;  // first entry shown
  std::string message;

  pc::TextScreen& screen() { return t.m.text(); }
  int rows() { return screen().rows(); }
  int list_top() { return 4; }
  // On 25 rows this is 18: rows 4 to 21 hold the list, 22 the problem of a refused entry, 23 the
  // message and 24 the keys. Never below 1, so the scroll sum in draw has a page to work with.
  size_t list_rows() { return size_t(std::max(1, rows() - 7)); }
  int message_row() { return rows() - 2; }
  int keys_row() { return rows() - 1; }

  // `i` is a position in the list, not a line of the file. The reference points into store.file
  // and must not be used once that is replaced.
  const PhoneEntry& entry(size_t i) { return store.file.lines[entries[i]].entry; }

  void put_row(int row, std::string_view text, uint8_t attr) {
    std::string line = fit(text, 80);
    screen().put_run(row, 1, reinterpret_cast<const uint8_t*>(line.data()), line.size(), attr);
  }
  void put_at(int row, Column c, std::string_view text, uint8_t attr) {
    std::string s = fit(text, c.width);
    screen().put_run(row, c.col, reinterpret_cast<const uint8_t*>(s.data()), s.size(), attr);
  }

  void draw_entry(int row, size_t i) {
    const PhoneEntry& e = entry(i);
    const uint8_t attr = i == selected ? kSelected : kBody;
    // The whole row is painted first, so that the gaps between the columns carry the selection
    // colour too.
    put_row(row, "", attr);
    put_at(row, kName, e.name, attr);
    put_at(row, kNumber, e.number, attr);
    put_at(row, kHost, host_text(e), attr);
    put_at(row, kTelnet, e.telnet ? "yes" : "", attr);
    put_at(row, kSpeed, e.speed ? std::to_string(e.speed) : "", attr);
  }

  void draw() {
    screen().show_cursor(false);
    std::string title = " Dialing directory";
    std::string file = store.label + " ";
    // Three dots and the last 47 characters make 50. With the 18 of the title that leaves at least
    // 12 blanks, so the unsigned subtraction below cannot wrap.
    if (file.size() > 50) file = "..." + file.substr(file.size() - 47);
    put_row(1, title + std::string(80 - title.size() - file.size(), ' ') + file, kTitle);
    put_row(2, "", kBody);
    std::string heading(80, ' ');
    auto head = [&](Column c, std::string_view s) {
      // Replaces as many blanks as the heading has letters, which keeps the row at 80; columns
      // count from 1, the string from 0.
      heading.replace(size_t(c.col - 1), s.size(), s);
    };
    head(kName, "Name");
    head(kNumber, "Number");
    head(kHost, "Host:port");
    head(kTelnet, "Telnet");
    head(kSpeed, "Speed");
    put_row(3, heading, kHeading);
    if (selected < top) top = selected;
    // Scrolls just far enough: with 18 list rows, top 0 and selected 18, top becomes 1 and the
    // selection is on the last list row.
    if (selected >= top + list_rows()) top = selected - list_rows() + 1;
    for (size_t r = 0; r < list_rows(); ++r) {
      const int row = list_top() + int(r);
      if (top + r < entries.size())
        draw_entry(row, top + r);
      else
        put_row(row, entries.empty() && r == 0 ? "  The list is empty: A adds an entry." : "",
                kBody);
    }
    // Blanks everything below the list, including a problem left by edit_entry, so it has to come
    // before the message and key rows are written.
    for (int row = list_top() + int(list_rows()); row <= rows(); ++row) put_row(row, "", kBody);
    put_row(message_row(), message.empty() ? "" : "  " + message, kMessage);
    put_row(keys_row(), "  Enter dial   A add   C change   D delete   Esc back to the terminal",
            kBody);
  }

  void reload_entries() {
    entries = store.file.entry_lines();
    // After the last entry is deleted the selection moves to the new last one; in an empty list it
    // is 0, which then names no entry.
    if (selected >= entries.size()) selected = entries.empty() ? 0 : entries.size() - 1;
  }

  // A line typed on the message row after `prompt`, starting from `text`; characters that
  // `allowed` refuses and those past `max` are not taken. nullopt for Esc.
  template <class Allowed>
  std::optional<std::string> edit(std::string_view prompt, std::string text, size_t max,
                                  Allowed allowed) {
    const int row = message_row();
    const std::string lead = "  " + std::string(prompt);
    for (;;) {
      put_row(row, lead + text, kTitle);
      // Typing stops when prompt and text fill 79 columns, which leaves column 80 for the cursor.
      // The cap here covers a starting text that is already longer.
      screen().locate(row, int(std::min<size_t>(lead.size() + text.size() + 1, 80)));
      screen().show_cursor(true);
      pc::KeyPress k = t.m.keyboard().wait_key();
      if (k.ascii == kEsc) return std::nullopt;
      if (k.ascii == '\r') return text;
      if (k.ascii == kBackspace) {
        if (!text.empty()) text.pop_back();
      } else if (k.ascii != 0 && allowed(k.ascii) && text.size() < max &&
                 lead.size() + text.size() < 79) {
        text.push_back(char(k.ascii));
      }
    }
  }

  // Y or N (Enter keeps `now`); nullopt for Esc.
  std::optional<bool> yes_no(std::string_view prompt, std::optional<bool> now) {
    put_row(message_row(), "  " + std::string(prompt), kTitle);
    screen().show_cursor(false);
    for (;;) {
      pc::KeyPress k = t.m.keyboard().wait_key();
      if (k.ascii == kEsc) return std::nullopt;
      const char c = char(std::toupper(k.ascii));
      if (c == 'Y') return true;
      if (c == 'N') return false;
      // Enter counts only when there is a value to keep. delete_entry passes nullopt, so a
      // deletion takes an explicit Y.
      if (k.ascii == '\r' && now) return now;
    }
  }

  // The fields of an entry, one after another; nullopt when Esc left the form.
  std::optional<PhoneEntry> form(PhoneEntry e, std::string& host) {
    auto name = edit("Name: ", e.name, formats::kMaxPhoneName,
                     [](uint8_t c) { return formats::phone_name_char(c); });
    if (!name) return std::nullopt;
    auto number = edit("Number: ", e.number, formats::kMaxPhoneNumber,
                       [](uint8_t c) { return c != '\t' && formats::phone_number_char(char(c)); });
    if (!number) return std::nullopt;
    auto host_port = edit("Host:port: ", host, formats::kMaxPhoneHost, [](uint8_t c) {
      return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' ||
             c == ']';
    });
    if (!host_port) return std::nullopt;
    // Handed back as typed, even if it cannot be split below, so that edit_entry offers the same
    // text again when the entry is refused.
    host = *host_port;
    auto telnet = yes_no(std::string("Telnet (Y/N)? ") + (e.telnet ? "[Y] " : "[N] "), e.telnet);
    if (!telnet) return std::nullopt;
    auto speed = edit(
        "Speed in bit/s (empty: as fast as the line): ", e.speed ? std::to_string(e.speed) : "",
        kMaxSpeedDigits, [](uint8_t c) { return c >= '0' && c <= '9'; });
    if (!speed) return std::nullopt;
    auto trimmed = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      while (!s.empty() && s.front() == ' ') s.erase(0, 1);
      return s;
    };
    e.name = trimmed(*name);
    e.number = trimmed(*number);
    // Taken from the trimmed number on every pass, because edit_entry looks for duplicates by
    // these digits and not by the text.
    e.digits = formats::dial_digits(e.number);
    e.telnet = *telnet;
    // std::stoul throws on an empty text, so that case is taken first. It gives 0, which the list
    // shows as a blank.
    e.speed = speed->empty() ? 0 : uint32_t(std::stoul(*speed));
    e.host.clear();
    if (!formats::split_host_port(host, 23, e.host, e.port)) e.host.clear();
    return e;
  }

  // Add (`line` npos) or change an entry, asking again until it can be saved.
  void edit_entry(size_t line) {
    // `e` and `host` live outside the loop: a refused entry comes back into the form with what was
    // typed, not with what the file holds.
    PhoneEntry e = line == SIZE_MAX ? PhoneEntry{} : store.file.lines[line].entry;
    std::string host = line == SIZE_MAX ? "" : host_text(e);
    for (;;) {
      auto typed = form(e, host);
      if (!typed) {
        message.clear();
        return;
      }
      e = *typed;
      std::string problem = formats::check_phone_entry(e);
      if (problem.empty() && store.file.find_digits(e.digits, line) != SIZE_MAX)
        problem = e.number + " is in the list already";
      if (problem.empty()) {
        // Saving works on a copy, so a failed save leaves store.file and the indices in `entries`
        // as they were.
        formats::PhonebookFile next = store.file;
        if (line == SIZE_MAX)
          next.add(e);
        else
          next.change(line, e);
        problem = save_phonebook(t.m, next);
        if (problem.empty()) {
          store.file = std::move(next);
          store.new_list = false;
          reload_entries();
          const size_t saved = line == SIZE_MAX ? store.file.lines.size() - 1 : line;
          selected = size_t(std::find(entries.begin(), entries.end(), saved) - entries.begin());
          message = "Saved in " + store.label;
          return;
        }
      }
      message = problem;
      // One row above the message row, because the form's next prompt overwrites that one at once.
      put_row(message_row() - 1, "  " + problem, kMessage);
    }
  }

  void delete_entry() {
    if (entries.empty()) return;
    const PhoneEntry& e = entry(selected);
    auto sure = yes_no(
        "Delete " + (e.name.empty() ? e.number : e.name + " (" + e.number + ")") + "? (Y/N) ",
        std::nullopt);
    if (!sure || !*sure) {
      message.clear();
      return;
    }
    formats::PhonebookFile next = store.file;
    next.remove(entries[selected]);
    // save_phonebook returns the problem as text, empty on success. On failure that text stays as
    // the message and the entry stays in the list.
    message = save_phonebook(t.m, next);
    if (!message.empty()) return;
    store.file = std::move(next);
    reload_entries();
    message = "Deleted; saved in " + store.label;
  }
};

}  // namespace

void dialing_directory(Terminal& t) {
  select_text_screen(t);
  click(t);
  Directory d{t, load_phonebook(t.m), {}, 0, 0, {}};
  if (!d.store.problem.empty()) {
    status_message(t, 4, 3, ">>> " + d.store.problem + " <<<");
    t.m.clock().sleep(3);
    redraw_screen(t);
    return;
  }
  d.reload_entries();
  if (d.store.new_list)
    d.message = "A new list: the service's numbers; a change saves it as " + d.store.label;
  else if (size_t bad = d.store.file.bad_lines())
    d.message = std::to_string(bad) + (bad == 1 ? " line" : " lines") +
                " of the file not understood, kept as they are";
  for (;;) {
    d.draw();
    pc::KeyPress k = t.m.keyboard().wait_key();
    const size_t n = d.entries.size();
    const size_t page = d.list_rows();
    if (k.ascii == kEsc) break;
    if (k.ascii == '\r') {
      if (n == 0) continue;
      const std::string number = d.entry(d.selected).number;
      redraw_screen(t);
      // Sends the number as written in the entry, not its bare digits.
      send_paced(t, "ATDT" + number + "\r");
      return;
    }
    const char c = char(std::toupper(k.ascii));
    // Keys without a character, such as the arrows, leave the message standing.
    if (k.ascii != 0) d.message.clear();
    // The scan code counts only when there is no character: on a PC keyboard the keypad digits
    // share their scan codes with Ins, Del and the arrows.
    if (c == 'A' || (k.ascii == 0 && k.scan == scan::kIns)) {
      d.edit_entry(SIZE_MAX);
    } else if ((c == 'C' || c == 'E') && n > 0) {
      d.edit_entry(d.entries[d.selected]);
    } else if (c == 'D' || (k.ascii == 0 && k.scan == scan::kDel)) {
      d.delete_entry();
    } else if (k.ascii == 0 && n > 0) {
      switch (k.scan) {
        case scan::kUp:
          d.selected = d.selected > 0 ? d.selected - 1 : 0;
          break;
        case scan::kDown:
          d.selected = std::min(n - 1, d.selected + 1);
          break;
        case scan::kPgUp:
          // Compared before subtracting, as size_t would wrap below 0: with a page of 18, entry 5
          // goes to 0 and entry 20 to 2.
          d.selected = d.selected > page ? d.selected - page : 0;
          break;
        case scan::kPgDn:
          d.selected = std::min(n - 1, d.selected + page);
          break;
        case scan::kHome:
          d.selected = 0;
          break;
        case scan::kEnd:
          d.selected = n - 1;
          break;
        default:
          break;
      }
    }
  }
  redraw_screen(t);
}

}  // namespace korvel
