/*
 * Supplies the service's fixed texts. The tables are function-local statics handed out by const
 * reference: they are built on first use and last until the program ends, so pointers and string
 * views into them stay valid. The screen functions assemble a new string of colour codes and CR
 * LF-ended lines on every call, and welcome_screen() finishes with name_prompt(). Table order
 * matters where a menu numbers the entries, since the digit a member presses becomes the index.
 */
#include "tools/velmora/src/screens.h"

#include <cctype>

#include "tools/velmora/src/ansi.h"

namespace velmora {

const std::vector<AreaInfo>& areas() {
  // The main menu lists the areas in this order. Letters must be upper case and distinct, because
  // area_by_letter() compares against an upper-case letter and returns the first match. L has to
  // stay free, since the session handles it as log off before it searches here.
  static const std::vector<AreaInfo> all = {
      {Area::conferences, 'C', "Conferences", "Shift-F2", "forum"},
      {Area::email, 'E', "Email", "Shift-F3", "mailbox"},
      {Area::warehall, 'A', "Warehall", "Shift-F4", "warehall"},
      {Area::games, 'G', "Games", "Shift-F5", "dice"},
      {Area::mentorva, 'I', "Mentorva", "Shift-F6", "owl"},
      {Area::personal, 'P', "Personal", "Shift-F7", "portrait"},
      {Area::talk_lines, 'T', "Talk Lines", "Shift-F8", "harbour"},
      {Area::virtual_networks, 'V', "Virtual Networks", "Shift-F9", "network"},
  };
  return all;
}

// Upper-cases the letter first, so 'g' and 'G' both find Games. The cast to unsigned char is
// needed because toupper() is undefined for most negative values, which a plain char above 127 can
// have.
const AreaInfo* area_by_letter(char letter) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const auto& a : areas()) {
    if (a.letter == up) return &a;
  }
  return nullptr;
}

const AreaInfo& area_info(Area a) {
  for (const auto& info : areas()) {
    if (info.area == a) return info;
  }
  // Reached only for an Area without a row in the table; the first entry then stands in, so the
  // caller still gets a valid reference.
  return areas().front();
}

std::string welcome_screen() {
  using ansi::colour;
  std::string s = colour(7, false) + ansi::clear();
  // Box drawing characters of code page 437.
  const std::string top = "\xC9" + std::string(58, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(58, '\xCD') + "\xBC";
  auto boxed = [](std::string_view text) {
    std::string line = "\xBA" + std::string(text);
    // The left border and 58 columns of text make 59; the closing border brings the row to 60, the
    // same width as top and bottom. Shorter text is filled with spaces and longer text would be
    // cut.
    line.resize(59, ' ');
    return line + "\xBA";
  };
  // The band runs across the whole row: the box in the middle, and the
  // clear to the end of the line paints the rest blue without writing
  // column 80 (which would move the cursor to the next row).
  const std::string band = colour(6, true, 4);
  auto row = [&](const std::string& inner) {
    // Ten spaces and the 60-column box end at column 70. The clear has to come before the colour
    // is reset, because it paints with the background that is set at that moment.
    return band + "          " + inner + ansi::clear_line() + colour(7, false) + "\r\n";
  };
  s += "\r\n";
  s += row(top);
  s += row(boxed(""));
  s += row(boxed("                 V  E  L  M  O  R  A"));
  s += row(boxed(""));
  s += row(boxed("     talk lines  -  conferences  -  mail  -  files"));
  s += row(boxed(""));
  s += row(bottom) + "\r\n";
  s +=
      colour(3, true) + "   Welcome to the Velmora online service." + colour(7, false) + "\r\n\r\n";
  s += "   Call us at " + colour(7, true) + std::string(kNumber1200) + colour(7, false) +
       " (1200 bit/s), " + colour(7, true) + std::string(kNumber2400) + colour(7, false) +
       " (2400) or " + colour(7, true) + std::string(kNumber9600) + colour(7, false) +
       " (9600),\r\n";
  s += "   home area code " + std::string(kAreaCode) + " (from other areas dial 1-" +
       std::string(kAreaCode) + "- before the number).\r\n\r\n";
  s += colour(2, true) + "   Shift-F2 to Shift-F10 take you to the areas; Shift-F10 logs off." +
       colour(7, false) + "\r\n";
  s += "   Members sign in with name and password. New here? Type " + colour(7, true) + "NEW" +
       colour(7, false) + " to join.\r\n\r\n";
  s += name_prompt();
  return s;
}

std::string name_prompt() {
  return ansi::colour(3, true) + "   Member name (or NEW): " + ansi::colour(7, true);
}

std::string goodbye_screen(std::string_view name) {
  std::string s = ansi::colour(7, false) + ansi::clear() + "\r\n";
  s += ansi::colour(3, true) + "   Thank you for calling Velmora";
  // The name is empty for a caller who logs off before signing in; the sentence then runs straight
  // on to its full stop.
  if (!name.empty()) s += ", " + std::string(name);
  s += ".\r\n\r\n" + ansi::colour(7, false) + "   Goodbye, and fair winds!\r\n\r\n";
  return s;
}

const std::vector<HelpTopic>& help_topics() {
  static const std::vector<HelpTopic> topics = {
      {"Getting around",
       {"Every area can be reached from anywhere with the keys of your terminal:",
        "  Shift-F2 Conferences   Shift-F3 Email      Shift-F4 Warehall",
        "  Shift-F5 Games         Shift-F6 Mentorva   Shift-F7 Personal",
        "  Shift-F8 Talk Lines    Shift-F9 Virtual Networks", "  Shift-F10 Log Off",
        "In the menus one key chooses; M returns to the main menu."}},
      {"Talk lines",
       {"Talk lines are live conversations with everyone who is connected.",
        "Type a line and press Enter to speak. Lines starting with / are commands:",
        "  /who  who is here      /pics  the gallery      /pic NAME  show a picture",
        "  /help  the commands    /quit  back to the list of talk lines"}},
      {"Pictures and sound",
       {"Velmora sends pictures and music in the PXL command language.",
        "ALT-O in the terminal turns graphics and sound on and off; End redraws",
        "the last picture and Ctrl-End clears it. In Personal (Shift-F7) you can",
        "ask Velmora to send no pictures or no music at all.",
        "Ctrl-Home types the command introducer: draw in the talk lines!"}},
      {"Mail and files",
       {"Email keeps letters for any member name until they are read.",
        "Files from the Warehall come by background download: press ALT-R",
        "while you are in a talk line, and keep talking while the file arrives."}},
  };
  return topics;
}

const std::vector<ShopFile>& shop_files() {
  // The warehall listing looks up the descriptions here by exact file name, while the sizes it
  // prints come from the shelf itself.
  static const std::vector<ShopFile> files = {
      {"HARBOUR.PXL", 2304, "The harbour at night, with music"},
      {"TIDES.TXT", 5120, "Tide tables for the bay, this season"},
      {"CHESS.ZIP", 48256, "A chess program for EGA screens"},
      {"RECIPES.TXT", 9984, "Chowder and other recipes from the members"},
      {"PXLTIPS.TXT", 3072, "Tips for drawing with PXL commands"},
  };
  return files;
}

const std::vector<std::string_view>& networks() {
  static const std::vector<std::string_view> n = {"Harbour Net", "Tallfield Link",
                                                  "Keldor Weather"};
  return n;
}

const std::vector<std::string_view>& talk_line_help() {
  static const std::vector<std::string_view> h = {
      "Talk line commands:",
      "  /who        who is in this talk line",
      "  /pics       list the pictures of the gallery",
      "  /pic NAME   show a picture (only to you)",
      "  /files      the files you can download",
      "  /get NAME   choose a file, then press ALT-R to receive it",
      "  /quit       leave for the list of talk lines",
      "Anything else you type is said to everyone here."};
  return h;
}

}  // namespace velmora
