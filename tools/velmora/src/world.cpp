/*
 * Keeps the shared state of the service and passes events between members. Talk goes through
 * deliver(), which first announces waiting joins, so that nobody is heard before the others know
 * of them. Replies of the simulated members wait in pending_ until advance() moves the clock,
 * which also triggers their idle remarks. Members are held by plain pointer and not owned, so each
 * must sign out before it is destroyed.
 */
#include "tools/velmora/src/world.h"

#include <algorithm>
#include <cctype>

#include "tools/velmora/src/splitmix.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxPosts = 50;
constexpr std::size_t kMaxLetters = 50;
constexpr std::size_t kMaxMailboxes = 1000;
// The one delay for everything in pending_. As the clock never runs back, the queue stays in order
// of due time, and advance() needs to look only at its front; a second, different delay would
// break that.
constexpr std::uint64_t kReplyDelayMs = 1500;

}  // namespace

World::World(std::uint64_t seed, bool simulated_members) : seed_(seed) {
  const auto& names = talk_line_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    Room r;
    r.name = names[i];
    // The index picks the script and goes into the seed. Without simulated members, cast stays
    // null, and its users test for that.
    if (simulated_members) r.cast = std::make_unique<RoomCast>(seed, i);
    rooms_.push_back(std::move(r));
  }
  boards_ = {
      {"Harbour Town News",
       {{"Harbour Master", "The ferry runs on the winter timetable from Monday."},
        {"Marta", "Lost: one grey cat answering to Biscuit. Last seen near pier 3."}}},
      {"PC Corner",
       {{"Old Tom", "Which serial port does everyone use for the modem? COM2 here."},
        {"Wick", "COM1, 2400 bit/s. Works fine with the terminal's defaults."}}},
      {"Pictures and Sound",
       {{"Pixie", "Post your PXL pictures in the Pixel Parlour talk line!"},
        {"Brushwood", "ALT-G starts the picture editor from the terminal."}}},
  };
}

std::string World::key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// Simulated names are reserved even when the service runs without simulated members.
bool World::name_taken(std::string_view name) const {
  return members_.count(key(name)) > 0 || is_simulated_name(name);
}

void World::sign_in(Member& m) {
  members_[key(m.name())] = &m;
}

void World::sign_out(Member& m) {
  leave(m);
  auto it = members_.find(key(m.name()));
  // Erases the entry only if it is this member's own: a later sign-in under the same name replaces
  // the pointer and must survive this one's sign-out.
  if (it != members_.end() && it->second == &m) members_.erase(it);
}

std::size_t World::room_headcount(std::size_t room) const {
  // at() throws std::out_of_range for a bad number, unlike join(), which ignores it.
  const Room& r = rooms_.at(room);
  return r.present.size() + (r.cast ? r.cast->names().size() : 0);
}

std::vector<std::string> World::who(std::size_t room) const {
  std::vector<std::string> names;
  const Room& r = rooms_.at(room);
  for (const Member* m : r.present) names.push_back(m->name());
  if (r.cast) {
    for (const auto& n : r.cast->names()) names.push_back(n + " (simulated)");
  }
  return names;
}

// The members of `who` from `from` on, the latest named: "Ann", "Ann and Bob", "Ann, Bob and
// Cy", "Ann, Bob, Cy and 7 others" (Ann, Bob and Cy the last three to come).
std::string joined_names(const std::vector<Member*>& who, std::size_t from) {
  constexpr std::size_t kNamed = 3;
  const std::size_t n = who.size() - from;
  const std::size_t named = n > kNamed ? kNamed : n;
  std::string s;
  for (std::size_t i = who.size() - named; i < who.size(); ++i) {
    // " and " goes before the last name only when everyone is named; otherwise the count of the
    // others takes that place.
    if (!s.empty()) s += (i + 1 == who.size() && named == n) ? " and " : ", ";
    s += who[i]->name();
  }
  if (n > named) s += " and " + std::to_string(n - named) + " others";
  return s;
}

void World::announce_joins(std::size_t room) {
  std::vector<Member*> batch;
  // Emptying the list first matters: deliver() calls back here while joins are waiting, and would
  // otherwise never finish.
  batch.swap(rooms_[room].joining);
  if (batch.empty()) return;
  if (batch.size() == 1) {
    TalkEvent e{TalkEvent::Kind::joined, batch[0]->name(), {}, false};
    e.press = &rooms_[room].press;
    deliver(room, e, batch[0]);
    return;
  }
  // Those already there hear of the whole batch in one line; each member of the batch hears
  // of the ones after it (it saw the ones before it among those present when it came).
  const std::string all = joined_names(batch, 0);
  TalkEvent e{TalkEvent::Kind::joined, all, {}, false, true};
  e.press = &rooms_[room].press;
  std::vector<Member*> present = rooms_[room].present;
  for (Member* m : present) {
    auto at = std::find(batch.begin(), batch.end(), m);
    if (at == batch.end()) {
      m->hear(e);
    } else if (std::size_t next = std::size_t(at - batch.begin()) + 1; next < batch.size()) {
      const std::string later = joined_names(batch, next);
      TalkEvent own{TalkEvent::Kind::joined, later, {}, false, batch.size() - next > 1};
      m->hear(own);
    }
  }
}

void World::deliver(std::size_t room, const TalkEvent& e, const Member* except) {
  // Joins not yet announced come first.
  if (!rooms_[room].joining.empty()) announce_joins(room);
  // Copy: a member may leave while hearing (for instance when dropped).
  std::vector<Member*> present = rooms_[room].present;
  for (Member* m : present) {
    if (m != except) m->hear(e);
  }
}

void World::join(Member& m, std::size_t room) {
  // Checked before leave(), so a bad number keeps the member in the present talk line.
  if (room >= rooms_.size()) return;
  leave(m);
  Room& r = rooms_[room];
  r.present.push_back(&m);
  r.joining.push_back(&m);
  room_of_[&m] = room;
  if (r.cast) {
    // The room was empty until now and its due time may have long passed; waking sets a new one,
    // so the cast does not speak at once.
    if (r.present.size() == 1) r.cast->wake(now_ms_);
    pending_.push_back({now_ms_ + kReplyDelayMs, room, r.cast->greeting(m.name())});
  }
}

void World::leave(Member& m, bool cut_off) {
  auto it = room_of_.find(&m);
  if (it == room_of_.end()) return;
  std::size_t room = it->second;
  // This also empties the joining list, so it keeps no pointer to a member who has gone.
  announce_joins(room);  // before the member goes: the others hear of the join first
  room_of_.erase(it);
  auto& present = rooms_[room].present;
  present.erase(std::remove(present.begin(), present.end(), &m), present.end());
  TalkEvent e{cut_off ? TalkEvent::Kind::cut_off : TalkEvent::Kind::left, m.name(), {}, false};
  e.press = &rooms_[room].press;
  deliver(room, e, &m);
}

void World::say(Member& m, std::string_view text) {
  auto it = room_of_.find(&m);
  if (it == room_of_.end()) return;
  std::size_t room = it->second;
  TalkEvent e{TalkEvent::Kind::said, m.name(), text, false};
  e.press = &rooms_[room].press;
  deliver(room, e, &m);
  if (rooms_[room].cast) {
    // The answer is chosen now but spoken after the delay, by advance().
    if (auto reply = rooms_[room].cast->answer(m.name(), text)) {
      pending_.push_back({now_ms_ + kReplyDelayMs, room, *reply});
    }
  }
}

void World::speak(std::size_t room, const SimulatedLine& line) {
  // Tested when the line is due, not when it was queued: a greeting for someone who has already
  // left an empty room is dropped.
  if (rooms_[room].present.empty()) return;
  TalkEvent e{TalkEvent::Kind::said, line.speaker, line.text, true};
  e.press = &rooms_[room].press;
  deliver(room, e, nullptr);
}

std::size_t World::relay_clip(Member& m, std::string_view clip) {
  auto it = room_of_.find(&m);
  if (it == room_of_.end()) return 0;
  // Clips do not pass through deliver(), so waiting joins have to be announced here.
  announce_joins(it->second);
  std::size_t heard = 0;
  const Clip shared{clip};
  for (Member* p : rooms_[it->second].present) {
    if (p == &m) continue;
    p->hear_clip(shared);
    ++heard;
  }
  return heard;
}

// The order counts: joins are announced before due lines, so a newcomer's greeting follows the
// news of the arrival. An earlier time than the present one leaves the clock as it is.
void World::advance(std::uint64_t now_ms) {
  if (now_ms > now_ms_) now_ms_ = now_ms;
  for (std::size_t i = 0; i < rooms_.size(); ++i) announce_joins(i);
  while (!pending_.empty() && pending_.front().due <= now_ms_) {
    // Taken off the queue before it is spoken, so the queue is free to change meanwhile.
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    speak(p.room, p.line);
  }
  for (std::size_t i = 0; i < rooms_.size(); ++i) {
    Room& r = rooms_[i];
    if (!r.cast || r.present.empty()) continue;
    // At most one remark a room in each call, however far time has jumped: with one due at 5000
    // and the clock moved to 60000, a single remark is made and the next falls at 66000 or later.
    if (r.cast->next_due() <= now_ms_) speak(i, r.cast->idle_line(now_ms_));
  }
}

// The limit on mailboxes refuses only names without a box; existing boxes go on taking letters,
// and a full one loses its oldest. The recipient need not be signed in, or even be a known member.
bool World::send_mail(std::string_view from, std::string_view to, std::string_view text) {
  if (mail_.size() >= kMaxMailboxes && mail_.count(key(to)) == 0) return false;
  auto& box = mail_[key(to)];
  if (box.size() >= kMaxLetters) box.erase(box.begin());
  box.push_back({std::string(from), std::string(text)});
  auto it = members_.find(key(to));
  if (it != members_.end()) {
    it->second->notice("New mail from " + std::string(from) + ". Read it in Email (Shift-F3).");
  }
  return true;
}

std::size_t World::mail_waiting(std::string_view name) const {
  auto it = mail_.find(key(name));
  return it == mail_.end() ? 0 : it->second.size();
}

std::vector<Letter> World::take_mail(std::string_view name) {
  auto it = mail_.find(key(name));
  if (it == mail_.end()) return {};
  std::vector<Letter> letters = std::move(it->second);
  // Removing the whole box makes room for another under kMaxMailboxes.
  mail_.erase(it);
  return letters;
}

void World::post(std::size_t board, std::string_view from, std::string_view text) {
  if (board >= boards_.size()) return;
  auto& posts = boards_[board].posts;
  if (posts.size() >= kMaxPosts) posts.erase(posts.begin());
  posts.push_back({std::string(from), std::string(text)});
}

void World::announce(std::string_view text) {
  // The pointers are copied first, so a sign-out during a notice does not disturb a running loop
  // over the map.
  std::vector<Member*> all;
  for (auto& [k, m] : members_) all.push_back(m);
  for (Member* m : all) m->notice(text);
}

int World::game_number(std::string_view name, int round) const {
  // A fresh source for each call, so the number depends only on seed, name and round and needs no
  // storing. The name goes through key(), so its case makes no difference; the result is 1 to 100.
  SplitMix64 rng(seed_ ^ hash_text(key(name)) ^ (static_cast<std::uint64_t>(round) << 32));
  return static_cast<int>(rng.below(100)) + 1;
}

}  // namespace velmora
