/*
 * Shows three text pages in a row, each one cleared, printed line by line and then held at a
 * prompt until wait_for_key returns. Every page goes through begin_page, lines and end_page in
 * that order, and lines may be called several times to build one page from parts. Only the last
 * page depends on the system type.
 */
#include "korvel/core/welcome_pages.h"

#include <initializer_list>
#include <string_view>

#include "korvel/core/key_dispatch.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {

// The indent is part of the text because the prompt is printed at the cursor, which the line end
// before it has left at the start of a row.
constexpr std::string_view kContinue =
    "                          >>> Press any key to continue <<<";
constexpr std::string_view kStart = "                          >>> Press any key to start <<<";

// Sets the colour anew for each page, since a command run from the previous prompt may have
// changed it.
void begin_page(Terminal& t) {
  t.m.text().set_colour(15, 1);
  t.m.text().clear();
}

// An empty entry prints just a line end, which makes a blank row. The views are used only during
// the call, so passing literals or temporary lists is fine.
void lines(Terminal& t, std::initializer_list<std::string_view> text) {
  for (std::string_view l : text) {
    t.m.text().print(l);
    t.m.text().print("\r\n");
  }
}

// No line end follows the prompt, so the cursor stays on its row during the wait.
void end_page(Terminal& t, std::string_view prompt) {
  t.m.text().print(prompt);
  wait_for_key(t);
}

}  // namespace

void welcome_pages(Terminal& t) {
  // Read once before the first page, so a later change of the system type does not alter the third
  // page halfway through.
  bool velmora = t.state.system_type == 0;

  begin_page(t);
  lines(t, {"                    AND NOW A MESSAGE FROM OUR SPONSOR...", "", "",
            "     Velmora is a place to meet. Every evening thousands of members",
            "     gather in its Talk Lines to chat, to play, to trade pictures and",
            "     to make friends from every corner of the country.", "",
            "     Conferences on hundreds of subjects, electronic mail to every",
            "     member, games for one player or for many, and the Virtual",
            "     Warehall, where the newest programs and pictures wait for you,",
            "     are all a local telephone call away.", "",
            "     With Korvel you see Velmora the way it was meant to be seen:",
            "     in colour, with pictures drawn while you chat, with music and",
            "     with voices.", "", ""});
  end_page(t, kContinue);

  begin_page(t);
  lines(t, {"                         WHAT EVERY NEW MEMBER GETS", "", "",
            "     * A personal mailbox and a member name of your own choice", "",
            "     * Unlimited visits to the Talk Lines and Conferences", "",
            "     * Files and pictures from the Virtual Warehall, received in the",
            "       background while you go on chatting", "",
            "     * PXL Multi-Media pictures, music and voice from other members", "",
            "     * Mentorva, the guides who answer every question of a new member", "",
            "     * Your first evening on Velmora free of charge", "", ""});
  end_page(t, kContinue);

  begin_page(t);
  lines(t, {"                            KORVEL Version 2.05H", "",
            "     Korvel is the terminal program of the Velmora online service.", "",
            "              For use with the Velmora Virtual Reality Network"});
  // With system type 0 this blank row and the dialling hint below bring the page to 23 lines,
  // which puts the prompt on row 24. Otherwise it has 21 lines and the prompt is on row 22. Keep
  // this count in mind when adding text.
  if (velmora) lines(t, {""});
  lines(t, {"     This program may be copied and given away freely, as long as it",
            "     is passed on unchanged and without charge.", "",
            "     If this is your first time using this program, you will need",
            "     to answer a few questions in order to allow this program to",
            "     work with your modem and computer. Once you have answered",
            "     the questions, you will be able to use Korvel immediately.", "",
            "     Pressing and holding down the ALT key allows you to use Korvel's",
            "     special features. If you press H while holding down ALT you will",
            "     get a Help screen which lists all of the special commands and keys.",
            "     ALT I provides information about Velmora. ALT R allows you to",
            "     receive files you have chosen from Velmora's Virtual Warehall",
            "     while enjoying a chat in Velmora's Talk Lines. ALT Q ends Korvel.", ""});
  if (velmora)
    lines(t, {"     >>> Press the SHIFT key and the F1 key to dial Velmora directly <<<"});
  lines(t, {""});
  end_page(t, kStart);
}

}  // namespace korvel
