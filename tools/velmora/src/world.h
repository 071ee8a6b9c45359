// Everything the members share: who is signed in, the talk lines with their
// simulated members, mailboxes and conference boards. One thread owns it;
// time is passed in (milliseconds), so tests drive it by hand.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velmora/src/member.h"
#include "tools/velmora/src/output.h"
#include "tools/velmora/src/simulated_members.h"

namespace velmora {

struct Letter {
  std::string from;
  std::string text;
};

struct Board {
  std::string name;
  std::vector<Letter> posts;  // oldest first
};

class World {
 public:
  explicit World(std::uint64_t seed, bool simulated_members = true);

  std::uint64_t seed() const { return seed_; }
  std::uint64_t now() const { return now_ms_; }
  // Moves time on and lets the simulated members speak.
  void advance(std::uint64_t now_ms);

  // Members. Names are unique without regard to case.
  bool name_taken(std::string_view name) const;
  void sign_in(Member& m);
  void sign_out(Member& m);  // also leaves the talk line
  std::size_t members_online() const { return members_.size(); }

  // Talk lines, numbered from 0.
  std::size_t room_count() const { return rooms_.size(); }
  const std::string& room_name(std::size_t room) const { return rooms_[room].name; }
  std::size_t room_headcount(std::size_t room) const;  // simulated members included
  std::vector<std::string> who(std::size_t room) const;
  // The others hear of it with the other members who joined about the same time: at the next
  // advance, or before the next thing said or done in the talk line.
  void join(Member& m, std::size_t room);
  // `cut_off` tells the others the line dropped rather than that m left.
  void leave(Member& m, bool cut_off = false);
  void say(Member& m, std::string_view text);
  // A voice clip to the other members of m's talk line; how many heard it.
  std::size_t relay_clip(Member& m, std::string_view clip);

  // Mail, kept for the life of the service; false when no box can be opened.
  bool send_mail(std::string_view from, std::string_view to, std::string_view text);
  std::size_t mail_waiting(std::string_view name) const;
  std::vector<Letter> take_mail(std::string_view name);

  std::vector<Board>& boards() { return boards_; }
  void post(std::size_t board, std::string_view from, std::string_view text);

  // A message to every signed-in member (for instance when the service closes).
  void announce(std::string_view text);
  // The number a member guesses in the game, the same for the same seed.
  int game_number(std::string_view name, int round) const;

 private:
  struct Room {
    std::string name;
    std::vector<Member*> present;
    // Members who joined since the last announcement of joins, in order: announced together
    // at the next step of time, or before anything else happens in the talk line.
    std::vector<Member*> joining;
    std::unique_ptr<RoomCast> cast;
    // Where what its members hear is built, one message after the other. A talk line's own, so
    // that a member's pieces waiting to be sent keep few blocks in memory with them.
    Press press;
  };
  struct Pending {
    std::uint64_t due;
    std::size_t room;
    SimulatedLine line;
  };
  void deliver(std::size_t room, const TalkEvent& e, const Member* except);
  void announce_joins(std::size_t room);
  void speak(std::size_t room, const SimulatedLine& line);
  static std::string key(std::string_view name);

  std::uint64_t seed_;
  std::uint64_t now_ms_ = 0;
  std::vector<Room> rooms_;
  std::map<std::string, Member*> members_;
  std::map<const Member*, std::size_t> room_of_;
  std::deque<Pending> pending_;
  std::map<std::string, std::vector<Letter>> mail_;
  std::vector<Board> boards_;
};

}  // namespace velmora
