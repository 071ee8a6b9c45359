/*
 * Turns a PC key press into terminal input in two steps. translate_key classifies the press by its
 * ASCII byte, or by scan code through extended when that byte is 0, and returns a TermKey tagged
 * as raw bytes, a named key or a character. send_key then acts on the tag: raw bytes go straight
 * to the output string, while keys and characters go through libvterm, which encodes them for the
 * terminal's current modes.
 */
#include "process/term_keys.h"

#include <string_view>

#include "platform/font.h"

namespace pc::term {
namespace {

TermKey key(VTermKey k, VTermModifier mod = VTERM_MOD_NONE) {
  TermKey t;
  t.kind = TermKey::Kind::kKey;
  t.key = k;
  t.mod = mod;
  return t;
}

TermKey chr(uint32_t c, VTermModifier mod = VTERM_MOD_NONE) {
  TermKey t;
  t.kind = TermKey::Kind::kChar;
  t.ch = c;
  t.mod = mod;
  return t;
}

// Copies b into the key, so a caller may pass a temporary string.
TermKey bytes(std::string_view b) {
  TermKey t;
  t.kind = TermKey::Kind::kBytes;
  t.bytes = b;
  return t;
}

// Grey navigation keys: plain, with Ctrl and with Alt scan codes.
struct NavScan {
  uint8_t plain, ctrl, alt;
  VTermKey key;
};
constexpr NavScan kNav[] = {
    {72, 141, 152, VTERM_KEY_UP},     {80, 145, 160, VTERM_KEY_DOWN},
    {75, 115, 155, VTERM_KEY_LEFT},   {77, 116, 157, VTERM_KEY_RIGHT},
    {71, 119, 151, VTERM_KEY_HOME},   {79, 117, 159, VTERM_KEY_END},
    {73, 132, 153, VTERM_KEY_PAGEUP}, {81, 118, 161, VTERM_KEY_PAGEDOWN},
    {82, 146, 162, VTERM_KEY_INS},    {83, 147, 163, VTERM_KEY_DEL},
};

// Scan codes of the letter rows, for Alt with a letter.
constexpr std::string_view kRowQ = "qwertyuiop";  // 0x10..
constexpr std::string_view kRowA = "asdfghjkl";   // 0x1E..
constexpr std::string_view kRowZ = "zxcvbnm";     // 0x2C..

// Alt with a punctuation key: the BIOS gives the key's scan code.
struct AltPunct {
  uint8_t scan;
  char c;
};
constexpr AltPunct kAltPunct[] = {{0x1A, '['}, {0x1B, ']'},  {0x27, ';'}, {0x28, '\''},
                                  {0x29, '`'}, {0x2B, '\\'}, {0x33, ','}, {0x34, '.'},
                                  {0x35, '/'}, {130, '-'},   {131, '='}};

// The ranges and tables below do not overlap, so their order is free; a new code must not fall
// into an earlier range.
TermKey extended(uint8_t scan) {
  for (const auto& n : kNav) {
    if (scan == n.plain) return key(n.key);
    if (scan == n.ctrl) return key(n.key, VTERM_MOD_CTRL);
    if (scan == n.alt) return key(n.key, VTERM_MOD_ALT);
  }
  // F1..F10 plain, shifted, with Ctrl, with Alt; then F11 and F12 the same way.
  if (scan >= 59 && scan <= 68) return key(VTermKey(VTERM_KEY_FUNCTION(scan - 58)));
  if (scan >= 84 && scan <= 93)
    return key(VTermKey(VTERM_KEY_FUNCTION(scan - 83)), VTERM_MOD_SHIFT);
  if (scan >= 94 && scan <= 103)
    return key(VTermKey(VTERM_KEY_FUNCTION(scan - 93)), VTERM_MOD_CTRL);
  if (scan >= 104 && scan <= 113)
    return key(VTermKey(VTERM_KEY_FUNCTION(scan - 103)), VTERM_MOD_ALT);
  // The codes come in F11, F12 pairs, one pair per modifier: 138 gives i = 5, so F12 with
  // kMods[2], Ctrl.
  if (scan >= 133 && scan <= 140) {
    static constexpr VTermModifier kMods[] = {VTERM_MOD_NONE, VTERM_MOD_SHIFT, VTERM_MOD_CTRL,
                                              VTERM_MOD_ALT};
    int i = scan - 133;
    return key(VTermKey(VTERM_KEY_FUNCTION(11 + i % 2)), kMods[i / 2]);
  }
  // Each row string is indexed from its first scan code, and its length bounds the range: 0x20 is
  // kRowA[2], Alt with d.
  if (scan >= 0x10 && scan < 0x10 + kRowQ.size()) return chr(kRowQ[scan - 0x10], VTERM_MOD_ALT);
  if (scan >= 0x1E && scan < 0x1E + kRowA.size()) return chr(kRowA[scan - 0x1E], VTERM_MOD_ALT);
  if (scan >= 0x2C && scan < 0x2C + kRowZ.size()) return chr(kRowZ[scan - 0x2C], VTERM_MOD_ALT);
  if (scan >= 120 && scan <= 128) return chr(uint32_t('1' + scan - 120), VTERM_MOD_ALT);
  if (scan == 129) return chr('0', VTERM_MOD_ALT);
  for (const auto& p : kAltPunct)
    if (scan == p.scan) return chr(uint8_t(p.c), VTERM_MOD_ALT);
  switch (scan) {
    case 0x0F:
      return key(VTERM_KEY_TAB, VTERM_MOD_SHIFT);
    case 148:
      return key(VTERM_KEY_TAB, VTERM_MOD_CTRL);
    case 165:
      return key(VTERM_KEY_TAB, VTERM_MOD_ALT);
    case 0x01:
      return key(VTERM_KEY_ESCAPE, VTERM_MOD_ALT);
    case 0x0E:
      return key(VTERM_KEY_BACKSPACE, VTERM_MOD_ALT);
    case 0x1C:
    case 0xA6:
      return key(VTERM_KEY_ENTER, VTERM_MOD_ALT);
    case 0x03:  // Ctrl-2 types NUL
      // The explicit length is needed because a view made from the literal alone would stop at the
      // NUL and be empty.
      return bytes(std::string_view("\0", 1));
    default:
      // An unknown code gives kNone, which send_key drops.
      return TermKey{};
  }
}

}  // namespace

TermKey translate_key(KeyPress k) {
  if (k.ascii == 0) return extended(k.scan);
  // These codes must be picked out before the test for bytes below 32, which would send Enter,
  // Backspace, Tab and Escape raw instead of letting libvterm encode them.
  switch (k.ascii) {
    case 13:
      return key(VTERM_KEY_ENTER);
    case 8:
      return key(VTERM_KEY_BACKSPACE);
    case 9:
      return key(VTERM_KEY_TAB);
    case 27:
      return key(VTERM_KEY_ESCAPE);
    case 127:  // Ctrl-Backspace
      return bytes("\x08");
    default:
      break;
  }
  if (k.ascii < 32) return bytes(std::string(1, char(k.ascii)));
  // Code page 437 byte 130 goes out as U+00E9.
  return chr(cp437_to_unicode(k.ascii));
}

// Only kBytes writes to out here, so typing order holds only if the output callback appends to the
// same string.
void send_key(VTerm* vt, const TermKey& k, std::string& out) {
  switch (k.kind) {
    case TermKey::Kind::kBytes:
      out += k.bytes;
      break;
    case TermKey::Kind::kKey:
      vterm_keyboard_key(vt, k.key, k.mod);
      break;
    case TermKey::Kind::kChar:
      vterm_keyboard_unichar(vt, k.ch, k.mod);
      break;
    case TermKey::Kind::kNone:
      break;
  }
}

}  // namespace pc::term
