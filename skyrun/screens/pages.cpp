// The introduction pages, the closing screens and the error screen.
#include <cstdio>
#include <vector>

#include "platform/machine.h"
#include "skyrun/flight/panel.h"
#include "skyrun/screens/screens.h"

namespace skyrun {
namespace {

// Puts up the text a run shows before flight, after it and on failure, stopping at the keyboard
// between screens. The introduction pages are drawn over one another in one fixed block, and the
// last turns a typed 1 or 2 into the caller's choice. The closing text runs in text mode on a
// cleared screen. On an error the message is split by the word wrapper and set above numbers
// copied from the projection's stored rows, and the display ends in text mode.
struct Page {
  double seconds;
  std::vector<const char*> lines;
};

const std::vector<Page>& introduction_pages() {
  static const std::vector<Page> pages = {
      {15,
       {"Welcome to Skyrun, a demonstration of", "a STEREO 3-D flying simulation for the",
        "personal computer.  It takes you on a", "flight over the mountains, lakes and",
        "valleys of the Keldor region, drawn", "from a terrain database in true depth.", "",
        "(To continue, press any key)"}},
      {15,
       {"Skyrun uses STEREO 3-D", "imaging to give a sense of depth to the",
        "scenery.  You must use the 3-D glasses", "provided with this demo to see the 3-D",
        "STEREO effect.   This demo", "may be operated in NON-STEREO mode by",
        "pressing the F9 key once it starts", "running.    (To continue, press any key)"}},
      {12,
       {"The full Keldor database covers a much", "larger region than this demonstration.",
        "The high resolution area of the demo", "is 100 square miles, and free flight",
        "is limited to that area.", "", "", "(To continue, press any key)"}},
      {15,
       {"During this demonstration you may want", "to look around at the scenery.  The",
        "numeric keypad allows you to select one", "of 8 directions to view.  The number 8",
        "is the foreward view.  The F6 key may be", "used to turn the instrument display off",
        "and on for a larger image.", "(To continue, press any key)"}},
      {15,
       {"Current personal computers are not", "powerfull enough to display the full",
        "detail of these images in real time.  A", "reduced resolution image is displayed",
        "while you are flying.  The SPACE BAR may", "be used at any time to pause the flight.",
        "While in pause mode the full detail of", "the image is displayed.  (Press any key)"}},
      {15,
       {"The faster your computer, the more",
        "detail Skyrun shows while you fly:", "it adapts the image to the speed of",
        "the machine it runs on.", "", "Enjoy your tour.", "", "(To continue, press any key)"}},
      {15,
       {"To fly yourself in this demo you use the", "cursor (arrow) keys to control your",
        "flight.  The numeric keys are used to", "control the view direction.  The right",
        "and left arrows will bank the airplane.", "The down arrow will raise the nose and",
        "the up arrow will lower it. The END key", "centers the controls.   (press any key)"}},
  };
  return pages;
}

// The result is exactly 44 characters, lead included: shorter text is filled with blanks that
// overwrite what stood there before, longer text loses its end. With a two-blank lead, 42
// characters are left for the text.
std::string padded(std::string_view lead, std::string_view text) {
  std::string line = std::string(lead) + std::string(text);
  line.resize(44, ' ');
  return line;
}

// Writes ten rows however few lines the page has, so the rows past its last line come out blank
// and wipe the page before. The block covers rows 11 to 20 on VGA and 9 to 18 otherwise, columns
// 19 to 62. Lines after the tenth would not be shown.
void print_page(Skyrun& s, const std::vector<const char*>& lines, bool choice) {
  int first = s.vga() ? 11 : 9;
  for (int r = 0; r < 10; ++r) {
    std::string_view text = r < int(lines.size()) ? lines[size_t(r)] : "";
    // Counted from 0, rows 4 and 5 are the two "Enter" lines of the choice page; moving them in
    // that list means changing these numbers too.
    bool indented = choice && (r == 4 || r == 5);
    print_at(s, first + r, 19, padded(indented ? "          " : "  ", text));
  }
}

// Nothing is padded here, unlike in print_page, so the caller has to clear the screen before a new
// list.
void print_lines(pc::TextScreen& t, int row, int col, const std::vector<const char*>& lines) {
  for (const char* line : lines) {
    t.locate(row++, col);
    t.write(line);
  }
}

}  // namespace

bool show_introduction(Skyrun& s) {
  for (const Page& page : introduction_pages()) {
    print_page(s, page.lines, false);
    wait_or_key(s.m, page.seconds);
  }
  print_page(s,
             {"You may use this demonstration in one of", "two ways.  Take a canned tour or fly",
              "yourself.", "", "Enter 1 for the canned tour.", "Enter 2 to fly yourself.", "",
              "(To continue, press 1 or 2)"},
             true);
  // This page has no time limit: keys other than 1 and 2 are taken and dropped until one of the
  // two arrives.
  for (;;) {
    pc::KeyPress k = s.m.keyboard().wait_key();
    if (k.ascii == '1') return true;
    if (k.ascii == '2') return false;
  }
}

void show_closing_screens(pc::Machine& m) {
  pc::TextScreen& t = m.text();
  wait_or_key(m, 1);
  if (m.video().mode() != 3) t.set_text_mode(25);
  t.set_colour(15, 1);
  t.clear();
  t.show_cursor(false);
  print_lines(t, 5, 20,
              {"   To enjoy the entire Keldor order", "   the full Skyrun package:", "",
               "   - the whole Keldor database, more", "     than 4900 square miles in high",
               "     resolution", "   - flights recorded and replayed at", "     your command",
               "   - the large stereo contour map with", "     zoom and pan",
               "   - shadows for every half hour of the", "     day", "   - joystick control", "",
               "  See next screen for ordering information."});
  wait_or_key(m, 15);
  t.clear();
  print_lines(t, 5, 20,
              {"   Skyrun Works", "   Ordering Department", "   1200 Harbour Road, Suite 4",
               "   Port Velmora", "", "   Telephone: (555) 014-1990", "",
               "   Skyrun with the full Keldor", "   database: $49.95", "",
               "   Further regions are in the making.", "   Ask for our catalogue."});
  t.locate(23, 20);
  t.write("    We hope you have enjoyed your tour.   ");
  t.locate(24, 20);
  t.write("         (Press any key to exit)          ");
  wait_or_key(m, 30);
}

// Gathers words in `line` and moves it to the result when the next word and its blank would pass
// `width`. Runs of blanks count as one, and empty or blank text gives an empty list. `width` must
// be at least 1, or the cutting loop would not shorten the word.
std::vector<std::string> wrap_words(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end;
    if (word.empty()) break;
    // At width 7, "one two" is 3 + 1 + 3 = 7 and stays together; "three" would make it 13, so the
    // line is closed first.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    // A word longer than a line (a long folder name) is cut across lines.
    while (word.size() > width) {
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (!word.empty()) line += (line.empty() ? "" : " ") + std::string(word);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void show_error_screen(Skyrun& s, int error_number, const std::string& detail) {
  pc::Machine& m = s.m;
  pc::TextScreen& t = m.text();
  if (m.video().graphics()) {
    pc::Vga& vga = m.video().vga();
    // Puts the VGA write path back to its plain state, whatever interrupted drawing left in it:
    // four planes enabled, no set/reset, no rotation or logic operation, write mode 0 and the bit
    // mask fully open.
    vga.set_seq(2, 0x0F);
    vga.set_gc(0, 0);
    vga.set_gc(1, 0);
    vga.set_gc(3, 0);
    vga.set_gc(5, 0);
    vga.set_gc(8, 0xFF);
    t.set_colour(15, 0);
  } else {
    t.set_colour(7, 0);
  }
  t.set_scroll_window(1, t.rows());
  // The last point the projection stored at the centre of a row.
  ProjectionProbe& p = s.probe;
  constexpr int kCentre = 1000;
  p.xx = (s.sv.rows.col_a[kCentre] + s.sv.rows.col_b[kCentre]) / 2;
  p.yy = s.sv.rows.row[kCentre];
  p.point_x = s.sv.rows.last_dx;
  p.point_y = s.sv.rows.last_dy;
  p.point_z = s.sv.rows.last_dz;
  p.depth = s.sv.rows.last_depth;
  std::vector<std::string> lines = {"ERROR " + std::to_string(error_number),
                                    "XX " + std::to_string(p.xx),
                                    "YY " + std::to_string(p.yy),
                                    "POINTX " + std::to_string(p.point_x),
                                    "POINTY " + std::to_string(p.point_y),
                                    "POINTZ " + std::to_string(p.point_z),
                                    "NORMALD " + std::to_string(p.depth)};
  for (size_t i = 0; i < lines.size(); ++i) {
    // The seven lines fill rows 19 to 25, so an eighth would run past a 25-row screen.
    t.locate(19 + int(i), 40);
    t.write(lines[i]);
  }
  // What went wrong, in words, above the numbers (and on standard error, where it can be
  // copied): wrapped at blanks into lines of the screen's width, ending on row 18.
  if (!detail.empty()) {
    std::fprintf(stderr, "skyrun: ERROR %d: %s\n", error_number, detail.c_str());
    std::vector<std::string> wrapped = wrap_words(detail, 79);
    constexpr int kFirstRow = 9, kLastRow = 18;
    // Ten rows fit, 9 to 18. Further lines are dropped from the screen, but standard error has
    // already been given the full message.
    if (wrapped.size() > size_t(kLastRow - kFirstRow + 1)) wrapped.resize(kLastRow - kFirstRow + 1);
    // Three lines start at 18 + 1 - 3 = 16 and take rows 16 to 18.
    int row = kLastRow + 1 - int(wrapped.size());
    for (const std::string& line : wrapped) {
      t.locate(row++, 1);
      t.write(line);
    }
  }
  // Without the flush, a key typed before the error could end the wait at once and take the
  // message away unread.
  m.keyboard().flush();
  m.keyboard().wait_key();
  t.set_text_mode(25);
}

}  // namespace skyrun
