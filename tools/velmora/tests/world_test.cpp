#include "tools/velmora/src/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmora {
namespace {

// A member that writes down what it hears.
class Listener : public Member {
 public:
  explicit Listener(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  void hear(const TalkEvent& e) override {
    static const char* kinds[] = {"said", "joined", "left", "cut_off"};
    heard.push_back(std::string(kinds[static_cast<int>(e.kind)]) + " " + std::string(e.from) +
                    (e.text.empty() ? "" : ": " + std::string(e.text)) +
                    (e.several ? " (several)" : ""));
  }
  void notice(std::string_view text) override { notices.emplace_back(text); }
  std::vector<std::string> heard;
  std::vector<std::string> notices;

 private:
  std::string name_;
};

TEST(World, TwoMembersTalk) {
  // With false no simulated members talk, so the lists below can be exact.
  World w(1, false);
  Listener ann("Ann"), bob("Bob");
  w.sign_in(ann);
  w.sign_in(bob);
  w.join(ann, 0);
  w.join(bob, 0);
  w.say(ann, "hello Bob");
  w.say(bob, "hi Ann");
  w.leave(bob, true);
  // Members do not hear their own words, and Bob hears no "joined Ann" because she was there
  // before him. The true given to leave() turns "left" into "cut_off".
  EXPECT_EQ(ann.heard, (std::vector<std::string>{"joined Bob", "said Bob: hi Ann", "cut_off Bob"}));
  EXPECT_EQ(bob.heard, std::vector<std::string>{"said Ann: hello Bob"});
  // Members of another talk line hear nothing.
  Listener cy("Cy");
  w.sign_in(cy);
  w.join(cy, 1);
  w.say(ann, "anyone?");
  EXPECT_TRUE(cy.heard.empty());
}

// Members who join about the same time are announced in one line at the next step of time:
// those already there hear of all of them (the latest three named), each newcomer of the
// ones after it. One that leaves again is announced before its leaving.
TEST(World, JoinsAboutTheSameTimeAreAnnouncedTogether) {
  World w(1, false);
  std::vector<std::unique_ptr<Listener>> m;
  for (const char* n : {"Ann", "Bob", "Cy", "Di", "Ed", "Flo"}) {
    m.push_back(std::make_unique<Listener>(n));
    w.sign_in(*m.back());
  }
  w.join(*m[0], 0);
  w.advance(10);
  for (int i = 1; i < 6; ++i) w.join(*m[size_t(i)], 0);
  w.advance(20);
  struct Case {
    size_t who;
    std::vector<std::string> heard;
  } cases[] = {
      {0, {"joined Di, Ed, Flo and 2 others (several)"}},
      {1, {"joined Di, Ed, Flo and 1 others (several)"}},
      {3, {"joined Ed and Flo (several)"}},
      {4, {"joined Flo"}},
      {5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(m[c.who]->heard, c.heard) << m[c.who]->name();
  Listener gus("Gus");
  w.sign_in(gus);
  w.join(gus, 0);
  w.leave(gus);
  EXPECT_EQ(m[0]->heard.back(), "left Gus");
  EXPECT_EQ(m[0]->heard[m[0]->heard.size() - 2], "joined Gus");
}

TEST(World, NamesAreUniqueWithoutRegardToCase) {
  World w(1);
  Listener ann("Ann");
  w.sign_in(ann);
  EXPECT_TRUE(w.name_taken("ANN"));
  EXPECT_TRUE(w.name_taken("marta"));  // simulated members' names are taken too
  EXPECT_FALSE(w.name_taken("Bob"));
  w.sign_out(ann);
  EXPECT_FALSE(w.name_taken("ann"));
}

// Plays two minutes in steps of 100 ms and returns what Ann heard. Her question at 30000 comes
// before that step's advance(), at the same point in each run.
std::vector<std::string> transcript(std::uint64_t seed) {
  World w(seed);
  Listener ann("Ann");
  w.sign_in(ann);
  w.join(ann, 0);
  for (std::uint64_t t = 0; t <= 120000; t += 100) {
    if (t == 30000) w.say(ann, "what do you think, Marta?");
    w.advance(t);
  }
  return ann.heard;
}

TEST(World, SimulatedMembersFollowTheSeed) {
  auto a = transcript(42);
  EXPECT_GE(a.size(), 6u);  // a greeting, an answer and idle remarks over two minutes
  EXPECT_EQ(a, transcript(42));
  EXPECT_NE(a, transcript(43));
  bool answered = false;
  // Looks for a line that starts with Marta's words and names Ann, since the wording itself
  // depends on the seed.
  for (const auto& line : a)
    answered |= line.rfind("said Marta: ", 0) == 0 && line.find("Ann") != std::string::npos;
  EXPECT_TRUE(answered);
}

TEST(World, SimulatedMembersAreQuietInAnEmptyRoom) {
  World w(5);
  Listener ann("Ann");
  w.sign_in(ann);
  w.join(ann, 1);
  w.leave(ann);
  for (std::uint64_t t = 0; t <= 60000; t += 500) w.advance(t);
  // Ann is not told of her own joining and leaving either, so the list stays empty.
  EXPECT_TRUE(ann.heard.empty());
}

TEST(World, MailWaitsAndTellsAMemberOnline) {
  World w(1);
  Listener bob("Bob");
  w.sign_in(bob);
  EXPECT_TRUE(w.send_mail("Ann", "bob", "See you at the pier"));
  EXPECT_TRUE(w.send_mail("Ann", "Dora", "Welcome"));  // offline: kept until read
  // Just the letter to Bob gives him a notice; the one to Dora does not.
  EXPECT_EQ(bob.notices.size(), 1u);
  EXPECT_EQ(w.mail_waiting("BOB"), 1u);
  // Taking the mail empties the box, while Dora's letter stays.
  auto letters = w.take_mail("Bob");
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].from, "Ann");
  EXPECT_EQ(w.mail_waiting("bob"), 0u);
  EXPECT_EQ(w.mail_waiting("dora"), 1u);
}

TEST(World, GameNumberFollowsTheSeed) {
  World a(9), b(9);
  for (int round = 0; round < 5; ++round) {
    int n = a.game_number("Ann", round);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 100);
    // The second world asks for "ann", so the number may not depend on the case of the name.
    EXPECT_EQ(n, b.game_number("ann", round));
  }
}

}  // namespace
}  // namespace velmora
