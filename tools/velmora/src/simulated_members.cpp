/*
 * Holds the fixed scripts of the simulated members and turns them into lines of talk. Each
 * RoomCast copies the cast and remarks of one script and picks from them with two random sources,
 * one for idle remarks and their timing, one for greetings and answers. Nothing is sent from here:
 * the caller asks for a line, compares next_due() with its own clock and delivers the result.
 * wake() has to come before the first idle remark, since next_due() starts at 0 and would count as
 * overdue.
 */
#include "tools/velmora/src/simulated_members.h"

#include <algorithm>
#include <cctype>

namespace velmora {
namespace {

// One room's cast and its idle remarks. Any of the cast may speak any of the remarks, as the two
// are drawn separately.
struct RoomScript {
  std::vector<std::string> cast;
  std::vector<std::string> chatter;
};

// "\x1f" starts a picture command inside a remark, as members send them.
const std::vector<RoomScript>& scripts() {
  // The order matches talk_line_names(), because both are looked up by the room's index. A picture
  // command that begins with a hex digit, such as C14, stands in a string literal of its own:
  // "\x1fC14" would be read as one long hex escape.
  static const std::vector<RoomScript> all = {
      {{"Marta", "Old Tom"},
       {"Fog rolling in over the harbour again tonight.",
        "Anyone tried the new picture gallery in the Warehall?",
        "My modem finally does 9600. Feels like flying.",
        "Tom, did you ever fix that leaky dinghy?", "Quiet evening. Just me and the foghorn.",
        "Remember to press ALT-O if the music gets too much.",
        "The ferry was late again. Third time this week.",
        "Who is bringing the chowder to the meet-up on Saturday?"}},
      {{"Nightjar", "Luna", "Wick"},
       {"Still up? Me too. Coffee number four.", "Anyone else hear the rain on the roof?",
        "I log on at midnight because the lines are free.",
        "Luna, what are you reading these days?", "The stars are out over the bay. Worth a look.",
        "One more game of chess and then bed. Maybe.", "Owls of the world, unite!"}},
      {{"Pixie", "Brushwood"},
       {"Here is a sun for you all: \x1f"
        "C14 320,120 40*\x1f"
        "F14 320,120 14*",
        "Drawing with PXL is like sketching with a typewriter.",
        "Try a circle: Ctrl-Home, then C14 320,175 100 and Enter.",
        "A little tune: \x1fMT160 O3 L8 CEGE C4*", "Brushwood, your lighthouse picture was lovely.",
        "Fill needs a closed border, or the paint runs out.",
        "A green hill: \x1f"
        "E2 320,230 200 .3*"}},
      {{"Guide Ada"},
       {"Welcome, newcomers! Ask me anything about Velmora.",
        "Tip: Shift-F8 takes you to the Talk Lines from anywhere.",
        "Tip: Shift-F10 logs you off; Shift-F2 opens the Conferences.",
        "Type /who to see who is in this talk line.",
        "Type /pics for the picture gallery, /pic NAME to see one.",
        "Mail waits for you in Email (Shift-F3) until you read it."}},
  };
  return all;
}

const std::vector<std::string>& greetings() {
  static const std::vector<std::string> g = {
      "Hi {name}, pull up a chair!", "Evening, {name}.", "Welcome aboard, {name}!",
      "Hello {name}, nice to see a new face.", "Hey {name}!"};
  return g;
}

const std::vector<std::string>& answers() {
  static const std::vector<std::string> a = {"Yes, {name}?",
                                             "Ha! Good one, {name}.",
                                             "I was just thinking the same, {name}.",
                                             "Tell me more, {name}.",
                                             "{name}, you always know what to say.",
                                             "Not sure about that, {name}."};
  return a;
}

// Puts `name` in place of the first "{name}" only; 6 is the length of that marker. A pattern
// without the marker comes back unchanged.
std::string fill(std::string_view pattern, std::string_view name) {
  std::string out(pattern);
  auto at = out.find("{name}");
  if (at != std::string::npos) out.replace(at, 6, name);
  return out;
}

// Plain substring search without regard to case, so a hit inside a longer word counts too: "lunar"
// contains "Luna". A name of two words must appear whole, so "tom" alone does not match "Old Tom".
bool contains_word(std::string_view text, std::string_view word) {
  auto lower = [](std::string_view s) {
    std::string l(s);
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  };
  return lower(text).find(lower(word)) != std::string::npos;
}

}  // namespace

const std::vector<std::string>& talk_line_names() {
  static const std::vector<std::string> names = {"Harbour Lounge", "Night Owls", "Pixel Parlour",
                                                 "Newcomers"};
  return names;
}

bool is_simulated_name(std::string_view name) {
  for (const auto& s : scripts()) {
    for (const auto& n : s.cast) {
      // The sizes are compared first because std::equal reads as many characters from `name` as
      // `n` has.
      if (n.size() == name.size() &&
          std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          }))
        return true;
    }
  }
  return false;
}

// The two seeds differ by one and rooms are two apart (room 0 adds 1 and 2, room 1 adds 3 and 4),
// so no two sources in the service start alike. Greetings and answers can then be drawn at any
// moment without shifting the sequence of idle remarks. An index past the last script wraps round.
RoomCast::RoomCast(std::uint64_t seed, std::size_t room_index)
    : names_(scripts()[room_index % scripts().size()].cast),
      lines_(scripts()[room_index % scripts().size()].chatter),
      chatter_(seed * 0x100000001b3ull + room_index * 2 + 1),
      replies_(seed * 0x100000001b3ull + room_index * 2 + 2) {}

void RoomCast::wake(std::uint64_t now_ms) {
  // The first remark falls 3000 to 6999 ms after waking.
  next_due_ = now_ms + 3000 + chatter_.below(4000);
}

SimulatedLine RoomCast::idle_line(std::uint64_t now_ms) {
  SimulatedLine line;
  line.speaker = names_[chatter_.below(static_cast<std::uint32_t>(names_.size()))];
  line.text = lines_[chatter_.below(static_cast<std::uint32_t>(lines_.size()))];
  // Counted from `now_ms`, not from the old due time, so a late call does not leave a backlog. The
  // next remark is due 6000 to 14999 ms on.
  next_due_ = now_ms + 6000 + chatter_.below(9000);
  return line;
}

SimulatedLine RoomCast::greeting(std::string_view newcomer) {
  SimulatedLine line;
  line.speaker = names_[replies_.below(static_cast<std::uint32_t>(names_.size()))];
  line.text =
      fill(greetings()[replies_.below(static_cast<std::uint32_t>(greetings().size()))], newcomer);
  return line;
}

std::optional<SimulatedLine> RoomCast::answer(std::string_view speaker, std::string_view text) {
  // The cast's order decides, not the order in the text: "Luna, ask Nightjar" is answered by
  // Nightjar. Text that names nobody draws no random number.
  for (const auto& n : names_) {
    if (contains_word(text, n)) {
      SimulatedLine line;
      line.speaker = n;
      line.text =
          fill(answers()[replies_.below(static_cast<std::uint32_t>(answers().size()))], speaker);
      return line;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
