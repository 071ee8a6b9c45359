#include "tools/velmora/src/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "tools/velmora/src/splitmix.h"
#include "tools/velmora/src/text_fit.h"

namespace velmora {
namespace {

const std::string kMenu(10, '\x1b');
const std::string kPassword = "tide-42x";

// The bytes that enrol a new member and sign in.
std::string enrol(const std::string& name, const std::string& password = kPassword) {
  return "NEW\r" + name + "\r" + password + "\r" + password + "\r";
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    std::vector<std::string> problems;
    gallery_ = Gallery::load(VELMORA_PICTURES_DIR, problems);
    // One file on the Warehall's shelves for the background download.
    std::filesystem::path harbour = std::filesystem::path(VELMORA_PICTURES_DIR) / "HARBOUR.PXL";
    shelf_.files.push_back({"HARBOUR.PXL", harbour, std::filesystem::file_size(harbour)});
  }

  // A new caller; with a name, enrolled as a new member and signed in.
  std::unique_ptr<Session> connect(const std::string& name = {}) {
    auto s = std::make_unique<Session>(env(), ++ids_);
    s->start();
    s->take_output();
    if (!name.empty()) {
      s->receive(enrol(name));
      s->take_output();
      EXPECT_EQ(s->state(), Session::State::main_menu) << name;
    }
    return s;
  }
  SessionEnv env() { return SessionEnv{world_, gallery_, log_, members_, &shelf_}; }
  std::string send(Session& s, std::string_view bytes) {
    s.receive(bytes);
    return s.take_output();
  }
  std::unique_ptr<Session> in_talk_line(const std::string& name) {
    auto s = connect(name);
    send(*s, kMenu + "T");
    send(*s, "1");
    EXPECT_EQ(s->state(), Session::State::talk_line);
    return s;
  }

  World world_{3, false};
  Gallery gallery_;
  std::ostringstream log_text_;
  Logger log_{&log_text_};
  MemberStore members_{"", HashCost::test, log_};
  Shelf shelf_;
  std::uint64_t ids_ = 0;
};

// Checks every picture command in `out`: a body the terminal runs, at most
// 28 characters, on a line of its own.
void expect_well_framed(const std::string& out) {
  std::size_t at = 0;
  int commands = 0;
  while ((at = out.find('\x1f', at)) != std::string::npos) {
    auto end = out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string body = out.substr(at + 1, end - at - 1);
    EXPECT_LE(body.size(), pxl::kMaxBody) << body;
    EXPECT_EQ(pxl::check_body(body), pxl::Verdict::ok) << body;
    ++commands;
    at = end;
  }
  EXPECT_GT(commands, 0);
}

TEST_F(SessionTest, NewMemberEnrolsWithNameAndPassword) {
  Session s(env(), 1);
  s.start();
  std::string welcome = s.take_output();
  EXPECT_NE(welcome.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(welcome.find("555-0124"), std::string::npos);
  EXPECT_NE(welcome.find("NEW"), std::string::npos);
  EXPECT_NE(welcome.rfind("Member name"), std::string::npos);
  EXPECT_NE(send(s, "new\r").find("New member name"), std::string::npos);
  EXPECT_EQ(send(s, "Am"), "Am");
  EXPECT_EQ(send(s,
                 "\x7f"
                 "nn"),
            "\b \bnn");
  EXPECT_NE(send(s, "\r").find("New password"), std::string::npos);
  // The password is echoed as stars, erased like any typing, never shown.
  EXPECT_EQ(send(s, "tide-4"), "******");
  EXPECT_EQ(send(s, "\x7f"), "\b \b");
  EXPECT_NE(send(s, "42x\r").find("same password again"), std::string::npos);
  // Typed differently the second time: chosen again.
  std::string differ = send(s, "tide-43x\r");
  EXPECT_NE(differ.find("differ"), std::string::npos);
  EXPECT_NE(differ.find("New password"), std::string::npos);
  EXPECT_EQ(s.state(), Session::State::ask_name);
  std::string menu = send(s, "tide-42x\rtide-42x\r");
  EXPECT_NE(menu.find("Main Menu"), std::string::npos);
  EXPECT_NE(menu.find("Welcome to Velmora, Ann!"), std::string::npos);
  EXPECT_NE(menu.find("1 member online."), std::string::npos);
  EXPECT_EQ(s.name(), "Ann");
  EXPECT_EQ(s.state(), Session::State::main_menu);
  EXPECT_TRUE(members_.exists("ann"));
  EXPECT_EQ(menu.find("tide"), std::string::npos);
  EXPECT_EQ(log_text_.str().find("tide"), std::string::npos);
  EXPECT_NE(log_text_.str().find("new member Ann enrolled"), std::string::npos);
  // Two online: the plural.
  auto bob = connect("Bob");
  EXPECT_NE(send(*bob, kMenu + "P").size(), 0u);
  EXPECT_NE(send(*bob, "M").find("2 members online."), std::string::npos);
}

TEST_F(SessionTest, ReturningMemberSignsInWithNameAndPassword) {
  connect("Ann")->receive(kMenu + "L");
  auto s = connect();
  EXPECT_NE(send(*s, "ANN\r").find("Password"), std::string::npos);
  std::string menu = send(*s, kPassword + "\r");
  EXPECT_NE(menu.find("Main Menu"), std::string::npos);
  EXPECT_EQ(menu.find("Welcome to Velmora"), std::string::npos);  // no new member
  EXPECT_EQ(s->name(), "Ann");                                    // as enrolled
  // Signed in already: a second line gets no second Ann.
  auto again = connect();
  send(*again, "Ann\r");
  EXPECT_NE(send(*again, kPassword + "\r").find("signed in on another line"), std::string::npos);
  EXPECT_EQ(again->state(), Session::State::ask_name);
}

TEST_F(SessionTest, ThreeWrongAnswersEndTheCallWithoutSayingWhich) {
  connect("Ann")->receive(kMenu + "L");
  auto s = connect();
  // A wrong password and an unknown name read the same.
  const char* tries[][2] = {{"Ann", "wrong-one"}, {"Nobody", "tide-42x"}, {"ann", "Tide-42x"}};
  std::string refusal;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(s->hangup()) << i;
    send(*s, std::string(tries[i][0]) + "\r");
    std::string out = send(*s, std::string(tries[i][1]) + "\r");
    std::string said = out.substr(out.find("\r\n"));  // after the echoed stars
    if (i == 0) refusal = said;
    if (i == 1) {
      EXPECT_EQ(said, refusal);
    }
    EXPECT_NE(out.find("do not match"), std::string::npos) << i;
    EXPECT_EQ(out.find("unknown"), std::string::npos) << i;
  }
  EXPECT_TRUE(s->hangup());
  EXPECT_FALSE(s->signed_in());
}

// Completions of password checks may come after the caller has gone.
TEST_F(SessionTest, ACheckThatEndsAfterTheCallerLeftIsHarmless) {
  std::deque<std::function<void()>> later;
  MemberStore slow("", HashCost::test, log_,
                   [&](std::function<void()> work, std::function<void()> done) {
                     work();
                     later.push_back(std::move(done));
                   });
  SessionEnv e{world_, gallery_, log_, slow};
  auto s = std::make_unique<Session>(e, 1);
  s->start();
  s->receive(enrol("Ann"));
  s->take_output();
  ASSERT_EQ(later.size(), 1u);
  // Typing while the check runs is not taken.
  EXPECT_EQ(send(*s, "abc"), "");
  later.front()();
  later.pop_front();
  EXPECT_EQ(s->state(), Session::State::main_menu);
  s->receive(kMenu + "L");
  s = std::make_unique<Session>(e, 2);
  s->start();
  s->receive("Ann\r" + kPassword + "\r");
  ASSERT_EQ(later.size(), 1u);
  s.reset();
  later.front()();
  EXPECT_FALSE(world_.name_taken("Ann"));
}

// The visible text of each screen line, without escape sequences and
// picture commands.
std::vector<std::string> visible_lines(const std::string& out) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (c == '\x1b') {
      while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
    } else if (c == '\x1f') {
      i = out.find("\r\n", i) + 1;
    } else if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r' && c != '\x1a') {
      lines.back() += c;
    }
  }
  return lines;
}

// Follows the terminal's cursor through `out` and counts the empty rows that
// a CR LF leaves when it comes right after the terminal wrapped by itself
// (a line of exactly 80 columns, or of 160).
int empty_rows_after_wrap(const std::string& out) {
  int faults = 0;
  int col = 1;
  bool wrapped = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b) {
      while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
      if (i < out.size() && out[i] == 'J') col = 1, wrapped = false;
    } else if (c == 0x1f) {  // a picture command and the line end after it
      i = out.find("\r\n", i) + 1;
    } else if (c == '\r') {
      col = 1;
    } else if (c == '\n') {
      faults += wrapped;
      wrapped = false;
    } else if (c == '\b') {
      col = col == 1 ? 80 : col - 1;
      wrapped = false;
    } else if (c >= 32) {
      wrapped = ++col > 80;
      if (wrapped) col = 1;
    }
  }
  return faults;
}

TEST_F(SessionTest, NoLineFillsTheTerminalRow) {
  // A line of 80 characters wraps on the terminal by itself, and its CR LF
  // then leaves an empty row; the terminal area has 24 rows.
  const std::string words = "the tide comes in over the harbour wall and the boats rise again ";
  const std::string long_text = (words + words + words).substr(0, 200);
  std::vector<std::string> screens;  // written by the service
  std::vector<std::string> echoes;   // typing echoed: the terminal wraps it
  Session fresh(env(), 99);
  fresh.start();
  screens.push_back(fresh.take_output());
  screens.push_back(send(fresh, "NEW\r"));
  auto s = connect();
  screens.push_back(send(*s, enrol("Ann")));
  for (char area : std::string("CEAGIPTV")) screens.push_back(send(*s, kMenu + area));
  for (int i = 0; i < 12; ++i) world_.post(0, "Visitor" + std::to_string(i), long_text);
  send(*s, kMenu + "C");
  screens.push_back(send(*s, "1"));
  world_.send_mail("Bob", "Ann", long_text);
  send(*s, kMenu + "E");
  screens.push_back(send(*s, "R"));

  // Talk lines: others' long lines, a long list of names, long commands.
  std::vector<std::unique_ptr<Session>> crowd;
  for (int i = 0; i < 12; ++i) crowd.push_back(in_talk_line("Member" + std::to_string(i)));
  auto ann = in_talk_line("Talker");
  auto bob = in_talk_line("Listener");
  bob->take_output();
  for (std::size_t n : {71u, 72u, 73u, 151u, 152u, 200u}) {
    echoes.push_back(send(*ann, std::string(n, 'a') + "\r"));
    screens.push_back(bob->take_output());
    send(*ann, long_text.substr(0, n) + "\r");
    screens.push_back(bob->take_output());
  }
  screens.push_back(send(*bob, "/who\r"));
  for (std::string typed : {"/pic " + std::string(150, 'x'), "/" + std::string(150, 'x')}) {
    echoes.push_back(send(*bob, typed));
    screens.push_back(send(*bob, "\r"));
  }
  // Typing that ends exactly at the row's end, after a prompt and without one.
  for (std::size_t n : {80u, 160u}) echoes.push_back(send(*ann, std::string(n, 'b') + "\r"));
  send(*s, kMenu + "C");
  send(*s, "1");
  std::string prompt = send(*s, "W");
  echoes.push_back(prompt + send(*s, std::string(80 - 14, 'c') + "\r"));

  for (const auto& screen : screens) {
    EXPECT_EQ(empty_rows_after_wrap(screen), 0) << screen;
    auto lines = visible_lines(screen);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(line.size(), kLineWidth) << line;
  }
  for (const auto& echo : echoes) EXPECT_EQ(empty_rows_after_wrap(echo), 0) << echo;
}

TEST_F(SessionTest, NewNamesAndPasswordsThatAreRefused) {
  auto taken = connect("Ann");
  connect("Cleo")->receive(kMenu + "L");  // enrolled, not online
  for (const char* name : {"ann", "cleo", "Marta", "new", "A*B", "semi;colon", "caf\xe9"}) {
    auto s = connect();
    send(*s, "NEW\r");
    std::string out = send(*s, std::string(name) + "\r");
    EXPECT_EQ(s->state(), Session::State::ask_name) << name;
    EXPECT_NE(out.find("New member name"), std::string::npos) << name;
    EXPECT_EQ(out.find("New password"), std::string::npos) << name;
  }
  // Twenty characters at most: the 21st is refused with a bell.
  auto s = connect();
  send(*s, "NEW\r");
  std::string out = send(*s, std::string(25, 'x') + "\r");
  EXPECT_NE(out.find('\a'), std::string::npos);
  EXPECT_NE(out.find("New password"), std::string::npos);
  // A password is 6 to 40 characters.
  out = send(*s, "short\r");
  EXPECT_NE(out.find("6 to 40"), std::string::npos);
  EXPECT_EQ(send(*s, std::string(45, 'p')).find('\a'), 40u);
  send(*s, "\r" + std::string(40, 'p') + "\r");
  EXPECT_EQ(s->name(), std::string(20, 'x'));
  // An empty name goes back to the first prompt.
  auto back = connect();
  send(*back, "NEW\r");
  EXPECT_NE(send(*back, "\r").find("Member name"), std::string::npos);
}

TEST_F(SessionTest, MenuCommandsReachEveryArea) {
  struct Case {
    char letter;
    const char* title;
    Session::State state;
  };
  const Case cases[] = {
      {'C', "Conferences", Session::State::conferences},
      {'E', "Email", Session::State::email},
      {'A', "Warehall", Session::State::warehall},
      {'G', "Games", Session::State::games},
      {'I', "Mentorva", Session::State::mentorva},
      {'P', "Personal", Session::State::personal},
      {'T', "Talk Lines", Session::State::talk_menu},
      {'V', "Virtual Networks", Session::State::networks},
  };
  auto s = connect("Ann");
  for (const auto& c : cases) {
    std::string out = send(*s, kMenu + c.letter);
    EXPECT_EQ(s->state(), c.state) << c.letter;
    EXPECT_NE(out.find(c.title), std::string::npos) << c.letter;
    // The area's picture comes first, with valid framing.
    expect_well_framed(out);
  }
  // The same from the main menu by letter, and M goes back.
  send(*s, kMenu + "P");
  send(*s, "M");
  EXPECT_EQ(s->state(), Session::State::main_menu);
  send(*s, "c");
  EXPECT_EQ(s->state(), Session::State::conferences);
  // A menu command in the middle of a typed line.
  send(*s, "1W");
  EXPECT_EQ(s->state(), Session::State::board_write);
  send(*s, "half a mess" + kMenu + "G");
  EXPECT_EQ(s->state(), Session::State::games);
}

TEST_F(SessionTest, MenuCommandsBeforeSigningIn) {
  auto s = connect();
  std::string out = send(*s, kMenu + "T");
  EXPECT_EQ(s->state(), Session::State::ask_name);
  EXPECT_NE(out.find("sign in first"), std::string::npos);
  // In the middle of a password the prompt comes again with stars only.
  send(*s, "Ann\rsecr");
  out = send(*s, kMenu + "C");
  EXPECT_NE(out.find("Password: "), std::string::npos);
  EXPECT_NE(out.find("****"), std::string::npos);
  EXPECT_EQ(out.find("secr"), std::string::npos);
  send(*s, kMenu + "L");
  EXPECT_TRUE(s->hangup());
}

TEST_F(SessionTest, LogOffSaysGoodbyeAndHangsUp) {
  auto s = in_talk_line("Ann");
  auto bob = in_talk_line("Bob");
  std::string out = send(*s, kMenu + "L");
  EXPECT_NE(out.find("Thank you for calling Velmora, Ann"), std::string::npos);
  EXPECT_TRUE(s->hangup());
  EXPECT_FALSE(world_.name_taken("Ann"));
  EXPECT_NE(bob->take_output().find("Ann has left"), std::string::npos);
  // Nothing more is taken or sent once hung up.
  EXPECT_EQ(send(*s, "hello\r"), "");
}

TEST_F(SessionTest, TwoMembersChatWithTurnSignals) {
  auto ann = in_talk_line("Ann");
  auto bob = in_talk_line("Bob");
  world_.advance(world_.now());  // the join is announced at the next step of time
  EXPECT_NE(ann->take_output().find("Bob has joined"), std::string::npos);
  // Without a background download no turn signal goes out: the terminal would show it.
  EXPECT_EQ(send(*ann, "before\r"), "before\r\n");
  bob->take_output();
  // Both terminals start a background download of a chosen file; from then on every burst
  // ends with one.
  send(*ann, "/get harbour.pxl\r");
  send(*bob, "/get harbour.pxl\r");
  ann->take_output();
  const std::string start = "\x04*D@@          D*";
  EXPECT_EQ(send(*ann, start).back(), '\x1a');
  EXPECT_EQ(send(*bob, start).back(), '\x1a');
  ann->take_output();
  bob->take_output();

  std::string echo = send(*ann, "hello Bob\r");
  EXPECT_EQ(echo, "hello Bob\r\n\x1a");  // the burst ends with the turn signal
  std::string heard = bob->take_output();
  EXPECT_NE(heard.find("Ann: "), std::string::npos);
  EXPECT_NE(heard.find("hello Bob\r\n"), std::string::npos);
  EXPECT_EQ(heard.back(), '\x1a');
  EXPECT_EQ(std::count(heard.begin(), heard.end(), '\x1a'), 1);

  // A line being typed is written again under what arrives meanwhile.
  send(*bob, "I was ty");
  send(*ann, "again\r");
  heard = bob->take_output();
  EXPECT_NE(heard.find("\r\x1b[K"), std::string::npos);
  EXPECT_NE(heard.find("I was ty\x1a"), std::string::npos);
  EXPECT_EQ(send(*bob, "ping\r"), "ping\r\n\x1a");
  EXPECT_NE(ann->take_output().find("I was typing"), std::string::npos);

  // Outside the talk lines no turn signals; in them, only while switched on.
  send(*ann, "/quit\r");
  EXPECT_EQ(ann->state(), Session::State::talk_menu);
  EXPECT_EQ(send(*ann, "x").find('\x1a'), std::string::npos);
  send(*bob, kMenu + "P");
  send(*bob, "3");
  send(*bob, kMenu + "T");
  send(*bob, "1");
  EXPECT_EQ(send(*bob, "quiet\r").find('\x1a'), std::string::npos);
  // The done request ends the download and the signals with it.
  send(*ann, "1");
  ann->take_output();
  send(*ann, "\x04*D**          D*");
  EXPECT_EQ(send(*ann, "after\r").find('\x1a'), std::string::npos);
}

TEST_F(SessionTest, PicturesOnRequestAndFromMembers) {
  auto ann = in_talk_line("Ann");
  auto bob = in_talk_line("Bob");
  ann->take_output();

  std::string pic = send(*ann, "/pic harbour\r");
  expect_well_framed(pic);
  EXPECT_NE(pic.find("\x1fMT100"), std::string::npos);  // with music
  EXPECT_EQ(pic.back(), '\n');  // no turn signal without a background download

  // A member's own picture commands reach the others, each on its own line.
  send(*ann,
       "\x1f"
       "C14 320,175 100\r");
  EXPECT_EQ(bob->take_output(),
            "\x1f"
            "C14 320,175 100\r\n");
  send(*ann,
       "look \x1f"
       "C14 320,175 40*here\r");
  std::string mixed = bob->take_output();
  EXPECT_EQ(mixed.find("\x1f"
                       "C14 320,175 40\r\n"),
            0u);
  EXPECT_NE(mixed.find("look here"), std::string::npos);

  // Voice clips and broken commands are not passed on.
  std::string refused = send(*ann,
                             "\x1f"
                             "BR9000\r");
  EXPECT_NE(refused.find("left out"), std::string::npos);
  send(*ann,
       "\x1f"
       "C99 1,1 1\r");
  EXPECT_EQ(bob->take_output(), "");

  // Music off: music commands are left out, pictures stay.
  send(*bob, kMenu + "P");
  send(*bob, "2");
  send(*bob, kMenu + "T");
  send(*bob, "1");
  std::string quiet = send(*bob, "/pic harbour\r");
  EXPECT_EQ(quiet.find("\x1fM"), std::string::npos);
  EXPECT_NE(quiet.find("\x1fR1 0,160"), std::string::npos);
  // Pictures off: a text screen, no commands at all.
  send(*bob, kMenu + "P");
  std::string off = send(*bob, "1");
  off += send(*bob, kMenu + "A");
  EXPECT_NE(off.find("\x1fX\r\n"), std::string::npos);  // leaves the graphics screen
  EXPECT_EQ(off.find('\x1f', off.find("\x1fX\r\n") + 1), std::string::npos);
}

// Text on the graphics screen is drawn in black cells: colour 0 gives dark
// grey (never black), and text over a filled shape shows as black boxes.
TEST_F(SessionTest, PictureTextIsNeverDarkGrey) {
  ASSERT_FALSE(gallery_.pictures().empty());
  for (const auto& p : gallery_.pictures()) {
    for (const auto& item : p.items) {
      if (item.command && item.text.rfind("D", 0) == 0) {
        EXPECT_NE(item.text.substr(0, 3), "D0 ") << p.name << ": " << item.text;
      }
    }
  }
}

TEST_F(SessionTest, GalleryInTheWarehall) {
  auto s = connect("Ann");
  send(*s, kMenu + "A");
  std::string list = send(*s, "P");
  EXPECT_NE(list.find("harbour"), std::string::npos);
  std::string shown = send(*s, "1");
  expect_well_framed(shown);
  send(*s, "x");
  EXPECT_EQ(s->state(), Session::State::gallery);
}

TEST_F(SessionTest, DownloadStartRequestGetsAnEmptyStartReply) {
  auto s = in_talk_line("Ann");
  std::string reply = send(*s, "\x04*D@@          D*");
  ASSERT_GE(reply.size(), 39u);
  EXPECT_EQ(reply[0], '\x04');
  std::string frame = reply.substr(1, 38);
  EXPECT_EQ(frame.substr(0, 2), "*U");
  EXPECT_EQ(std::stoi(frame.substr(2, 6)), 0);  // no blocks: no file waiting
  EXPECT_EQ(frame.substr(36), "**");
}

TEST_F(SessionTest, JunkAndFloodsAreSurvived) {
  SplitMix64 rng(77);
  for (int round = 0; round < 20; ++round) {
    auto s = connect(round % 2 ? "Junk" + std::to_string(round) : "");
    std::string junk;
    for (int i = 0; i < 4000; ++i) junk += static_cast<char>(rng.below(256));
    // Menu commands now and then, so the junk reaches every area.
    for (int i = 0; i < 10; ++i) junk.insert(rng.below(junk.size()), kMenu + "CEAGIPTV"[i % 8]);
    s->receive(junk);
    EXPECT_LT(s->take_output().size(), 2'000'000u);
  }
  auto s = in_talk_line("Flood");
  std::string out = send(*s, std::string(100000, 'a'));
  EXPECT_LE(out.size(), 300u);  // 200 echoed, then a single bell
}

}  // namespace
}  // namespace velmora
