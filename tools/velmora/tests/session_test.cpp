#include "session.h"

#include <gtest/gtest.h>

#include "splitmix.h"

namespace velmora {
namespace {

const std::string kMenu(10, '\x1b');

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    std::vector<std::string> problems;
    gallery_ = Gallery::load(VELMORA_PICTURES_DIR, problems);
    // One file on the Warehall's shelves for the background download.
    std::filesystem::path harbour = std::filesystem::path(VELMORA_PICTURES_DIR) / "harbour.pxl";
    shelf_.files.push_back({"HARBOUR.PXL", harbour, std::filesystem::file_size(harbour)});
  }

  std::unique_ptr<Session> connect(const std::string& name = {}) {
    auto s = std::make_unique<Session>(SessionEnv{world_, gallery_, log_, &shelf_}, ++ids_);
    s->start();
    s->take_output();
    if (!name.empty()) {
      s->receive(name + "\r");
      s->take_output();
    }
    return s;
  }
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
  Logger log_{nullptr};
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

TEST_F(SessionTest, WelcomeAsksForANameAndEchoesIt) {
  Session s(SessionEnv{world_, gallery_, log_}, 1);
  s.start();
  std::string welcome = s.take_output();
  EXPECT_NE(welcome.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(welcome.find("555-0124"), std::string::npos);
  EXPECT_NE(welcome.rfind("Member name"), std::string::npos);
  EXPECT_EQ(send(s, "Am"), "Am");
  EXPECT_EQ(send(s,
                 "\x7f"
                 "nn"),
            "\b \bnn");
  std::string menu = send(s, "\r");
  EXPECT_EQ(menu.substr(0, 2), "\r\n");
  EXPECT_NE(menu.find("Main Menu"), std::string::npos);
  EXPECT_EQ(s.name(), "Ann");
  EXPECT_EQ(s.state(), Session::State::main_menu);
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

TEST_F(SessionTest, ScreensFitTheTerminal) {
  // A line of 80 characters wraps on the terminal by itself, and its CR LF
  // then leaves an empty row; the terminal area has 24 rows.
  auto s = connect();
  Session fresh(SessionEnv{world_, gallery_, log_}, 99);
  fresh.start();
  std::vector<std::string> screens = {fresh.take_output(), send(*s, "Ann\r")};
  for (char area : std::string("CEAGIPTV")) screens.push_back(send(*s, kMenu + area));
  for (const auto& screen : screens) {
    auto lines = visible_lines(screen);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST_F(SessionTest, NamesThatAreRefused) {
  auto taken = connect("Ann");
  for (const char* name : {"", "   ", "ann", "Marta", "A*B", "semi;colon"}) {
    auto s = connect();
    std::string out = send(*s, std::string(name) + "\r");
    EXPECT_EQ(s->state(), Session::State::ask_name) << name;
    EXPECT_NE(out.find("Member name"), std::string::npos) << name;
  }
  // Twenty characters at most: the 21st is refused with a bell.
  auto s = connect();
  std::string out = send(*s, std::string(25, 'x') + "\r");
  EXPECT_NE(out.find('\a'), std::string::npos);
  EXPECT_EQ(s->name(), std::string(20, 'x'));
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
  EXPECT_NE(out.find("member name first"), std::string::npos);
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
