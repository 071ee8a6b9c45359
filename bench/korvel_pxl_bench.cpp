// PXL pictures through korvel: commands per second through the framing and the
// interpreter for a mixed picture (headless machine, virtual clock), and the time a user
// waits for End (Redraw picture) with a full picture list of 2000 entries: the key pressed,
// one turn of the main loop that reads it and runs the redraw, on the real clock, in wall
// time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "korvel/core/character_processor.h"
#include "korvel/core/main_loop.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/install_multimedia.h"
#include "korvel/multimedia/record_command.h"
#include "korvel/multimedia/redraw_picture.h"
#include "platform/machine.h"

namespace {

// A harbour scene: fills, circles, ellipses, arcs, lines, rectangles, triangles, points,
// a viewing window and placed text; no waits, tones or music, whose time is their own.
const std::vector<std::string> kMixedPicture = {"V1",
                                                "L9 0,28 639,28",
                                                "L9 0,321 639,321",
                                                "L9 0,230 639,230",
                                                "F1 320,100 9",
                                                "F3 320,280 9",
                                                "D15 1 21",
                                                "C14 110,140 30",
                                                "F14 110,140 14",
                                                "L14 90,240 130,240",
                                                "L14 96,250 124,250",
                                                "P15 20,45",
                                                "P15 200,60",
                                                "P15 300,45",
                                                "P15 520,40",
                                                "A15 400,90 10 0,180",
                                                "A15 420,90 10 0,180",
                                                "E2 585,232 70 .3",
                                                "F2 585,226 2",
                                                "R15 575,160 595,228",
                                                "F12 585,200 15",
                                                "T4 575,150 595,150 585,138",
                                                "F4 585,146 4",
                                                "C14 585,155 6",
                                                "F14 585,155 14",
                                                "V2 380,100 572,210",
                                                "L14 585,155 380,115",
                                                "L14 585,155 380,195",
                                                "V1",
                                                "A6 250,250 60 180,360",
                                                "L6 190,250 310,250",
                                                "F6 250,270 6",
                                                "L15 250,250 250,180",
                                                "T15 253,186 253,246 300,246",
                                                "F15 265,236 15",
                                                "A11 380,300 12 30,150",
                                                "A11 420,290 12 30,150",
                                                "D14 24 3"};

pc::Config real_clock() {
  pc::Config c = pc::Config::quiet();
  c.virtual_clock = false;
  return c;
}

struct Rig {
  pc::Machine m;
  korvel::Terminal t{m};
  korvel::MultimediaModule* mm;
  explicit Rig(pc::Config cfg = pc::Config::quiet()) : m(std::move(cfg)) {
    m.text().set_text_mode(25);
    korvel::clear_screen(t);
    mm = &korvel::install_multimedia(t);
  }
};

// The picture as the far end sends it: each command framed on its own line, text after D.
std::string stream() {
  std::string s;
  for (const std::string& body : kMixedPicture) {
    s += '\x1f' + body + "\r\n";
    if (body[0] == 'D') s += "Velmora\r\n";
  }
  return s;
}

void BM_MixedPictureThroughFraming(benchmark::State& state) {
  Rig rig;
  const std::string bytes = stream();
  for (char c : bytes) korvel::process_character(rig.t, uint8_t(c));  // onto the graphics screen
  for (auto _ : state) {
    // Every picture starts on a cleared screen, so its fills have their whole areas to fill.
    state.PauseTiming();
    rig.m.graphics().draw().clear(0);
    rig.t.picture_list.picture_count = 0;
    state.ResumeTiming();
    for (char c : bytes) korvel::process_character(rig.t, uint8_t(c));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMixedPicture.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MixedPictureThroughFraming)->Unit(benchmark::kMillisecond);

void BM_EndRedrawsFullPictureList(benchmark::State& state) {
  Rig rig(real_clock());
  for (int i = 0; i < korvel::PictureList::kSlots; ++i)
    korvel::record_command(rig.t.picture_list, kMixedPicture[size_t(i) % kMixedPicture.size()]);
  for (auto _ : state) {
    rig.m.keyboard().push(pc::KeyPress{0, 79});  // End
    korvel::main_loop_turn(rig.t);
  }
  if (rig.t.picture_list.picture_count != korvel::PictureList::kSlots ||
      rig.t.state.screen_mode != korvel::kGraphicsScreen)
    state.SkipWithError("End did not redraw the picture list");
  state.SetItemsProcessed(int64_t(state.iterations()) * korvel::PictureList::kSlots);
}
BENCHMARK(BM_EndRedrawsFullPictureList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
