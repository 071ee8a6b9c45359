// ANSI music in the incoming stream: what plays, and that nothing else reads differently.
#include "korvel/multimedia/ansi_music.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "media_fixture.h"

namespace korvel {
namespace {

// Each terminal captures its sound log in a folder of its own.
pc::Config music_config(bool on) {
  static int made = 0;
  pc::Config c = pc::Config::quiet();
  auto dir = std::filesystem::temp_directory_path() / "korvel_ansi_music_tests" /
             (std::to_string(getpid()) + "." + std::to_string(++made));
  std::filesystem::remove_all(dir);
  c.capture_dir = dir.string();
  c.ansi_music = on;
  return c;
}

// Removes its folder when the machine that wrote into it is gone.
struct Folder {
  std::string path;
  ~Folder() { std::filesystem::remove_all(path); }
};

// A terminal with the multimedia module, ANSI music on or off.
struct Term {
  explicit Term(bool on) : m(music_config(on)), t(m) {
    folder.path = m.config().capture_dir;
    m.text().set_text_mode(t.state.screen_rows);
    clear_screen(t);
    mm = &install_multimedia(t);
  }
  void feed(std::string_view bytes) {
    for (char c : bytes) process_character(t, uint8_t(c));
  }
  // As one receive poll reads it (the fast paths for text and sequences).
  void poll(std::string_view bytes) {
    t.received.text = std::string(bytes);
    t.received.pos = 0;
    receive_poll(t);
  }
  std::string row(int r) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s.push_back(char(m.text().char_at(r, c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The notes logged, without their times: "note FREQ DURATION" lines.
  std::vector<std::string> notes() {
    std::ifstream in(m.config().capture_dir + "/sound.log");
    std::vector<std::string> out;
    std::string time, line;
    while (in >> time && std::getline(in, line)) out.push_back(line);
    return out;
  }
  // Lets the background music play to its end.
  void play_out() {
    for (int i = 0; i < 400 && m.sound().notes_waiting() > 0; ++i) m.clock().delay_ms(50);
  }
  Folder folder;  // made before the machine, so removed after it
  pc::Machine m;
  Terminal t;
  MultimediaModule* mm = nullptr;
};

std::string tune(std::string_view body, char form = 'M') {
  return std::string("\x1b[") + form + std::string(body) + "\x0e";
}

TEST(AnsiMusicText, MakesTheTuneABackgroundOne) {
  struct Case {
    char form;
    std::string held;
    std::string text;
  } cases[] = {
      {'M', "MFT120O3CDE", "MB MBT120O3CDE"},  // ESC [ M F: the mode item MF, made MB
      {'M', "MBL8C", "MB MBL8C"},
      {'M', "MmsC", "MB msC"},  // an item of its own after the M
      {'M', "MT200 C", "MB T200 C"},
      {'M', "M C mf D", "MB  C mB D"},  // every MF of the tune
      {'N', "NCDE", "MB CDE"},
      {'N', "NF", "MB F"},  // after N an F is the note
      {'M', "M", "MB "},
  };
  for (const Case& c : cases) {
    AnsiMusicCollector a;
    a.form = c.form;
    a.held = c.held;
    EXPECT_EQ(ansi_music_text(a), c.text) << c.held;
  }
}

// A tune plays the notes that the PXL M command plays for the same string, and is not shown.
TEST(AnsiMusic, PlaysTheTuneAndShowsTheTextAround) {
  struct Case {
    std::string stream;
    std::string music;  // as a PXL M command body would give it
  } cases[] = {
      {"Hello " + tune("FT200O3L8CDEFG") + "world", "MBT200O3L8CDEFG"},
      {"Hello " + tune("T200 O2 C# D- E.", 'N') + "world", "T200 O2 C# D- E."},
      {"Hello " + tune("BL16O4CC") + "world", "MBL16O4CC"},
  };
  for (const Case& c : cases) {
    Term on(true), pxl(true);
    on.feed(c.stream);
    on.play_out();
    EXPECT_EQ(on.row(1), "Hello world") << c.stream;
    EXPECT_EQ(on.t.state.escape_state.count, 0);
    pxl.feed("\x1fM" + c.music + "\r");
    pxl.play_out();
    ASSERT_FALSE(pxl.notes().empty()) << c.music;
    EXPECT_EQ(on.notes(), pxl.notes()) << c.stream;
  }
}

TEST(AnsiMusic, SilentWithSoundOffAndTheLongestTuneStillPlays) {
  Term quiet(true);
  quiet.t.state.multimedia_mode = 2;  // graphics only
  quiet.feed("a" + tune("T255L64CDE") + "b");
  quiet.play_out();
  EXPECT_EQ(quiet.row(1), "ab");
  EXPECT_TRUE(quiet.notes().empty());

  Term longest(true);
  std::string body = "T255L64" + std::string(kAnsiMusicLimit - 7, 'C');
  longest.feed("a" + tune(body) + "b");
  EXPECT_EQ(longest.row(1), "ab");
  EXPECT_GT(longest.m.sound().notes_waiting(), 0);
}

// Everything but a complete tune reads as it does with the setting off: sequences that only
// look like music, a tune too long or broken off, and random streams.
TEST(AnsiMusic, AnythingButACompleteTuneReadsAsWithoutIt) {
  std::mt19937 rng(28);
  auto random_stream = [&] {
    const char* pieces[] = {"\x1b[M", "\x1b[N", "\x1b[2M", "\x1b[MF", "\x1b[NT120", "\x1b[",
                            "CDE",    "O3",     "#",       "\r\n",    "\x1b[1;31m", "L8."};
    std::string s;
    while (s.size() < 20000) {
      if (rng() % 3 == 0) {
        char c = char(rng());
        if (c != '\x0e') s += c;
      } else {
        s += pieces[rng() % std::size(pieces)];
      }
    }
    return s;
  };
  const std::string too_long = "\x1b[MT255" + std::string(kAnsiMusicLimit, 'C') + "\x0e after";
  struct Case {
    const char* what;
    std::string stream;
  } cases[] = {
      {"delete line with a count", "ab\x1b[2Mcd"},
      {"M followed by a word that is no tune", "ab\x1b[MHello there"},
      {"a tune broken off by text", "ab\x1b[MFCDE, and more text"},
      {"a tune broken off by a sequence", "ab\x1b[NCDE\x1b[1;33mcolour"},
      {"a tune broken off by a line end", "ab\x1b[MCDE\r\nnext"},
      {"M after a parameter", "ab\x1b[1MCDE xyz"},
      {"a tune longer than the limit", too_long},
      {"a tune that text ends", "ab\x1b[MCDEFGAB and text"},
      {"random", random_stream()},
  };
  for (const Case& c : cases) {
    Term off(false), on(true), on_poll(true);
    off.feed(c.stream);
    on.feed(c.stream);
    on_poll.poll(c.stream);
    for (Term* x : {&on, &on_poll}) {
      for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) {
          ASSERT_EQ(x->m.text().char_at(r, col), off.m.text().char_at(r, col)) << c.what;
          ASSERT_EQ(x->m.text().attr_at(r, col), off.m.text().attr_at(r, col)) << c.what;
        }
      for (int r = 1; r <= ScreenLineStore::kLines; ++r)
        ASSERT_EQ(line_text(x->t.screen_line_store.line(r)),
                  line_text(off.t.screen_line_store.line(r)))
            << c.what;
      EXPECT_EQ(x->t.state.cursor_row, off.t.state.cursor_row) << c.what;
      EXPECT_EQ(x->t.state.cursor_col, off.t.state.cursor_col) << c.what;
      EXPECT_EQ(x->t.state.text_colour, off.t.state.text_colour) << c.what;
      EXPECT_EQ(x->t.state.escape_state.parameter_text, off.t.state.escape_state.parameter_text)
          << c.what;
      EXPECT_EQ(x->notes(), off.notes()) << c.what;
    }
  }
}

}  // namespace
}  // namespace korvel
