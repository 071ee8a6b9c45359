#include <gtest/gtest.h>

#include "tools/velmora/src/input_decoder.h"
#include "tools/velmora/src/line_editor.h"

namespace velmora {
namespace {

struct Typed {
  std::string echo;
  std::vector<std::string> lines;
};

Typed type_into(LineEditor& ed, std::string_view keys) {
  Typed t;
  for (char c : keys) {
    if (ed.feed(static_cast<unsigned char>(c), t.echo)) t.lines.push_back(ed.take_line());
  }
  return t;
}

TEST(LineEditor, EchoesAndErasesWithBackspaceAndDelete) {
  LineEditor ed(20);
  auto t = type_into(ed,
                     "abc\b\x7f"
                     "d\r");
  EXPECT_EQ(t.echo, "abc\b \b\b \bd\r\n");
  EXPECT_EQ(t.lines, std::vector<std::string>{"ad"});
  // Backspace on an empty line echoes nothing.
  t = type_into(ed, "\b\x7f");
  EXPECT_EQ(t.echo, "");
}

TEST(LineEditor, LineEnds) {
  LineEditor ed(20);
  // CR is Enter; an LF right after it is not a second Enter, a lone LF is.
  auto t = type_into(ed, "one\r\ntwo\nthree\r\r");
  EXPECT_EQ(t.lines, (std::vector<std::string>{"one", "two", "three", ""}));
}

TEST(LineEditor, LongLinesAndControlCharacters) {
  LineEditor ed(3);
  auto t = type_into(ed, "abcdefgh\r");
  EXPECT_EQ(t.echo, "abc\a\r\n");  // one bell however much is typed past the end
  EXPECT_EQ(t.lines, std::vector<std::string>{"abc"});

  LineEditor ed2(20);
  t = type_into(ed2, std::string("a\x01\x07\x0b\x0c\x1f\xff"
                                 "b\r",
                                 9));
  EXPECT_EQ(t.lines, std::vector<std::string>{"ab"});
  ed2.allow_pictures(true);
  t = type_into(ed2,
                "\x1f"
                "X\r");
  EXPECT_EQ(t.lines, std::vector<std::string>{"\x1fX"});
}

std::vector<InputEvent> decode(InputDecoder& d, std::string_view bytes) {
  std::vector<InputEvent> out;
  d.feed(bytes, out);
  return out;
}

std::string typed_text(const std::vector<InputEvent>& events) {
  std::string s;
  for (const auto& e : events) {
    if (e.kind == InputEvent::Kind::typed) s += static_cast<char>(e.byte);
  }
  return s;
}

TEST(InputDecoder, TenEscapesAndALetterAreAMenuCommand) {
  InputDecoder d;
  auto ev = decode(d, std::string(10, '\x1b') + "t");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::menu_command);
  EXPECT_EQ(ev[0].byte, 'T');

  // Split across reads, as paced keys arrive.
  EXPECT_TRUE(decode(d, std::string(4, '\x1b')).empty());
  EXPECT_TRUE(decode(d, std::string(6, '\x1b')).empty());
  ev = decode(d, "C");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::menu_command);

  // More than ten still counts; fewer than ten are dropped and the letter is typed.
  ev = decode(d, std::string(12, '\x1b') + "L");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].byte, 'L');
  ev = decode(d, std::string(9, '\x1b') + "C");
  EXPECT_EQ(typed_text(ev), "C");
}

TEST(InputDecoder, TerminalFrames) {
  struct Case {
    std::string frame;
    FrameKind kind;
  };
  const Case cases[] = {
      {"*D@@          D*", FrameKind::start_request},
      {"*D 17; 16     D*", FrameKind::block_request},
      {"*D**          D*", FrameKind::done_request},
      {"*UKORVELUP0100U*", FrameKind::voice_upload},
      {"*UKORVELUP0101U*", FrameKind::file_upload},
  };
  for (const auto& c : cases) {
    InputDecoder d;
    // Split in the middle of the frame.
    auto ev = decode(d, "\x04" + c.frame.substr(0, 7));
    EXPECT_TRUE(ev.empty());
    ev = decode(d, c.frame.substr(7));
    ASSERT_EQ(ev.size(), 1u) << c.frame;
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::frame);
    FrameKind kind;
    ASSERT_TRUE(classify_frame(ev[0].frame, kind));
    EXPECT_EQ(kind, c.kind) << c.frame;
  }
}

TEST(InputDecoder, AStrayFrameIntroducerLosesNoTypedText) {
  InputDecoder d;
  EXPECT_EQ(typed_text(decode(d, "\x04hello")), "hello");
  // Looks like a request until its 15th character, which is not the "D" of
  // "D*": then everything after the ASCII 4 was typed after all.
  EXPECT_EQ(typed_text(decode(d, "\x04*Dxyz\r")), "");
  EXPECT_EQ(typed_text(decode(d, "abcdefghij")), "*Dxyz\rabcdefghij");
}

}  // namespace
}  // namespace velmora
