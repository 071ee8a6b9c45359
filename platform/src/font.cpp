// Loads the console fonts (PSF1/PSF2, gzip-compressed) and arranges their glyphs in code
// page 437 order through each font's Unicode table.
#include "platform/font.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc {
namespace {

// Returns an empty vector when the file cannot be opened, which load_font takes as a reason to try
// the next folder.
std::vector<uint8_t> read_gz(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return {};
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  return data;
}

uint32_t le32(const uint8_t* p) {
  // The top byte is made unsigned before the shift, since a value of 128 or more moved up by 24
  // bits does not fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Parses a PSF font into glyph bitmaps and a Unicode -> glyph map.
bool parse_psf(const std::vector<uint8_t>& d, int& height, std::vector<const uint8_t*>& glyphs,
               std::map<char32_t, int>& uni) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1
    int mode = d[2];
    height = d[3];
    int count = (mode & 1) ? 512 : 256;
    size_t pos = 4;
    if (d.size() < pos + size_t(count) * height) return false;
    // The glyph entries point into d, so the caller must keep d alive and unchanged while using
    // them.
    for (int i = 0; i < count; ++i) glyphs.push_back(&d[pos + size_t(i) * height]);
    pos += size_t(count) * height;
    if (mode & 2) {
      // The table holds one list of little-endian 16-bit characters per glyph, in glyph order,
      // each closed by FFFF.
      for (int g = 0; g < count && pos + 1 < d.size(); ++g) {
        for (;;) {
          if (pos + 1 >= d.size()) break;
          uint16_t u = uint16_t(d[pos] | (d[pos + 1] << 8));
          pos += 2;
          if (u == 0xFFFF) break;
          if (u == 0xFFFE) continue;
          // emplace keeps an existing entry, so when several glyphs claim a character the lowest
          // glyph number wins.
          uni.emplace(u, g);
        }
      }
    }
    return true;
  }
  if (d.size() >= 32 && le32(&d[0]) == 0x864AB572) {  // PSF2
    uint32_t hdr = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]);
    uint32_t bytes = le32(&d[20]);
    height = int(le32(&d[24]));
    uint32_t width = le32(&d[28]);
    // A width of at most 8 means one byte per row, which is what load_font relies on when it
    // copies height bytes per glyph.
    if (width > 8 || height > 16 || d.size() < hdr + size_t(count) * bytes) return false;
    for (uint32_t i = 0; i < count; ++i) glyphs.push_back(&d[hdr + size_t(i) * bytes]);
    size_t pos = hdr + size_t(count) * bytes;
    if (flags & 1) {
      for (uint32_t g = 0; g < count && pos < d.size(); ++g) {
        while (pos < d.size() && d[pos] != 0xFF) {
          if (d[pos] == 0xFE) {  // sequences follow; skip to the end of this glyph's entry
            while (pos < d.size() && d[pos] != 0xFF) ++pos;
            break;
          }
          // One UTF-8 character.
          uint8_t c = d[pos];
          // The lead byte tells the length. For E2 96 88, E2 >> 4 is 14, so there are three bytes:
          // the lead leaves 2, then (2 << 6) | 16h = 96h, then (96h << 6) | 8 = 2588h, the full
          // block.
          int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
          if (pos + len > d.size()) break;
          char32_t u = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
          for (int k = 1; k < len; ++k) u = (u << 6) | (d[pos + k] & 0x3F);
          uni.emplace(u, int(g));
          pos += len;
        }
        // Steps over the FF that closes this glyph's entry, so the next round starts at the
        // following glyph.
        ++pos;
      }
    }
    return true;
  }
  return false;
}

Font load_font(int height) {
  const char* dirs[] = {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts"};
  std::string file = "Uni2-VGA" + std::to_string(height) + ".psf.gz";
  for (const char* dir : dirs) {
    std::string path = std::string(dir) + "/" + file;
    std::vector<uint8_t> data = read_gz(path);
    if (data.empty()) continue;
    int h = 0;
    std::vector<const uint8_t*> glyphs;
    std::map<char32_t, int> uni;
    // A file that does not parse or has another height is passed over, and the next folder gets
    // its turn.
    if (!parse_psf(data, h, glyphs, uni) || h != height) continue;
    Font f;
    f.height = height;
    for (int c = 0; c < 256; ++c) {
      char32_t u = cp437_to_unicode(uint8_t(c));
      // A character the font lacks is shown as "?", except code 0 and the no-break space, which
      // are shown as a blank. If the substitute is missing too, g stays -1 and the row data is
      // left as Font initialised it.
      int g = -1;
      auto it = uni.find(u);
      if (it != uni.end())
        g = it->second;
      else if (c == 0 || u == 0xA0)
        g = uni.count(U' ') ? uni[U' '] : -1;
      else if (uni.count(U'?'))
        g = uni[U'?'];
      // The bitmaps are copied because the pointers lead into data, which is gone once this
      // function returns.
      if (g >= 0 && size_t(g) < glyphs.size())
        std::memcpy(f.rows[c].data(), glyphs[g], size_t(height));
    }
    return f;
  }
  throw std::runtime_error("console font " + file +
                           " not found (install Debian's kbd package: /usr/share/consolefonts)");
}

}  // namespace

// All three sizes are loaded up front, so a missing font file throws here and not at the first use
// of that size.
Fonts::Fonts() : f8_(load_font(8)), f14_(load_font(14)), f16_(load_font(16)) {}

// Picks the smallest loaded size that is at least the wanted height: 10 gives the 14-row font.
// Anything above 14, even above 16, gives the 16-row one.
const Font& Fonts::get(int height) const {
  if (height <= 8) return f8_;
  if (height <= 14) return f14_;
  return f16_;
}

}  // namespace pc
