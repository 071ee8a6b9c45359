#pragma once
// The canvas and the speaker on the emulated PC: the display adapter's 16-colour modes
// and drawing library, and the speaker with its music player.
#include "korvel/multimedia/media_devices.h"

namespace pc {
class Machine;
}

namespace korvel {

class PlatformCanvas : public Canvas {
 public:
  explicit PlatformCanvas(pc::Machine& m) : m_(m) {}
  void select_screen(int width, int height, int text_rows) override;
  void reset_window() override;
  void set_window(int x1, int y1, int x2, int y2) override;
  void clear() override;
  void pixel(int x, int y, int colour) override;
  void line(int x1, int y1, int x2, int y2, int colour) override;
  void rectangle(int x1, int y1, int x2, int y2, int colour) override;
  void circle(int cx, int cy, int r, int colour) override;
  void ellipse(int cx, int cy, int r, int colour, double aspect) override;
  void arc(int cx, int cy, int r, double start, double end, int colour) override;
  void flood_fill(int x, int y, int colour, int border) override;

 private:
  pc::Machine& m_;
};

class PlatformSpeaker : public Speaker {
 public:
  explicit PlatformSpeaker(pc::Machine& m) : m_(m) {}
  void tone(int freq, int ticks) override;
  void play_music(std::string_view music) override;

 private:
  pc::Machine& m_;
};

}  // namespace korvel
