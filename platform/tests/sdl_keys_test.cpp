#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "../backends/sdl/sdl_key_input.h"
#include "../backends/sdl/sdl_keymap.h"

namespace pc::sdl {
namespace {

KeyDown down(SDL_Scancode sc, SDL_Keycode kc, uint16_t mod = KMOD_NONE) {
  return KeyDown{sc, kc, mod};
}

// The key words one batch of events gives.
struct Batch {
  KeyInput in;
  KeyOutput out;
  Batch& key(KeyDown d) {
    in.key_down(d, out);
    return *this;
  }
  Batch& text(const char* utf8) {
    in.text(utf8, out);
    return *this;
  }
  std::vector<KeyPress> keys() {
    in.settle(out);
    return out.keys;
  }
};

using Keys = std::vector<KeyPress>;

TEST(SdlKeys, PositionsGiveThePcKeysWords) {
  // Keys that do not go through text input: their word comes from the position alone.
  struct Case {
    SDL_Scancode sc;
    uint16_t mod;
    KeyPress want;
  };
  const Case cases[] = {
      {SDL_SCANCODE_Q, KMOD_LALT, {0, 16}},        // ALT-Q
      {SDL_SCANCODE_4, KMOD_LALT, {0, 123}},       // ALT-4
      {SDL_SCANCODE_0, KMOD_LALT, {0, 129}},       // ALT-0
      {SDL_SCANCODE_EQUALS, KMOD_LALT, {0, 131}},  // ALT-=
      {SDL_SCANCODE_MINUS, KMOD_LALT, {0, 130}},   // ALT-minus
      {SDL_SCANCODE_A, KMOD_LCTRL, {1, 0x1E}},     // Ctrl-A
      {SDL_SCANCODE_U, KMOD_RCTRL, {21, 0x16}},    // Ctrl-U
      {SDL_SCANCODE_F1, KMOD_LSHIFT, {0, 84}},       {SDL_SCANCODE_F10, KMOD_NONE, {0, 68}},
      {SDL_SCANCODE_F12, KMOD_NONE, {0, 134}},       {SDL_SCANCODE_END, KMOD_LCTRL, {0, 117}},
      {SDL_SCANCODE_HOME, KMOD_RCTRL, {0, 119}},     {SDL_SCANCODE_PAGEUP, KMOD_LCTRL, {0, 132}},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {0, 81}},   {SDL_SCANCODE_UP, KMOD_NONE, {0, 72}},
      {SDL_SCANCODE_DELETE, KMOD_NONE, {0, 83}},     {SDL_SCANCODE_RETURN, KMOD_NONE, {13, 0x1C}},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, {27, 0x01}},  {SDL_SCANCODE_BACKSPACE, KMOD_NONE, {8, 0x0E}},
      {SDL_SCANCODE_KP_8, KMOD_NUM, {'8', 0x48}},  // NumLock on: digits
      {SDL_SCANCODE_KP_8, KMOD_NONE, {0, 72}},     // NumLock off: arrows
      {SDL_SCANCODE_KP_5, KMOD_NONE, {0, 76}},       {SDL_SCANCODE_KP_ENTER, KMOD_NONE, {13, 0x1C}},
      {SDL_SCANCODE_KP_PLUS, KMOD_NUM, {'+', 0x4E}},
  };
  for (const Case& c : cases) {
    Batch b;
    // Keycodes of a layout without Latin letters: only the position counts.
    EXPECT_EQ(b.key(down(c.sc, 0x44F, c.mod)).keys(), Keys{c.want}) << SDL_GetScancodeName(c.sc);
  }
}

TEST(SdlKeys, EachPressIsDeliveredOnceWhicheverEventCarriesIt) {
  // Plain keys: the character comes from the text, with the key's scan code.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_A, SDLK_a)).text("a").keys(), (Keys{{'a', 0x1E}}));
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT)).text("@").keys(),
            (Keys{{'@', 0x03}}));
  // Alt, Ctrl and keypad keys may bring text as well; it is not typed a second time.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_R, SDLK_r, KMOD_LALT)).text("r").keys(), (Keys{{0, 19}}));
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL)).text("1").keys(), Keys{});
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM)).text("3").keys(),
            (Keys{{'3', 0x51}}));
  // Auto-repeat: every key-down with its text is one more key word.
  Batch rep;
  for (int i = 0; i < 3; ++i) rep.key(down(SDL_SCANCODE_X, SDLK_x)).text("x");
  EXPECT_EQ(rep.keys(), (Keys(3, KeyPress{'x', 0x2D})));
}

TEST(SdlKeys, LayoutsTypeTheirOwnCharacters) {
  // German layout: the key at the US Y position types z; a dead key then e types e-circumflex.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_Y, SDLK_z)).text("z").keys(), (Keys{{'z', 0x15}}));
  EXPECT_EQ(Batch()
                .key(down(SDL_SCANCODE_GRAVE, SDLK_CARET))
                .key(down(SDL_SCANCODE_E, SDLK_e))
                .text("\xC3\xAA")
                .keys(),
            (Keys{{0x88, 0x12}}));
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS)).text("<").keys(),
            (Keys{{'<', 0x56}}));
  // AltGr (right Alt) + Q types @ on the German layout; on a US layout right Alt is Alt.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT)).text("@").keys(),
            (Keys{{'@', 0x10}}));
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT)).text("q").keys(), (Keys{{0, 16}}));
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT)).keys(), (Keys{{0, 16}}));
  // French layout: ALT on the key labelled Q (the US A position) is ALT-Q.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_A, SDLK_q, KMOD_LALT)).keys(), (Keys{{0, 16}}));
  // Characters outside code page 437 are dropped; text from an input method still arrives.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_E, SDLK_e, KMOD_RALT)).text("\xE2\x82\xAC").keys(),
            Keys{});
  EXPECT_EQ(Batch().text("\xC3\xBC").keys(), (Keys{{0x81, 0}}));
  EXPECT_EQ(Batch().text("ok").keys(), (Keys{{'o', 0x18}, {'k', 0x25}}));
}

TEST(SdlKeys, WindowKeysNeverReachTheProgram) {
  struct Case {
    KeyDown key;
    WindowCommand command;
  };
  const Case cases[] = {
      {down(SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL | KMOD_LALT), WindowCommand::kToggleFullscreen},
      {down(SDL_SCANCODE_S, SDLK_s, KMOD_RCTRL | KMOD_LALT), WindowCommand::kScreenshot},
      {down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), WindowCommand::kScreenshot},
  };
  for (const Case& c : cases) {
    KeyInput in;
    KeyOutput out;
    in.key_down(c.key, out);
    in.text("f", out);
    in.settle(out);
    EXPECT_TRUE(out.keys.empty());
    EXPECT_EQ(out.commands, std::vector<WindowCommand>{c.command});
  }
  // Held down, a window key acts once and still types nothing.
  KeyInput held;
  KeyOutput out;
  KeyDown f = down(SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL | KMOD_LALT);
  held.key_down(f, out);
  f.repeat = true;
  held.key_down(f, out);
  held.settle(out);
  EXPECT_TRUE(out.keys.empty());
  EXPECT_EQ(out.commands.size(), 1u);
  // Alt-F and Alt-S alone stay the program's.
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_F, SDLK_f, KMOD_LALT)).keys(), (Keys{{0, 33}}));
  EXPECT_EQ(Batch().key(down(SDL_SCANCODE_S, SDLK_s, KMOD_LALT)).keys(), (Keys{{0, 31}}));
}

TEST(SdlKeys, UnicodeToCodePage437) {
  EXPECT_EQ(typed_cp437(U'A'), 'A');
  EXPECT_EQ(typed_cp437(U'\u00E9'), 0x82);  // e acute
  EXPECT_EQ(typed_cp437(U'\u00DF'), 0xE1);  // sharp s
  EXPECT_EQ(typed_cp437(U'\u00A3'), 0x9C);  // pound
  EXPECT_EQ(typed_cp437(U'\u20AC'), std::nullopt);
  EXPECT_EQ(typed_cp437(U'\x07'), std::nullopt);
  EXPECT_EQ(typed_cp437(U'\u263A'), std::nullopt);  // the glyph of code 1 is not typed
  EXPECT_EQ(decode_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(decode_utf8("a\xC3z\x80"), U"az");  // broken sequences are skipped
}

}  // namespace
}  // namespace pc::sdl
