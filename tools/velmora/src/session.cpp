/*
 * Runs one caller's connection as a state machine. receive() passes incoming bytes to an upload in
 * progress or to the decoder, and handle() turns the decoded events into menu jumps, single-key
 * choices or edited lines, with state_ deciding which. Replies go through emit() into out_, which
 * take_output() and take_chunks() drain. Talk from other members comes in through hear() and
 * interject(), which keep it apart from a half-typed line. Once state_ is closed, input is ignored
 * and emit() drops what it is given, so parting words must be written first.
 */
#include "tools/velmora/src/session.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "tools/velmora/src/ansi.h"
#include "tools/velmora/src/pxl.h"
#include "tools/velmora/src/text_fit.h"

namespace velmora {
namespace {

using ansi::colour;

// Also the limit for conference messages and letters, not just for talk.
constexpr std::size_t kTalkLength = 200;
// Members named in the list a member entering a talk line sees (/who names them all).
constexpr std::size_t kHereNamed = 40;
constexpr char kTurnSignal = 26;
// Text rows below the pictures, which keep to the top 17 rows of the screen.
constexpr int kLastRow = 24;

// Strips spaces only, not tabs. A string of nothing but spaces becomes empty, which the callers
// treat as nothing entered.
std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

std::string title_bar(std::string_view title, std::string_view right = {}) {
  std::string bar = " " + std::string(title);
  if (!right.empty()) {
    // The bar is 79 columns wide. " Conferences" (12) with "Shift-F2" (8) gets 58 spaces between
    // them, and the closing space makes 79. When the two are too long together, one space
    // separates them and the resize below cuts the end off.
    std::size_t pad = bar.size() + right.size() < 78 ? 78 - bar.size() - right.size() : 1;
    bar += std::string(pad, ' ') + std::string(right) + " ";
  }
  bar.resize(79, ' ');
  return colour(7, true, 4) + bar + colour(7, false) + "\r\n";
}

std::string item(char key, std::string_view text) {
  return "  " + colour(3, true) + std::string(1, key) + colour(7, false) + "  " +
         std::string(text) + "\r\n";
}

std::string prompt(std::string_view text) {
  return colour(2, true) + std::string(text) + colour(7, true);
}

// The number of screen rows a block of CR LF-ended lines takes.
int rows_of(std::string_view text) {
  // Text after the last line end is not counted, so a prompt left open on its row needs a row of
  // its own in the caller's sum.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The names, the first `limit` of them when there are more, with how many others there are.
std::string names_list(const std::vector<std::string>& names, std::size_t limit = SIZE_MAX) {
  std::string s;
  const std::size_t shown = std::min(names.size(), limit);
  for (std::size_t i = 0; i < shown; ++i) s += (i ? ", " : "") + names[i];
  // With 43 names and a limit of 40, the list ends in " and 3 others". The default limit is larger
  // than any list, so nothing is cut.
  if (shown < names.size()) s += " and " + std::to_string(names.size() - shown) + " others";
  return s;
}

// Where typing goes on after text written above the line being typed.
const std::string& typing_colour() {
  static const std::string colour_of_typing = colour(7, true);
  return colour_of_typing;
}

// Fills up to the width but leaves longer text whole, so a long name pushes its row's later
// columns to the right instead of losing letters.
std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

}  // namespace

// The sign-in hooks capture this, so the session must stay at one address for as long as sign_in_
// may call them.
Session::Session(SessionEnv env, std::uint64_t id)
    : env_(env),
      id_(id),
      sign_in_(env.world, env.members, env.log, id,
               SignIn::Hooks{[this](std::string_view text) { sign_in_emit(text); },
                             [this](const std::string& name, bool new_member) {
                               on_signed_in(name, new_member);
                             },
                             [this] { log_off(); }}) {}

// log_off() and disconnected() clear signed_in_ after signing out, so the world is told here only
// when neither of them has run.
Session::~Session() {
  if (signed_in_) env_.world.sign_out(*this);
}

void Session::emit(std::string_view bytes) {
  if (bytes.empty() || state_ == State::closed) return;
  // Read before the append, because the wakeup is meant for the step from empty to filled. Output
  // added while earlier bytes still wait does not call it again; whoever drains the queue gets
  // both together.
  const bool was_empty = out_.empty();
  out_.append(bytes);
  if (was_empty && wakeup_) wakeup_();
}

void Session::emit(const Chunk& shared) {
  if (!shared || shared.empty() || state_ == State::closed) return;
  const bool was_empty = out_.empty();
  out_.append(shared);
  if (was_empty && wakeup_) wakeup_();
}

// Runs just before output is taken, so the signal closes a whole batch instead of every emit(). It
// is added only in a talk line, during a download and with turn signals on. Looking at the last
// byte prevents two signals in a row.
void Session::end_burst() {
  if (!out_.empty() && state_ == State::talk_line && turn_signals_ && downloading_ &&
      out_.back() != kTurnSignal)
    out_.append(std::string_view(&kTurnSignal, 1));
}

std::string Session::take_output() {
  end_burst();
  return out_.take_text();
}

std::size_t Session::take_chunks(std::vector<Chunk>& into) {
  end_burst();
  return out_.take(into);
}

void Session::start() {
  state_ = State::ask_name;
  // The welcome page already ends with the name prompt, so the sign-in dialogue is asked only for
  // the length limit and writes nothing itself at this point.
  editor_.set_max_length(sign_in_.max_length());
  emit(welcome_screen());
}

// What the sign-in dialogue writes; the line editor then takes what its
// new step asks for.
void Session::sign_in_emit(std::string_view text) {
  emit(text);
  // Text from the dialogue may come when the session has moved on. The editor is reset only while
  // a name or password is still being asked for, so a line being typed in another state is not
  // wiped.
  if (state_ != State::ask_name) return;
  editor_.clear();
  editor_.set_max_length(sign_in_.max_length());
  editor_.set_masked(sign_in_.masked());
  editor_.set_start_column(visible_width(sign_in_.prompt()));
}

void Session::receive(std::string_view bytes) {
  // Decoded a byte at a time, so that the bytes behind an upload marker or of an
  // Xmodem upload go to that upload and never to the decoder.
  while (!bytes.empty() && state_ != State::closed) {
    if (marker_upload_) {
      // feed() reports how many bytes it took. What is left stays in bytes and goes round the loop
      // again, so typing that follows the upload in the same packet is not lost.
      bytes.remove_prefix(marker_upload_->feed(bytes, env_.world.now()));
      if (!marker_upload_->active()) finish_marker_upload();
      continue;
    }
    if (xmodem_upload_.active()) {
      bytes.remove_prefix(xmodem_upload_bytes(bytes));
      continue;
    }
    events_.clear();
    decoder_.feed(bytes.substr(0, 1), events_);
    // The byte is removed before its events are handled. If an event starts an upload, the next
    // turn of the loop hands over exactly the bytes behind it.
    bytes.remove_prefix(1);
    for (const auto& e : events_) {
      // An event may log the member off; events decoded after it are then dropped.
      if (state_ == State::closed) break;
      handle(e);
    }
  }
}

void Session::hear_clip(const Clip& clip) {
  if (state_ != State::talk_line) return;
  // The terminal takes exactly the clip's bytes after the command's "*".
  if (!clip.framed) {
    // Built for the first listener and kept in the clip, so the others get the same chunk. A clip
    // of 1200 bytes starts with ASCII 31 and "BR 1200*". The literal is split after "\x1f" because
    // B is a hex digit and would be read as part of the escape.
    clip.framed = make_chunk(
        "\x1f"
        "BR " +
        std::to_string(clip.bytes.size()) + "*" + std::string(clip.bytes));
  }
  emit(clip.framed);
  graphics_shown_ = true;  // the command brings up the graphics screen
}

// Tells whether typing is gathered into a line by the editor or taken as single keys by
// handle_key(). A new state that reads a line has to be listed here and given a case in
// handle_line(), otherwise its typing goes to the wrong one.
bool Session::line_state() const {
  switch (state_) {
    case State::ask_name:
    case State::board_write:
    case State::mail_to:
    case State::mail_text:
    case State::guessing:
    case State::talk_line:
    case State::upload_name:
      return true;
    default:
      return false;
  }
}

void Session::handle(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::menu_command:
      menu_command(static_cast<char>(e.byte));
      return;
    case InputEvent::Kind::frame:
      handle_frame(e.frame);
      return;
    case InputEvent::Kind::typed:
      break;
  }
  if (!line_state()) {
    handle_key(e.byte);
    return;
  }
  // Keys typed during this wait are thrown away, not stored, so they cannot end up in the answer
  // to the next prompt.
  if (state_ == State::ask_name && sign_in_.waiting()) return;  // a password is being checked
  std::string echo;
  const bool done = editor_.feed(e.byte, echo);
  // The echo goes out before the line is acted on, so the reply follows what the member typed.
  emit(echo);
  if (done) handle_line(editor_.take_line());
}

void Session::menu_command(char letter) {
  // Tested before the table lookup, which has no entry for L, and before the sign-in test, so a
  // caller can hang up from the name prompt.
  if (letter == 'L') {
    log_off();
    return;
  }
  const AreaInfo* info = area_by_letter(letter);
  if (!info) return;  // not one of the service's menus
  if (!signed_in_) {
    // After the refusal the prompt and the part already typed are written again. The editor still
    // holds that part, so the caller can carry on where the interruption came.
    emit("\r\n" + colour(1, true) + "   Please sign in first." + colour(7, false) + "\r\n" +
         sign_in_.prompt() + editor_.shown());
    return;
  }
  enter(info->area);
}

void Session::enter(Area a) {
  // Menu keys work from every open state, so the member may be in the middle of a talk line.
  // Leaving the room and clearing the editor here keeps the old room and a half-typed line from
  // following into the new area.
  env_.world.leave(*this);
  editor_.clear();
  env_.log.log(id_, "entered " + std::string(area_info(a).title));
  show_area(a, true);
}

void Session::leave_graphics() {
  // X is sent only if a picture or clip has brought the graphics screen up. The flag is cleared
  // with it, so repeated calls send nothing.
  if (graphics_shown_) emit(pxl::frame("X"));
  graphics_shown_ = false;
}

bool Session::send_picture(std::string_view name, int text_row) {
  const Picture* p = env_.gallery.find(name);
  // Returns before anything is written, so a false result leaves the screen as it was and the
  // caller can fall back to text.
  if (!p || !pictures_) return false;
  leave_graphics();  // so the picture starts on a cleared screen
  emit(render_picture(*p, music_));
  // Callers work out the row by subtracting the rows they need, which can go below 1 for a long
  // menu; the lower bound keeps it on the screen.
  emit(pxl::frame("D15 " + std::to_string(std::max(1, text_row)) + " 1"));
  graphics_shown_ = true;
  return true;
}

void Session::begin_line(std::size_t max_length, std::string_view text) {
  editor_.clear();
  editor_.set_max_length(max_length);
  // Depends on state_, so callers must switch to the new state before calling begin_line();
  // otherwise picture commands are allowed or barred by the rules of the old one.
  editor_.allow_pictures(state_ == State::talk_line);
  editor_.set_start_column(text.size());
  emit(prompt(text));
}

// The newest of `letters` that fit in `rows` screen rows, oldest first, each
// as " <lead>Name: text" lines; `left_out` counts the others.
std::string Session::letter_lines(const std::vector<Letter>& letters, std::string_view lead,
                                  int rows, std::size_t& left_out) {
  std::vector<std::string> shown;
  std::size_t i = letters.size();
  while (i > 0) {
    const Letter& l = letters[i - 1];
    const std::string head = " " + std::string(lead) + l.from + ": ";
    // The width handed on is that of the visible lead, without the colour codes, which take no
    // columns on the screen.
    std::string lines = fit_lines(colour(6, true) + head + colour(7, false), head.size(), l.text);
    // Counts down from the newest and stops at the first letter that does not fit, even if an
    // older one is shorter. With 7 rows and letters of 3, 2 and 4 rows, oldest first, the 4 and
    // the 2 leave 1 row, the 3 does not fit, and left_out is 1.
    rows -= rows_of(lines);
    if (rows < 0) break;
    shown.push_back(std::move(lines));
    --i;
  }
  left_out = i;
  std::string out;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) out += *it;
  return out;
}

// Writes an area's menu: under its picture when there is one (and the member
// wants pictures), else on a cleared text screen below a title bar.
void Session::show_area(Area a, bool with_picture) {
  const AreaInfo& info = area_info(a);
  std::string body;
  std::string ask = "Choose: ";
  // Each case sets state_ and collects text without sending it, because the menu's height must be
  // known before a picture can be placed. The digits shown here are turned back into indexes by
  // handle_key(), so both must go through a list in the same order.
  switch (a) {
    case Area::conferences: {
      state_ = State::conferences;
      auto& boards = env_.world.boards();
      for (std::size_t i = 0; i < boards.size(); ++i) {
        body += item(
            static_cast<char>('1' + i),
            pad(boards[i].name, 24) + "(" + std::to_string(boards[i].posts.size()) + " messages)");
      }
      body += item('M', "Main menu");
      ask = "Choose a conference: ";
      break;
    }
    case Area::email: {
      state_ = State::email;
      std::size_t n = env_.world.mail_waiting(name_);
      body +=
          "  You have " + std::to_string(n) + (n == 1 ? " letter" : " letters") + " waiting.\r\n";
      body += item('R', "Read your mail");
      body += item('S', "Send a letter");
      body += item('M', "Main menu");
      break;
    }
    case Area::warehall:
      state_ = State::warehall;
      body += "  The shop of files and pictures.\r\n";
      body += item('F', "Files on the shelves");
      body += item('P', "Picture gallery");
      body += item('U', "Upload a file (Xmodem, ALT-U)");
      body += item('M', "Main menu");
      break;
    case Area::games:
      state_ = State::games;
      body += item('1', "Harbour Lights - guess the number");
      body += item('M', "Main menu");
      break;
    case Area::mentorva:
      state_ = State::mentorva;
      body += "  Help from the mentors of Velmora.\r\n";
      for (std::size_t i = 0; i < help_topics().size(); ++i) {
        body += item(static_cast<char>('1' + i), help_topics()[i].title);
      }
      body += item('M', "Main menu");
      break;
    case Area::personal:
      state_ = State::personal;
      body += "  Member " + name_ + ". What Velmora sends you:\r\n";
      body += item('1', std::string("Pictures      ") + (pictures_ ? "ON" : "OFF"));
      body += item('2', std::string("Music         ") + (music_ ? "ON" : "OFF"));
      body += item('3', std::string("Turn signals  ") + (turn_signals_ ? "ON" : "OFF"));
      body += item('M', "Main menu");
      ask = "Choose a number to change it: ";
      break;
    case Area::talk_lines: {
      state_ = State::talk_menu;
      for (std::size_t i = 0; i < env_.world.room_count(); ++i) {
        body += item(static_cast<char>('1' + i), pad(env_.world.room_name(i), 20) + "(" +
                                                     std::to_string(env_.world.room_headcount(i)) +
                                                     " here)");
      }
      body += item('M', "Main menu");
      ask = "Choose a talk line: ";
      break;
    }
    case Area::virtual_networks:
      state_ = State::networks;
      for (std::size_t i = 0; i < networks().size(); ++i) {
        body += item(static_cast<char>('1' + i), networks()[i]);
      }
      body += item('M', "Main menu");
      break;
  }
  const std::string heading = title_bar(std::string(info.title), info.key);
  const int rows = rows_of(heading) + rows_of(body);
  // The Games menu has a title bar and two choices, 3 rows, so it starts at row 21 and its prompt
  // lands on row 24. Without with_picture, send_picture() is not called at all; then, or when it
  // fails, the screen is cleared for text instead.
  if (!(with_picture && send_picture(info.picture, kLastRow - rows))) {
    leave_graphics();
    emit(colour(7, false) + ansi::clear());
  }
  emit(heading + body + prompt(ask));
}

void Session::show_main_menu() {
  state_ = State::main_menu;
  editor_.clear();
  leave_graphics();
  std::string s = colour(7, false) + ansi::clear();
  s += title_bar("VELMORA  Main Menu", "Member " + name_);
  s += "\r\n";
  // The greeting is set for a new member at sign-in and emptied once shown, so later visits to the
  // menu leave it out.
  if (!greeting_.empty()) {
    s += colour(3, true) + "  " + greeting_ + colour(7, false) + "\r\n\r\n";
    greeting_.clear();
  }
  std::size_t mail = env_.world.mail_waiting(name_);
  if (mail > 0) {
    s += colour(3, true) + "  You have " + std::to_string(mail) + " new " +
         (mail == 1 ? "letter" : "letters") + " in Email." + colour(7, false) + "\r\n\r\n";
  }
  for (const auto& a : areas()) {
    s += item(a.letter, pad(std::string(a.title), 22) + std::string(a.key));
  }
  s += item('L', pad("Log Off", 22) + "Shift-F10");
  const std::size_t online = env_.world.members_online();
  s += "\r\n" + std::to_string(online) + (online == 1 ? " member" : " members") + " online.\r\n";
  s += prompt("Choose a letter: ");
  emit(s);
}

// Switches to the any_key state, in which the next printable key leads to the menu of back. A
// caller must have written its page already, since the prompt goes right behind it.
void Session::wait_key(Area back) {
  back_ = back;
  state_ = State::any_key;
  emit(prompt("Press any key to go on: "));
}

void Session::show_board(std::size_t board) {
  auto& boards = env_.world.boards();
  if (board >= boards.size()) return;
  board_ = board;
  state_ = State::board;
  leave_graphics();
  std::string s = colour(7, false) + ansi::clear() + title_bar(boards[board].name, "Conferences");
  std::size_t older = 0;
  // 24 rows: the title bar, 19 for messages, a blank line, two choices and the prompt.
  s += letter_lines(boards[board].posts, "", 19, older);
  s += "\r\n" + item('W', "Write a message") + item('Q', "Back to the conferences");
  s += prompt("Choose: ");
  emit(s);
}

void Session::show_gallery() {
  state_ = State::gallery;
  leave_graphics();
  std::string s = colour(7, false) + ansi::clear() + title_bar("Picture gallery", "Warehall");
  const auto& pics = env_.gallery.pictures();
  if (pics.empty()) s += "  The gallery is empty today.\r\n";
  // Nine at most, because a picture is chosen with a single digit; handle_key() applies the same
  // limit.
  for (std::size_t i = 0; i < pics.size() && i < 9; ++i) {
    s += item(static_cast<char>('1' + i), pics[i].name);
  }
  if (!pictures_) s += "  Pictures are off for you: turn them on in Personal (Shift-F7).\r\n";
  s += item('Q', "Back to the Warehall");
  s += prompt("Choose a picture: ");
  emit(s);
}

void Session::handle_key(unsigned char c) {
  if (c < 32 || c == 127) return;  // line ends and control keys choose nothing
  const char k = static_cast<char>(std::toupper(c));
  auto echo_key = [&] { emit(std::string(1, static_cast<char>(c)) + "\r\n"); };
  // Turns a key into an index, or -1 if it is outside the menu: with a count of 3, '1' to '3' give
  // 0 to 2 and '4' gives -1. A count of zero accepts no key.
  auto digit = [&](std::size_t count) -> int {
    if (k >= '1' && k < static_cast<char>('1' + count)) return k - '1';
    return -1;
  };
  switch (state_) {
    case State::main_menu:
      if (k == 'L') return log_off();
      // The comma operator echoes the key and then returns. Only a key that chooses something is
      // echoed; one that matches nothing breaks out of the switch to the bell at the end.
      if (const AreaInfo* a = area_by_letter(k)) return echo_key(), enter(a->area);
      break;
    case State::any_key:
      echo_key();
      // Set after a picture is shown from the gallery, this flag takes precedence over back_,
      // since wait_key() can only name an area and the gallery is not one.
      if (back_to_gallery_) return back_to_gallery_ = false, show_gallery();
      return show_area(back_, false);
    case State::conferences:
      if (k == 'M') return show_main_menu();
      if (int d = digit(env_.world.boards().size()); d >= 0) return echo_key(), show_board(d);
      break;
    case State::board:
      if (k == 'Q') return show_area(Area::conferences, false);
      if (k == 'W') {
        echo_key();
        state_ = State::board_write;
        return begin_line(kTalkLength, "Your message: ");
      }
      break;
    case State::email:
      if (k == 'M') return show_main_menu();
      if (k == 'R') {
        echo_key();
        auto letters = env_.world.take_mail(name_);
        leave_graphics();
        std::string s = colour(7, false) + ansi::clear() + title_bar("Your mail", "Email");
        if (letters.empty()) s += "  No letters are waiting for you.\r\n";
        std::size_t older = 0;
        // The 21 rows for letters, with the title bar, the line about older letters and the key
        // prompt, add up to 24.
        std::string shown = letter_lines(letters, "From ", 21, older);
        if (older > 0) s += "  (" + std::to_string(older) + " older letters not shown)\r\n";
        emit(s + shown);
        return wait_key(Area::email);
      }
      if (k == 'S') {
        echo_key();
        state_ = State::mail_to;
        return begin_line(kNameLength, "To (member name): ");
      }
      break;
    case State::warehall:
      if (k == 'M') return show_main_menu();
      if (k == 'P') return echo_key(), show_gallery();
      if (k == 'U') {
        echo_key();
        state_ = State::upload_name;
        return begin_line(40, "\r\nName for your file on Velmora: ");
      }
      if (k == 'F') {
        echo_key();
        leave_graphics();
        std::string s = colour(7, false) + ansi::clear() + title_bar("Files on the shelves");
        // Without a shelf the loop runs over an empty list. Either way the conditional yields a
        // temporary vector, which the range-for keeps alive until the loop is over.
        for (const auto& f : env_.shelf ? env_.shelf->files : std::vector<Shelf::File>{}) {
          std::string about;
          for (const auto& known : shop_files())
            if (known.name == f.name) about = known.about;
          s += "  " + colour(7, true) + pad(f.name, 14) + colour(7, false) +
               pad(std::to_string(f.bytes), 8) + about + "\r\n";
        }
        s += "\r\n  Files are sent by background download: in a talk line type\r\n"
             "  /get NAME, then press ALT-R.\r\n";
        emit(s);
        return wait_key(Area::warehall);
      }
      break;
    case State::gallery: {
      if (k == 'Q') return show_area(Area::warehall, false);
      const auto& pics = env_.gallery.pictures();
      if (int d = digit(std::min<std::size_t>(pics.size(), 9)); d >= 0) {
        echo_key();
        // Fails when the member has pictures off; the gallery is then drawn again, and its page
        // says how to turn them on.
        if (!send_picture(pics[d].name, kLastRow - 1)) return show_gallery();
        emit(colour(7, true) + "Picture " + pics[d].name + ". ");
        back_to_gallery_ = true;
        return wait_key(Area::warehall);
      }
      break;
    }
    case State::games:
      if (k == 'M') return show_main_menu();
      if (k == '1') {
        echo_key();
        // The round number goes up with every game started, so the world is asked for a different
        // round each time.
        secret_ = env_.world.game_number(name_, game_round_++);
        tries_ = 0;
        leave_graphics();
        emit(colour(7, false) + ansi::clear() + title_bar("Harbour Lights", "Games") +
             "\r\n  The lighthouse keeper is thinking of a number from 1 to 100.\r\n"
             "  Guess it in as few tries as you can (Q gives up).\r\n\r\n");
        state_ = State::guessing;
        // Three characters are enough for 100, the longest valid guess.
        return begin_line(3, "Your guess: ");
      }
      break;
    case State::mentorva: {
      if (k == 'M') return show_main_menu();
      if (int d = digit(help_topics().size()); d >= 0) {
        echo_key();
        leave_graphics();
        const auto& t = help_topics()[d];
        std::string s = colour(7, false) + ansi::clear() + title_bar(t.title, "Mentorva") + "\r\n";
        for (auto line : t.lines) s += "  " + std::string(line) + "\r\n";
        emit(s + "\r\n");
        return wait_key(Area::mentorva);
      }
      break;
    }
    case State::personal:
      if (k == 'M') return show_main_menu();
      if (k == '1' || k == '2' || k == '3') {
        echo_key();
        if (k == '1') pictures_ = !pictures_;
        if (k == '2') music_ = !music_;
        if (k == '3') turn_signals_ = !turn_signals_;
        return show_area(Area::personal, false);
      }
      break;
    case State::talk_menu:
      if (k == 'M') return show_main_menu();
      if (int d = digit(env_.world.room_count()); d >= 0) {
        echo_key();
        room_ = static_cast<std::size_t>(d);
        // state_ is still talk_menu while join() runs, so an event that reaches hear() during the
        // call is ignored. The member sees the room through the list written below instead.
        env_.world.join(*this, room_);
        env_.log.log(id_, "joined talk line " + env_.world.room_name(room_));
        state_ = State::talk_line;
        const std::string head = "You are in the " + env_.world.room_name(room_) + ". Here: ";
        std::string s = fit_lines(colour(3, true) + head + colour(7, false), head.size(),
                                  names_list(env_.world.who(room_), kHereNamed));
        s += colour(2, false) + "Type /help for the commands, /quit to leave." + colour(7, true) +
             "\r\n";
        emit(s);
        editor_.clear();
        // A talk line has no prompt, so the editor is set up directly and not through
        // begin_line(), and typing starts at the left edge.
        editor_.set_start_column(0);
        editor_.set_max_length(kTalkLength);
        editor_.allow_pictures(true);
        return;
      }
      break;
    case State::networks:
      if (k == 'M') return show_main_menu();
      if (int d = digit(networks().size()); d >= 0) {
        echo_key();
        leave_graphics();
        emit(colour(7, false) + ansi::clear() + title_bar(networks()[d], "Virtual Networks") +
             "\r\n  The " + std::string(networks()[d]) +
             " gateway is closed in this demonstration.\r\n\r\n");
        return wait_key(Area::virtual_networks);
      }
      break;
    default:
      break;
  }
  // Every printable key that chose nothing in its state arrives here and rings the bell; the
  // screen and state_ stay as they are.
  emit("\a");
}

void Session::handle_line(std::string line) {
  switch (state_) {
    case State::ask_name:
      return sign_in_.line(std::move(line));
    case State::talk_line:
      return talk(std::move(line));
    case State::guessing:
      return guess(line);
    case State::upload_name:
      return begin_xmodem_upload(trim(line));
    case State::board_write: {
      std::string text = trim(line);
      // A blank message is not posted. The board is shown again in either case, so an empty line
      // works as cancel, as it does in the two letter steps below.
      if (!text.empty()) env_.world.post(board_, name_, text);
      return show_board(board_);
    }
    case State::mail_to: {
      std::string to = trim(line);
      if (to.empty()) return show_area(Area::email, false);
      mail_to_ = to;
      // The recipient is kept in mail_to_, because the text comes with a later call of
      // handle_line().
      state_ = State::mail_text;
      return begin_line(kTalkLength, "Message: ");
    }
    case State::mail_text: {
      std::string text = trim(line);
      if (text.empty()) return show_area(Area::email, false);
      if (env_.world.send_mail(name_, mail_to_, text)) {
        emit("  Letter sent to " + mail_to_ + ".\r\n");
      } else {
        emit("  The post office is full; the letter was not sent.\r\n");
      }
      return wait_key(Area::email);
    }
    default:
      return;
  }
}

void Session::on_signed_in(const std::string& name, bool new_member) {
  // A result that comes after the caller has gone finds state_ closed and is ignored, so a closed
  // session is not signed in. The name and the flag are set before sign_in() because the world is
  // handed this session and may look at it.
  if (state_ != State::ask_name) return;
  name_ = name;
  signed_in_ = true;
  editor_.set_masked(false);
  env_.world.sign_in(*this);
  env_.log.log(id_, "signed in as " + name_);
  if (new_member) greeting_ = "Welcome to Velmora, " + name_ + "! Your membership starts today.";
  show_main_menu();
}

void Session::talk(std::string line) {
  // Only a slash in the very first column makes a command; with a space before it the line is
  // spoken.
  if (!line.empty() && line[0] == '/') return talk_command(line);
  // Picture commands that the others' terminals could not carry out without an
  // error report, that would reach outside the screen (voice clips) or that
  // would hold them too long are left out.
  auto [said, dropped] = pxl::filter_talk_line(line);
  if (!dropped.empty()) {
    emit(colour(1, true) + "(A picture command was left out: " + dropped + ")" + colour(7, true) +
         "\r\n");
  }
  // Nothing is said when only spaces remain. A line holding just an accepted picture command still
  // goes out, as its bytes are part of said.
  if (trim(said).empty()) return;
  env_.world.say(*this, said);
}

void Session::talk_command(std::string_view line) {
  // Only the command word is lower-cased: "/PIC Harbour" gives "/pic" with the argument "Harbour".
  // Without a space the whole line is the command and the argument is empty.
  std::string cmd = lower(line.substr(0, line.find(' ')));
  std::string arg =
      line.find(' ') == std::string_view::npos ? std::string() : trim(line.substr(line.find(' ')));
  std::string s;
  if (cmd == "/quit" || cmd == "/q") {
    // Leaves the room before the menu is drawn, so the headcounts listed there are read after the
    // departure.
    env_.world.leave(*this);
    env_.log.log(id_, "left talk line " + env_.world.room_name(room_));
    return show_area(Area::talk_lines, false);
  } else if (cmd == "/who") {
    const std::string head = "Here in the " + env_.world.room_name(room_) + ": ";
    s = fit_lines(head, head.size(), names_list(env_.world.who(room_)));
  } else if (cmd == "/pics") {
    std::string names;
    for (const auto& p : env_.gallery.pictures()) names += (names.empty() ? "" : " ") + p.name;
    s = fit_lines("Pictures: ", 10, names) + "Type /pic NAME to see one.\r\n";
  } else if (cmd == "/pic") {
    if (!pictures_) {
      s = "Pictures are off for you: turn them on in Personal (Shift-F7).\r\n";
    } else if (!env_.gallery.find(arg)) {
      s = fit_lines("", 0, "No picture called \"" + arg + "\". Type /pics for the list.");
    } else {
      // Both reasons for send_picture() to fail have been ruled out above. Row 18 is the first
      // below the picture, and the early return keeps the closing text colour from being written
      // after it.
      send_picture(arg, 18);
      return;
    }
  } else if (cmd == "/files" || cmd == "/get") {
    s = downloads_.talk_command(cmd, arg);
  } else if (cmd == "/help") {
    for (auto h : talk_line_help()) s += std::string(h) + "\r\n";
  } else {
    s = fit_lines("", 0, "Unknown command " + cmd + ". Type /help for the commands.");
  }
  emit(colour(2, false) + s + colour(7, true));
}

void Session::guess(std::string_view line) {
  std::string text = trim(line);
  if (!text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == 'Q') {
    emit("  The number was " + std::to_string(secret_) + ".\r\n");
    return wait_key(Area::games);
  }
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole entry must be a number: for "7x" parsing stops before the x, and an empty line gives
  // an error code. Both are refused like 0 or 101, and since tries_ is raised further down, they
  // do not count as a try.
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 100) {
    emit("  A number from 1 to 100, please.\r\n");
    return begin_line(3, "Your guess: ");
  }
  ++tries_;
  if (n == secret_) {
    emit(colour(3, true) + "  Right! " + std::to_string(secret_) + " it is, in " +
         std::to_string(tries_) + (tries_ == 1 ? " try." : " tries.") + colour(7, false) + "\r\n");
    return wait_key(Area::games);
  }
  emit(std::string("  ") + (n < secret_ ? "Higher" : "Lower") + " than " + std::to_string(n) +
       ".\r\n");
  begin_line(3, "Your guess: ");
}

void Session::interject(const Chunk& lines) {
  if (editor_.partial().empty()) {
    // Not typing, the common case.
    if (line_state()) editor_.set_start_column(0);
    return emit(lines);
  }
  // Text for a member in the middle of typing a line goes above the line,
  // which is then written again, so the two do not run together.
  const std::string typed = editor_.shown();
  const bool retype = line_state() && !typed.empty();
  // A line that fits on one screen row can be erased and written again in place. A longer one may
  // have wrapped, and one with picture commands may not look the way it is stored, so these stay
  // where they are and the new text starts on a fresh row.
  const bool simple = typed.size() < 79 && typed.find(pxl::kIntroducer) == std::string::npos;
  if (retype && simple) {
    emit("\r\x1b[K");
  } else if (retype) {
    emit("\r\n");
  }
  if (line_state()) editor_.set_start_column(0);  // typing goes on at column 1
  emit(lines);
  // Written last, so the member's line ends up under the new text with the cursor behind it, ready
  // for more typing.
  if (retype) emit(typed);
}

// What a member hears in a talk line is the same for every member who shows
// it the same way, so it is built once per message and shared (see TalkEvent).
void Session::hear(const TalkEvent& e) {
  if (state_ != State::talk_line) return;
  auto& shown = e.shown;
  // A press, when the event has one, makes the chunk from the bytes; without one the message gets
  // a chunk of its own.
  auto build = [&](std::string bytes) {
    return e.press ? e.press->add(bytes) : make_chunk(std::move(bytes));
  };
  // Slot 1 is filled only for talk with picture commands, and before slot 0. Slot 0 alone
  // therefore means that every member sees the same bytes, and the member's picture and music
  // settings need not be looked at.
  if (shown[0] && !shown[1]) return interject(shown[0]);  // built already, no pictures
  if (e.kind != TalkEvent::Kind::said) {
    if (!shown[0]) {
      const char* what = e.kind == TalkEvent::Kind::joined
                             ? (e.several ? " have joined the talk line ***\r\n"
                                          : " has joined the talk line ***\r\n")
                         : e.kind == TalkEvent::Kind::left ? " has left ***\r\n"
                                                           : " was cut off ***\r\n";
      shown[0] = build(colour(3, false) + "*** " + std::string(e.from) + what + typing_colour());
    }
    return interject(shown[0]);
  }
  static const std::string kSpeaker = colour(6, true);
  static const std::string kSaid = colour(7, false);
  const std::string_view who = e.from;
  if (e.text.find(pxl::kIntroducer) == std::string_view::npos) {
    // Plain talk, the common case: no picture commands to sort out.
    if (!shown[0]) {
      std::string lead;
      lead.reserve(kSpeaker.size() + kSaid.size() + who.size() + 2);
      lead.append(kSpeaker).append(who).append(": ").append(kSaid);
      // The lead counts as the name plus two columns for ": ", leaving out the colour codes, so
      // "Ann" gives 5.
      shown[0] = build(fit_lines(lead, who.size() + 2, e.text) + typing_colour());
    }
    return interject(shown[0]);
  }
  // With picture commands: [0] the text, [1] the commands with music, [2]
  // without; members with pictures off get only the text.
  if (!shown[0]) {
    std::string commands;
    std::string silent;
    std::string text;
    for (const auto& piece : pxl::split_line(e.text)) {
      if (!piece.command) {
        text += piece.text;
        continue;
      }
      const std::string framed = pxl::frame(piece.text);
      commands += framed;
      // Music is left out of the silent version but the drawing commands stay, so a member with
      // music off still gets the picture.
      if (!pxl::is_music(piece.text)) silent += framed;
    }
    // In this order, so that the commands with music and the text follow each other.
    shown[2] = build(std::move(silent));
    shown[1] = build(std::move(commands));
    shown[0] = build(trim(text).empty() ? std::string()
                                        : fit_lines(kSpeaker + std::string(who) + ": " + kSaid,
                                                    who.size() + 2, text) +
                                              typing_colour());
  }
  // If a message holds nothing but music, the silent version is empty: a member with music off is
  // sent no command, and graphics_shown_ keeps its value.
  const Chunk& commands = shown[music_ ? 1 : 2];
  if (pictures_ && !commands.empty()) {
    // The first command clears the terminal's screen, so pictures go first.
    emit(commands);
    graphics_shown_ = true;
  }
  // The text slot is empty when a message was all commands, so no line with a bare name appears.
  if (!shown[0].empty()) interject(shown[0]);
}

void Session::interject(std::string_view lines) {
  interject(make_chunk(std::string(lines) + typing_colour()));
}

void Session::notice(std::string_view text) {
  interject(make_chunk(colour(3, true) + "*** " + std::string(text) + " ***" + colour(7, false) +
                       "\r\n" + typing_colour()));
}

void Session::log_off() {
  env_.log.log(id_, "logged off");
  // The order matters: graphics are closed so the goodbye page appears as text, and the state
  // changes last because emit() writes nothing once it is closed. Before sign-in name_ is empty,
  // which goodbye_screen() allows for.
  leave_graphics();
  emit(goodbye_screen(name_));
  if (signed_in_) env_.world.sign_out(*this);
  signed_in_ = false;
  state_ = State::closed;
}

void Session::disconnected(bool cut_off) {
  if (signed_in_) {
    // Leaving the room comes before signing out, and cut_off is passed on so the world can tell a
    // lost line from a normal exit. A second call finds signed_in_ false and does not tell the
    // world again.
    env_.world.leave(*this, cut_off);
    env_.world.sign_out(*this);
  }
  signed_in_ = false;
  state_ = State::closed;
}

void Session::close_with(std::string_view message) {
  if (state_ == State::closed) return;
  // Queued before the state becomes closed. Closing does not empty out_, so take_output() can
  // still deliver the message afterwards.
  emit("\r\n" + colour(1, true) + std::string(message) + colour(7, false) + "\r\n");
  disconnected(false);
}

}  // namespace velmora
