/*
 * Runs a menu over the stored network entries and the two modem scripts it can start.
 * pursuit_connect dials, then takes kStages in order through run_stage, which sends and then waits
 * in wait_for_character; the first stage that uses up its tries hands over to pursuit_disconnect.
 * Either way the script ends in banner, which drops leftover input and clears the screen. Sending
 * goes through send_to_port, so a transmit time-out leaves a script by exception at the point it
 * had reached.
 */
#include "korvel/core/pc_pursuit.h"

#include <cctype>

#include "korvel/core/character_processor.h"
#include "korvel/core/numbers.h"
#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Both the drawing and the update test this number, so that the entry is masked when shown and
// when typed.
constexpr int kPasswordItem = 3;

const char* const kItemLabels[4] = {
    "1. PC Pursuit local indial number : ",
    "2. PC Pursuit user account number : ",
    "3. PC Pursuit user account passwd : ",
    "4. PC Pursuit calls Velmora modem : ",
};

// Numbers count from 1 as in the menu. Every value outside 1 to 3 gives the last entry, so callers
// check the range first. The reference serves for reading and for storing.
std::string& item(Settings& s, int n) {
  switch (n) {
    case 1:
      return s.pursuit_indial;
    case 2:
      return s.pursuit_account;
    case 3:
      return s.pursuit_password;
    default:
      return s.pursuit_target;
  }
}

void say(Terminal& t, std::string_view line) {
  t.m.text().print(std::string(line) + "\r\n");
}

void pause(Terminal& t, double seconds) {
  t.m.clock().sleep(seconds);
}

// Reads what has arrived meanwhile and drops it.
void discard_received(Terminal& t) {
  t.m.service();
  // A negative result means that no byte is waiting.
  while (take_received_byte(t) >= 0) {
  }
}

// Line input that echoes one "*" per character, so the password never shows.
std::string read_masked_line(Terminal& t, std::string_view prompt) {
  pc::TextScreen& screen = t.m.text();
  screen.write(prompt);
  screen.show_cursor(true);
  std::string line;
  for (;;) {
    pc::KeyPress k = t.m.keyboard().wait_key();
    if (k.ascii == 13) break;
    if (k.ascii == 8) {
      // With nothing typed there is no star to remove, and stepping back would eat into the
      // prompt.
      if (line.empty()) continue;
      line.pop_back();
      int row = screen.row(), col = screen.col();
      // After a star in the last column the cursor may stand in column 1 of the next row. On 80
      // columns, row 5 column 1 then steps back to row 4 column 80.
      if (col > 1) {
        --col;
      } else if (row > 1) {
        --row;
        col = screen.cols();
      }
      screen.locate(row, col);
      screen.write(" ");
      // Writing the blank moved the cursor on, so it is set back for the next star.
      screen.locate(row, col);
      continue;
    }
    // Control characters and extended keys (ascii 0) are ignored. A character past the length
    // limit gets no star either, so the stars match the line.
    if (k.ascii < 32 || line.size() >= kMaxSettingsLine) continue;
    line.push_back(char(k.ascii));
    screen.write("*");
  }
  screen.print("\r\n");
  return line;
}

void draw_pursuit_screen(Terminal& t) {
  pc::TextScreen& screen = t.m.text();
  // The script's messages need the text screen, and the terminal stays in text mode after the menu
  // is left.
  select_text_screen(t);
  screen.set_colour(15, 1);
  screen.clear();
  screen.locate(1, 22);
  say(t, "Connection to Velmora via PC Pursuit");
  say(t, "");
  say(t, "");
  for (int n = 1; n <= 4; ++n) {
    const std::string& value = item(t.settings, n);
    say(t, std::string(kItemLabels[n - 1]) + (n == kPasswordItem ? masked(value) : value));
    say(t, "");
  }
  say(t, "");
  say(t, "Options:");
  say(t, "");
  say(t, "   Do nothing - press ENTER");
  say(t, "   Connection - type C and press ENTER");
  say(t, "   Disconnect - type D and press ENTER");
  say(t, "   Update item - select the number to be updated and press ENTER");
  say(t, "");
}

// One stage of Connect: up to `tries` times the message, what the stage sends, and the
// wait for its character. False after the last time-out, with the failure written.
struct Stage {
  std::string_view message;
  int tries;
  // May be null for a stage that only waits.
  void (*send)(Terminal& t);
  char awaited;
  // Seconds for each try, not for the whole stage; it must not be 0, because wait_for_character
  // returns it to report a time-out and 0 to report success.
  int16_t limit;
  std::string_view failure;
};

bool run_stage(Terminal& t, const Stage& st) {
  for (int retry = 0; retry < st.tries; ++retry) {
    say(t, st.message);
    if (st.send) st.send(t);
    if (wait_for_character(t, st.awaited, st.limit) == 0) return true;
  }
  say(t, st.failure);
  return false;
}

// The four pauses make each try spend four seconds here before its wait begins.
void send_node_attention(Terminal& t) {
  pause(t, 1);
  send_to_port(t, "@");
  pause(t, 1);
  send_to_port(t, "D");
  pause(t, 1);
  send_to_port(t, "\r");
  pause(t, 1);
}

void send_return(Terminal& t) {
  send_to_port(t, "\r");
}

void send_remote_connect(Terminal& t) {
  send_to_port(
      t, "C D/CASAN/24," + t.settings.pursuit_account + "," + t.settings.pursuit_password + "\r");
}

// A Hayes modem answers this with OK, and the stage waits for the K.
void send_remote_reset(Terminal& t) {
  send_to_port(t, "ATZ\r");
}

void send_remote_dial(Terminal& t) {
  send_to_port(t, "ATDT" + t.settings.pursuit_target + "\r");
}

constexpr std::string_view kLocalNoResponse = "Unable to get local node to respond";
constexpr std::string_view kRemoteNoResponse = "Unable to get remote node to respond";

// The stages after the local connect, each after a pause of its own.
struct TimedStage {
  double pause_before;
  Stage stage;
};
// The order matters, as each stage talks to what the one before it reached. The first sends
// nothing, since pursuit_connect has already dialled: it only waits for the C, about 10 seconds in
// each of 3 tries.
const TimedStage kStages[] = {
    {0,
     {"Attempting to connect to local PC Pursuit node...", 3, nullptr, 'C', 10,
      "Unable to get local node to answer"}},
    {3,
     {"Attempting to get response from local PC Pursuit node...", 3, send_node_attention, '=', 5,
      kLocalNoResponse}},
    {1,
     {"Attempting to get command prompt from local node...", 3, send_return, '@', 5,
      kLocalNoResponse}},
    {1,
     {"Attempting to connect to node near Velmora (CASAN)...", 3, send_remote_connect, 'T', 10,
      kLocalNoResponse}},
    {1,
     {"Attempting to reset modem at remote node (CASAN)...", 3, send_remote_reset, 'K', 5,
      kRemoteNoResponse}},
    {1,
     {"Attempting to dial Velmora from modem at remote node (CASAN)...", 2, send_remote_dial, 'C',
      25, kRemoteNoResponse}},
};

void banner(Terminal& t, std::string_view text) {
  say(t, "");
  // 31 is colour 15 with 16 added, which makes the text blink.
  t.m.text().set_colour(31, 1);
  say(t, text);
  t.m.text().set_colour(15, 1);
  pause(t, 3);
  // Replies left over from the script would otherwise show up as terminal text once the main loop
  // polls again.
  discard_received(t);
  clear_screen(t);
}

}  // namespace

std::string masked(std::string_view secret) {
  return std::string(secret.size(), '*');
}

// Bytes before the match are used up, while those behind it stay for the next wait. The time is
// looked at only when no byte is waiting, so one that has already arrived is compared before a
// time-out is declared.
int16_t wait_for_character(Terminal& t, char c, int16_t limit) {
  pc::Clock& clock = t.m.clock();
  const double start = clock.timer();
  for (;;) {
    t.m.service();
    int b = take_received_byte(t);
    if (b >= 0) {
      // Received bytes are 0 to 255, while a plain char may be negative, hence the cast.
      if (b == uint8_t(c)) return 0;
      continue;
    }
    double elapsed = clock.timer() - start;
    // A start at 86399 and a reading of 2 give -86397, which becomes 3 seconds.
    if (elapsed < 0) elapsed += kSecondsPerDay;  // midnight passed during the wait
    if (elapsed > limit) return limit;
    // The wait ends no sooner than the rest of its time: an idle rest may last that long.
    t.m.due_at(clock.now() + (limit - elapsed));
    t.m.poll_idle();
  }
}

void pursuit_connect(Terminal& t) {
  say(t, "");
  say(t, "Dialing PC Pursuit local indial number...");
  pause(t, 1);
  send_to_port(t, "ATZ\r");
  pause(t, 3);
  // V1 asks the modem for result codes in words, so the first stage can find its C in CONNECT.
  send_to_port(t, "ATV1DT" + t.settings.pursuit_indial + "\r");
  pause(t, 5);
  for (const TimedStage& s : kStages) {
    if (s.pause_before > 0) pause(t, s.pause_before);
    if (!run_stage(t, s.stage)) {
      // The disconnection shows its own banner, so the return must skip the one that reports
      // success.
      pursuit_disconnect(t);
      return;
    }
  }
  banner(t, "         >>> Connection to Velmora via PC Pursuit Established <<<");
}

void pursuit_disconnect(Terminal& t) {
  say(t, "");
  say(t, "Disconnecting from PC Pursuit remote node (CASAN)...");
  const char* steps[] = {"\r", "@", "\r", "D", "\r"};
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0) pause(t, 1);
    send_to_port(t, steps[i]);
  }
  say(t, "Disconnecting from PC Pursuit local node...");
  // A Hayes modem takes +++ as its escape only with silence before and after it. Without these two
  // pauses the plus signs and the ATH could pass to the far end as data.
  pause(t, 2);
  send_to_port(t, "+++");
  pause(t, 2);
  send_to_port(t, "ATH\r");
  banner(t, "                >>> Disconnection Request Completed <<<");
}

// The outer loop redraws the screen after an update; the inner one only repeats the question when
// an answer fits no option.
void pc_pursuit_screen(Terminal& t) {
  pc::Keyboard& keys = t.m.keyboard();
  for (;;) {
    draw_pursuit_screen(t);
    int16_t n = 0;
    for (;;) {
      std::string answer = keys.input_line("Selection? ");
      if (answer.empty()) {
        clear_screen(t);
        return;
      }
      // toupper is undefined for negative values other than EOF, so the character is made unsigned
      // first.
      for (char& ch : answer) ch = char(std::toupper(uint8_t(ch)));
      if (answer == "C") {
        pursuit_connect(t);
        return;
      }
      if (answer == "D") {
        pursuit_disconnect(t);
        return;
      }
      n = to_int16(numeric_value(answer));
      if (n >= 1 && n <= 4) break;
    }
    say(t, "");
    std::string_view prompt = "New information (or ENTER to leave unchanged) : ";
    std::string answer = n == kPasswordItem ? read_masked_line(t, prompt)
                                            : keys.input_line(prompt, kMaxSettingsLine);
    // An empty answer keeps the entry, so an entry can't be emptied here. A change is written to
    // the setup file at once.
    if (!answer.empty()) {
      item(t.settings, n) = answer;
      write_settings(t);
    }
  }
}

}  // namespace korvel
