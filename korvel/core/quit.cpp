/*
 * Asks whether to quit and ends the program by throwing EndProgram. Because quit never returns,
 * the redraw in confirm_quit is reached only when the answer does not begin with y or Y, and
 * brings back the text that the question wiped.
 */
#include "korvel/core/quit.h"

#include <cctype>

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

void confirm_quit(Terminal& t) {
  pc::TextScreen& screen = t.m.text();
  screen.clear();
  screen.locate(1, 1);
  std::string answer = t.m.keyboard().input_line("Are you sure you wish to quit Korvel?");
  if (!answer.empty() && std::toupper(static_cast<unsigned char>(answer[0])) == 'Y') quit(t);
  redraw_screen(t);
}

void quit(Terminal& t) {
  t.serial.close();
  t.download_resume_file.close();
  t.m.text().clear();
  throw EndProgram{0};
}

}  // namespace korvel
