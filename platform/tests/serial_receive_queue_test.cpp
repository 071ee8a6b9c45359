// The queue of received bytes between a line backend and the UART: whatever mix of appends,
// reserved writes and takes, bytes come out once each, in the order they went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "serial/line.h"

namespace {

TEST(SerialReceiveQueue, KeepsOrderThroughAnyMixOfAppendsAndTakes) {
  std::mt19937 rng(5);
  pc::serial::ReceiveQueue q;
  std::deque<uint8_t> model;
  uint8_t next = 0;
  for (int step = 0; step < 200000; ++step) {
    switch (rng() % 5) {
      case 0:
        q.push(next);
        model.push_back(next++);
        break;
      case 1: {
        std::vector<uint8_t> piece(rng() % 300);
        for (uint8_t& b : piece) model.push_back(b = next++);
        q.append(piece.begin(), piece.end());
        break;
      }
      case 2: {
        // A backend reads into room it reserved and keeps only what arrived.
        size_t room = rng() % 500, got = room ? rng() % room : 0;
        uint8_t* to = q.reserve(room);
        for (size_t i = 0; i < got; ++i) model.push_back(to[i] = next++);
        q.commit(room, got);
        break;
      }
      case 3:
        if (!q.empty()) {
          ASSERT_EQ(q.take(), model.front());
          model.pop_front();
        }
        break;
      default: {
        uint8_t out[400];
        size_t want = rng() % sizeof out;
        size_t n = q.take(out, want);
        ASSERT_EQ(n, std::min(want, model.size()));
        for (size_t i = 0; i < n; ++i) {
          ASSERT_EQ(out[i], model.front());
          model.pop_front();
        }
        break;
      }
    }
    ASSERT_EQ(q.size(), model.size());
  }
}

}  // namespace
