#include "tools/velmora/src/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

std::string joined(const std::vector<Chunk>& pieces) {
  std::string s;
  for (const auto& p : pieces) s.append(p.view());
  return s;
}

// Messages set one after the other stay as they were while later ones fill
// the block and the next, and a member's queue holds a run of them as one
// piece; its own bytes between them keep their place.
TEST(OutputQueue, RunsOfSharedMessagesAreOnePieceInOrder) {
  Press press;
  std::vector<Chunk> messages;
  std::string all;
  // Past two blocks, in messages of many lengths, with one larger than a block.
  for (int i = 0; all.size() < 3 * Press::kBlock; ++i) {
    std::string m = i == 50 ? std::string(Press::kBlock + 7, 'L')
                            : "line " + std::to_string(i) + std::string(i % 97, '.') + "\r\n";
    messages.push_back(press.add(m));
    all += m;
  }
  std::string again;
  for (const auto& m : messages) again.append(m.view());
  EXPECT_EQ(again, all);  // none changed by the ones set after it

  OutputQueue q;
  for (std::size_t i = 0; i < 10; ++i) q.append(messages[i]);
  q.append(std::string_view("typed"));
  q.append(messages[10]);
  q.append(messages[11]);
  std::vector<Chunk> pieces;
  std::size_t expect = 5;
  for (std::size_t i = 0; i < 12; ++i) expect += messages[i].size();
  EXPECT_EQ(q.take(pieces), expect);
  ASSERT_EQ(pieces.size(), 3u);
  std::string first;
  for (std::size_t i = 0; i < 10; ++i) first.append(messages[i].view());
  EXPECT_EQ(pieces[0].view(), first);
  EXPECT_EQ(pieces[1].view(), "typed");
  EXPECT_EQ(joined(pieces),
            first + "typed" + std::string(messages[10].view()) + std::string(messages[11].view()));
  EXPECT_TRUE(q.empty());

  // Every message, heard in order, comes out whole across the blocks.
  for (const auto& m : messages) q.append(m);
  EXPECT_EQ(q.back(), all.back());
  EXPECT_EQ(q.take_text(), all);

  // A member who misses one hears the others in order all the same.
  pieces.clear();
  for (std::size_t i = 0; i < 20; ++i)
    if (i != 5) q.append(messages[i]);
  q.take(pieces);
  EXPECT_EQ(pieces.size(), 2u);
  std::string without;
  for (std::size_t i = 0; i < 20; ++i)
    if (i != 5) without.append(messages[i].view());
  EXPECT_EQ(joined(pieces), without);
}

TEST(OutputQueue, BuiltButEmptyIsNotNothing) {
  Press press;
  const Chunk none;
  const Chunk empty = press.add("");
  EXPECT_FALSE(none);
  EXPECT_TRUE(empty);
  EXPECT_TRUE(empty.empty());
  OutputQueue q;
  q.append(empty);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.back(), '\0');
}

}  // namespace
}  // namespace velmora
