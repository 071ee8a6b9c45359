/*
 * Builds the information pages as plain lists of lines and leaves the printing and paging to the
 * caller. Each page has its own function that fills a fresh Page, and information_pages collects
 * the results in display order. No page touches `last_line_ends`, so each keeps the default and
 * its last line is printed with a line end. The text takes no account of the system type.
 */
#include <string>

#include "korvel/help/help_pages.h"

namespace korvel {

namespace {

// Six blanks and 67 signs fill 73 columns, which leaves 7 free on the right of an 80-column row.
// The string is built during static initialisation, so information_pages must not be called from
// another file's static initialiser, where it might not exist yet.
const std::string kRule = std::string(6, ' ') + std::string(67, '=');

// A line centred on the 80-column screen.
std::string centred(const std::string& text) {
  // The text must not exceed 80 characters: the subtraction is unsigned and would wrap round to a
  // huge number of blanks. An odd remainder goes to the right, so "Information" with 11 characters
  // gets 34 blanks before it and 35 columns after it.
  return std::string((80 - text.size()) / 2, ' ') + text;
}

// At 20 lines this is the longest of the six pages; the others have 15 to 17. It is also the only
// one with a centred heading and a rule.
Page about_page() {
  Page p;
  // Literals and computed strings are mixed here, so the centred lines are worked out again on
  // each call.
  p.lines = {
      "",
      centred("THE VELMORA VIRTUAL REALITY NETWORK"),
      kRule,
      centred("Information"),
      "",
      "     Velmora is an online service that brings people together in a",
      "     shared world of pictures, sound and conversation. Everything you",
      "     see and hear arrives over your own telephone line and is drawn",
      "     right on your screen by Korvel, as fast as your modem can carry it.",
      "",
      "     Here is what Velmora offers today:",
      "",
      "     * Electronic mail to every member, with pictures and music.",
      "     * Conferences on hundreds of subjects, open day and night.",
      "     * Talk Lines, where members meet and chat live, and where",
      "       pictures, tunes and voice clips travel with the talk.",
      "     * The Virtual Warehall, our shop of programs, pictures and",
      "       electronic books, which you can receive while you chat.",
      "     * Virtual Networks: services run by other operators, reached",
      "       from Velmora without another call.",
  };
  return p;
}

// From this page on, the heading is a plain line at the left margin between two empty ones, and
// the body is indented by five blanks that are part of each string.
Page future_page() {
  Page p;
  p.lines = {
      "",
      "For the future:",
      "",
      "     Velmora is growing. Two new worlds are being built now: online",
      "     classes, where teachers and students meet from their homes, and",
      "     virtual reality at home, where members step into places drawn",
      "     in three dimensions and meet one another there.",
      "",
      "     We are writing the tools for both ourselves, and members will be",
      "     the first to try them. Korvel already speaks the picture language",
      "     they will use, so the program on this disk is ready for them.",
      "",
      "     No subscription is needed to look around: reading this guide,",
      "     trying the graphics commands off-line, showing picture files on",
      "     your own screen and visiting the free areas of the service cost",
      "     nothing. A subscription is needed for mail, the Talk Lines and",
      "     the Virtual Warehall.",
  };
  return p;
}

// The lines are broken by hand and stay well below 80 characters; reworded text has to be broken
// again in the same way.
Page virtual_reality_page() {
  Page p;
  p.lines = {
      "",
      "Low-cost virtual reality at home:",
      "",
      "     Virtual reality need not mean a laboratory full of equipment.",
      "     Velmora's worlds are described in a few lines of text, the same",
      "     kind of commands Korvel uses for its pictures, and your own PC",
      "     draws them. Because only the description travels over the",
      "     telephone line, an ordinary modem is fast enough.",
      "",
      "     With a pair of red and cyan glasses, the pictures stand out of",
      "     the screen in three dimensions. The flight demonstration on",
      "     this disk shows what a home computer can do: a whole valley,",
      "     with its hills, shadows and rivers, drawn in depth as you fly.",
      "",
      "     Members will build their own rooms and places in these worlds",
      "     and invite others to visit them.",
  };
  return p;
}

// ALT R and ALT U are named in the text only, so a change to those keys has to be made here as
// well. The welcome pages also mention ALT R.
Page publishing_page() {
  Page p;
  p.lines = {
      "",
      "Electronic publishing and the Virtual Warehall:",
      "",
      "     The Virtual Warehall is Velmora's shop. Writers, artists and",
      "     programmers offer their work there: programs, picture files,",
      "     music, electronic books and magazines. You browse the shelves",
      "     online and choose what you want.",
      "",
      "     Korvel receives your choices in the background (ALT R) while",
      "     you go on chatting in a Talk Line, and it picks up where it left",
      "     off if the line is broken.",
      "",
      "     Anyone can publish in the Warehall. Prepare your work at home,",
      "     upload it with ALT U, and Velmora takes care of the catalogue,",
      "     the orders and the accounts. Authors receive a share of every",
      "     copy sold.",
  };
  return p;
}

// This is the shortest page, with 15 lines including the empty ones.
Page classes_page() {
  Page p;
  p.lines = {
      "",
      "Online classes:",
      "",
      "     Mentorva, Velmora's school, brings teachers and students together",
      "     without a trip across town. A class meets in its own Talk Line at",
      "     a fixed hour; the teacher draws on everyone's screen with the",
      "     graphics commands, plays examples of music, and answers questions",
      "     as they are typed.",
      "",
      "     Between meetings, lessons and exercises wait in the class's",
      "     conference, and homework goes to the teacher by electronic mail.",
      "",
      "     Courses are planned in languages, music, drawing, computing and",
      "     many other subjects. Members who would like to teach are invited",
      "     to write to the Mentorva office in Velmora mail.",
  };
  return p;
}

// The SHIFT and F1 hint also appears on the last welcome page, but only for system type 0; here it
// is shown for both types.
Page getting_started_page() {
  Page p;
  p.lines = {
      "",
      "Getting started:",
      "",
      "     Press the SHIFT key and the F1 key together, and your modem will",
      "     call Velmora directly. When the connection is made, Velmora asks",
      "     for your name.",
      "",
      "     If you are new, type NEW at that first prompt and answer the few",
      "     questions that follow: your name, your address and a password of",
      "     your own. Your membership starts at once.",
      "",
      "     Every new member receives a free trial period to explore the",
      "     whole service, Talk Lines and Warehall included.",
      "",
      "     A host is on the Talk Lines every evening from seven to midnight",
      "     and on weekend afternoons, to welcome new members and to show",
      "     them around. Just say hello!",
  };
  return p;
}

}  // namespace

// The position in this list is the page number, counted from 1, so moving an entry renumbers the
// pages. The vector is built anew on each call and belongs to the caller, who may change it
// without affecting later calls.
std::vector<Page> information_pages() {
  return {about_page(),      future_page(),  virtual_reality_page(),
          publishing_page(), classes_page(), getting_started_page()};
}

}  // namespace korvel
