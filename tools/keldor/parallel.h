#pragma once
// Runs fn(i) for i in [0, n) on all cores, handing out indices one at a time so that uneven
// rows (long shadow rays) balance themselves.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace keldor {

template <typename Fn>
void parallel_for(int n, Fn&& fn) {
  int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 32u));
  threads = std::min(threads, n);
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) fn(i);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
}

}  // namespace keldor
