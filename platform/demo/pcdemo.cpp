// A small program of the platform: a text screen that echoes keys, shows their codes, and
// switches to graphics on request. End-to-end tests run it through the harness.
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/program.h"

namespace {

// Handles one key per pass. The branches for special keys end in continue, so only the remaining
// keys reach the echo at the bottom.
int demo(pc::Machine& m) {
  pc::TextScreen& t = m.text();
  t.set_text_mode(25);
  t.set_colour(15, 1);
  t.clear();
  t.print(
      "Platform demo. Type keys; Esc ends, F2 asks for a line, F3 draws cells in graphics, F4 "
      "opens a shell.\r\n");
  t.set_colour(14, 1);
  for (;;) {
    pc::KeyPress k = m.keyboard().wait_key();
    if (k.ascii == 27) break;
    char buf[64];
    // Function keys carry no character, so ascii is 0 and the scan code tells them apart: 60 is
    // F2, 61 F3 and 62 F4.
    if (k.ascii == 0 && k.scan == 60) {
      std::string line = m.keyboard().input_line("Name? ");
      t.print("Hello, " + line + "!\r\n");
      continue;
    }
    if (k.ascii == 0 && k.scan == 61) {
      // Nothing in the loop sets text mode again, so later echoes are printed on the graphics
      // screen.
      m.video().set_mode(0x10, 25);
      t.set_colour(14, 0);
      t.locate(2, 3);
      t.write("Graphics text");
      continue;
    }
    if (k.ascii == 0 && k.scan == 62) {
      m.process().shell();
      // Brings back background 1, which F3 may have changed to 0.
      t.set_colour(14, 1);
      t.print("\r\nBack from the shell.\r\n");
      continue;
    }
    std::snprintf(buf, sizeof buf, "key ascii=%d scan=%d\r\n", k.ascii, k.scan);
    t.print(buf);
  }
  // Keep this equal to the exit status promised in info.about.
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  pc::ProgramInfo info;
  info.name = "pcdemo";
  info.summary = "a small program of the platform for the harness tests";
  info.about =
      "Echoes key codes; F2 asks for a line, F3 switches to graphics, F4 opens a shell,\n"
      "Esc ends it (exit status 3).\n";
  return pc::run(argc, argv, info, demo);
}
