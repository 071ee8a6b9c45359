// The title screen: EAGLE.BMP, the texts, the frame, CONTOUR.MPQ and the start cross.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/machine.h"
#include "skyrun/flight/panel.h"
#include "skyrun/screens/screens.h"
#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/title_format.h"

namespace skyrun {
namespace {

// Puts a picture pixel's image bits into planes 0 and 1 (page 0) of display memory.
void put_bits(pc::Video& video, int x, int y, uint8_t bits) {
  if (!bits) return;
  uint32_t offset = uint32_t(y) * 80 + uint32_t(x >> 3);
  uint32_t bit = 0x80u >> (x & 7);
  uint32_t planes = 0;
  if (bits & kImageA) planes |= bit;
  if (bits & kImageB) planes |= bit << 8;
  video.vram()[offset] |= planes;
}

// Screen row of a picture row counted from the picture's first row: on the 350-row screen
// the row does not advance after every fourth picture row.
int squeezed(int k, bool vga) {
  return vga ? k : k - k / 4;
}

std::optional<StereoPicture> read_picture(Skyrun& s, const char* name, bool contour) {
  // The pictures lie in the current folder or with the data set beside the program.
  std::vector<std::filesystem::path> dirs = {s.m.files().directory()};
  for (const auto& d : terrain_search_dirs(s.m.config().program_dir)) dirs.push_back(d);
  for (const auto& d : dirs) {
    auto path = find_file_nocase(d, name);
    if (!path) continue;
    std::ifstream in(*path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return contour ? decode_contour(bytes) : decode_eagle(bytes);
  }
  return std::nullopt;
}

}  // namespace

void draw_title_screen(Skyrun& s) {
  pc::Video& video = s.m.video();
  pc::Vga& vga = video.vga();
  bool v = s.vga();
  s.m.text().set_colour(15, 0);
  s.m.text().clear();
  show_page(vga, 0);

  if (auto eagle = read_picture(s, kEagleFile, false)) {
    for (int y = 0; y < eagle->height; ++y)
      for (int x = 0; x < eagle->width; ++x)
        put_bits(video, kEagleLeft + x, squeezed(y, v), eagle->at(x, y));
  }

  print_at(s, 1, 1, "D E M O   V E R S I O N   1 . 0");
  print_at(s, 5, 79, "tm");
  print_at(s, 6, 33, "K E L D O R");
  print_at(s, v ? 8 : 7, 32, "(c) 1990 Skyrun Works");
  print_at(s, v ? 24 : 20, 1, "Flight and terrain");
  print_at(s, v ? 26 : 22, 1, "by the Skyrun team");
  print_panel(s, 5, 1, "      To Start,       ");
  print_panel(s, 6, 1, "    Press any key.    ");

  static constexpr int kVgaFrame[][2] = {{0, 32},    {240, 32},  {240, 137}, {639, 137}, {639, 479},
                                         {181, 479}, {181, 352}, {0, 352},   {0, 32}};
  static constexpr int kEgaFrame[][2] = {{0, 17},    {240, 17},  {240, 96}, {639, 96}, {639, 349},
                                         {181, 349}, {181, 257}, {0, 257},  {0, 17}};
  const auto& frame = v ? kVgaFrame : kEgaFrame;
  for (int i = 0; i < 8; ++i)
    solid_line(vga, frame[i][0], frame[i][1], frame[i + 1][0], frame[i + 1][1], 3);

  if (auto map = read_picture(s, kContourFile, true)) {
    int bottom = v ? 479 : 349, top = v ? 32 : 17;
    int left_only = v ? 138 : 97, right_from = v ? 353 : 258, far_right_from = v ? 473 : 344;
    for (int k = 0; k < map->height; ++k) {
      int y = bottom - squeezed(k, v);
      if (y < top) break;
      int picture_row = map->height - 1 - k;
      for (int x = 0; x < map->width; ++x) {
        if (y <= left_only && x > 239) continue;
        if (y >= right_from && x < 184) continue;
        if (y >= far_right_from && x < 384) continue;
        put_bits(video, x, y, map->at(x, picture_row));
      }
    }
  }
  video.touch();

  // The start position.
  int y = v ? 456 : 334;
  solid_line(vga, 307, y - 3, 307, y + 2, 3);
  solid_line(vga, 304, y - 1, 310, y - 1, 3);
  solid_line(vga, 306, y + 3, 308, y + 3, 3);
  print_panel(s, 3, 29, "You");
  print_panel(s, 4, 29, "are");
  print_panel(s, 5, 29, "Here  -->");
}

}  // namespace skyrun
