#include "tools/keldor/terrain_gen.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "tools/keldor/noise.h"
#include "tools/keldor/parallel.h"

namespace keldor {
namespace {

constexpr int W = Heightmap::kWidth;
constexpr int H = Heightmap::kHeight;
constexpr int N = W * H;

// The free-flight area (grid samples) and the part of it where the lake is placed.
constexpr float kBoxCentreA = 1728, kBoxCentreB = 440;
constexpr int kLakeMinA = 1450, kLakeMaxA = 1950, kLakeMinB = 260, kLakeMaxB = 620;

constexpr int kRiverCells = 3000;  // catchment (samples) from which a stream cuts a valley
constexpr int kMaxLakeCells = 30000;

float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

const int kDa[8] = {1, -1, 0, 0, 1, 1, -1, -1};
const int kDb[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// Rolling land, with ranges of ridged mountains where a coarse mask allows them; the mask is
// raised round the free-flight area so that the flying has mountains to see.
Field base_terrain(uint64_t seed) {
  Noise warp_a(seed * 7 + 1), warp_b(seed * 7 + 2), land(seed * 7 + 3), mask(seed * 7 + 4),
      ridges(seed * 7 + 5), hills(seed * 7 + 6);
  Field f;
  parallel_for(H, [&](int b) {
    for (int a = 0; a < W; ++a) {
      float x = a + 140 * warp_a.fbm(a / 700.f, b / 700.f, 4);
      float y = b + 140 * warp_b.fbm(a / 700.f + 40, b / 700.f + 40, 4);
      float dx = (a - kBoxCentreA) / 650, dy = (b - kBoxCentreB) / 650;
      float bias = 0.45f * std::exp(-(dx * dx + dy * dy));
      float m = smoothstep(-0.1f, 0.4f, mask.fbm(x / 1100, y / 1100, 3) + bias);
      float r = ridges.ridged(x / 260, y / 260, 6);
      f.at(a, b) = 45 * land.fbm(x / 1500, y / 1500, 5) + m * (40 + 160 * r) * (0.6f + 0.4f * r) +
                   25 * hills.fbm(x / 150, y / 150, 6);
    }
  });
  return f;
}

// Drainage by priority flood from the edges of the region: every sample gets the neighbour it
// drains to (parent, -1 at the edge) and `order` lists samples so that a parent always comes
// before the samples draining into it. Hollows drain across their fill level to the spill
// point; across such flats the flood follows a faint noise surface, so that streams meander
// instead of running in straight lines.
struct Drainage {
  std::vector<int32_t> order;
  std::vector<int32_t> parent;
};

Drainage drain(const Field& f, uint64_t seed) {
  Drainage d;
  d.parent.assign(N, -1);
  d.order.reserve(N);
  std::vector<float> level(f.v), jitter(N);
  Noise meander(seed * 7 + 9);
  parallel_for(H, [&](int b) {
    for (int a = 0; a < W; ++a) jitter[b * W + a] = meander.fbm(a / 90.f, b / 90.f, 4);
  });
  std::vector<uint8_t> closed(N, 0);
  struct Item {
    float level, jitter;
    int32_t index;
    bool operator>(const Item& o) const {
      if (level != o.level) return level > o.level;
      if (jitter != o.jitter) return jitter > o.jitter;
      return index > o.index;
    }
  };
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  auto push = [&](int32_t i) {
    closed[i] = 1;
    open.push({level[i], jitter[i], i});
  };
  for (int a = 0; a < W; ++a) {
    push(a);
    push((H - 1) * W + a);
  }
  for (int b = 1; b < H - 1; ++b) {
    push(b * W);
    push(b * W + W - 1);
  }
  while (!open.empty()) {
    int32_t c = open.top().index;
    open.pop();
    d.order.push_back(c);
    int ca = c % W, cb = c / W;
    for (int k = 0; k < 8; ++k) {
      int na = ca + kDa[k], nb = cb + kDb[k];
      if (na < 0 || na >= W || nb < 0 || nb >= H) continue;
      int n = nb * W + na;
      if (closed[n]) continue;
      d.parent[n] = c;
      level[n] = std::max(level[n], level[c]);
      push(n);
    }
  }
  return d;
}

// Largest value of carve - slope x distance over the neighbourhood, by two chamfer passes; the
// slope may differ from sample to sample, and `source` (when given) carries along the carve
// value of the sample each result came from.
void spread_down(std::vector<float>& carve, const std::vector<float>& slope,
                 std::vector<float>* source) {
  auto relax = [&](int to, int from, float factor) {
    float v = carve[from] - slope[to] * factor;
    if (v > carve[to]) {
      carve[to] = v;
      if (source) (*source)[to] = (*source)[from];
    }
  };
  constexpr float kDiagonal = 1.41421f;
  for (int b = 0; b < H; ++b) {
    for (int a = 0; a < W; ++a) {
      int i = b * W + a;
      if (a > 0) relax(i, i - 1, 1);
      if (b > 0) {
        relax(i, i - W, 1);
        if (a > 0) relax(i, i - W - 1, kDiagonal);
        if (a < W - 1) relax(i, i - W + 1, kDiagonal);
      }
    }
  }
  for (int b = H - 1; b >= 0; --b) {
    for (int a = W - 1; a >= 0; --a) {
      int i = b * W + a;
      if (a < W - 1) relax(i, i + 1, 1);
      if (b < H - 1) {
        relax(i, i + W, 1);
        if (a < W - 1) relax(i, i + W + 1, kDiagonal);
        if (a > 0) relax(i, i + W - 1, kDiagonal);
      }
    }
  }
}

// Cuts a valley along every stream whose catchment is large enough, deeper downstream; the
// stream bed never rises on its way to the edge, so streams cut through the rims of hollows.
std::vector<int32_t> carve_rivers(Field& f, const Drainage& d, uint64_t seed,
                                  std::vector<uint8_t>& river) {
  std::vector<int32_t> acc(N, 1);
  for (size_t k = N; k-- > 0;) {
    int32_t c = d.order[k];
    if (d.parent[c] >= 0) acc[d.parent[c]] += acc[c];
  }
  river.assign(N, 0);
  std::vector<float> bed(N, 0.f);
  for (int i = 0; i < N; ++i) {
    if (acc[i] >= kRiverCells) {
      river[i] = 1;
      bed[i] = f.v[i] - (4 + 4 * std::log2(static_cast<float>(acc[i]) / kRiverCells));
    }
  }
  for (size_t k = N; k-- > 0;) {
    int32_t c = d.order[k];
    int32_t p = d.parent[c];
    if (river[c] && p >= 0 && river[p]) bed[p] = std::min(bed[p], bed[c]);
  }
  // The valley sides fall away from the bed with a slope that wanders across the region,
  // concave like worn river valleys: the carve eases off with the square of the distance.
  std::vector<float> carve(N, 0.f), depth(N, 0.f), slope(N);
  for (int i = 0; i < N; ++i) {
    if (river[i]) carve[i] = depth[i] = f.v[i] - bed[i];
  }
  Noise wander(seed * 7 + 8);
  parallel_for(H, [&](int b) {
    for (int a = 0; a < W; ++a)
      slope[b * W + a] = 0.8f + 0.4f * (1 + wander.fbm(a / 300.f, b / 300.f, 3));
  });
  spread_down(carve, slope, &depth);
  for (int i = 0; i < N; ++i) {
    if (carve[i] > 0) f.v[i] -= carve[i] * carve[i] / depth[i];
  }
  return acc;
}

// Dams the largest stream in the lake area: the samples of its catchment that lie below the
// chosen water level and connect to the dam become a flat lake, the ground just below the dam
// is raised to hold it, and a spillway lets the stream out.
void make_lake(Field& f, const Drainage& d, const std::vector<int32_t>& acc,
               const std::vector<uint8_t>& river, TerrainSummary& summary) {
  int dam = -1;
  for (int b = kLakeMinB; b <= kLakeMaxB; ++b) {
    for (int a = kLakeMinA; a <= kLakeMaxA; ++a) {
      int i = b * W + a;
      if (river[i] && (dam < 0 || acc[i] > acc[dam])) dam = i;
    }
  }
  if (dam < 0) {  // no stream there: take the lowest ground of the area
    for (int b = kLakeMinB; b <= kLakeMaxB; ++b) {
      for (int a = kLakeMinA; a <= kLakeMaxA; ++a) {
        int i = b * W + a;
        if (dam < 0 || f.v[i] < f.v[dam]) dam = i;
      }
    }
  }
  std::vector<uint8_t> catchment(N, 0);
  catchment[dam] = 1;
  for (int32_t c : d.order) {
    if (d.parent[c] >= 0 && catchment[d.parent[c]]) catchment[c] = 1;
  }

  std::vector<int32_t> region;
  std::vector<uint8_t> seen(N, 0);
  auto flood = [&](float level) {
    for (int32_t i : region) seen[i] = 0;
    region.clear();
    region.push_back(dam);
    seen[dam] = 1;
    for (size_t k = 0; k < region.size() && region.size() <= kMaxLakeCells; ++k) {
      int ca = region[k] % W, cb = region[k] / W;
      for (int j = 0; j < 8; ++j) {
        int na = ca + kDa[j], nb = cb + kDb[j];
        if (na < 1 || na >= W - 1 || nb < 1 || nb >= H - 1) continue;
        int n = nb * W + na;
        if (seen[n] || !catchment[n] || f.v[n] >= level) continue;
        seen[n] = 1;
        region.push_back(n);
      }
    }
    return region.size() <= kMaxLakeCells;
  };
  float low = f.v[dam] + 0.5f, high = f.v[dam] + 60;
  for (int it = 0; it < 24; ++it) {
    float mid = (low + high) / 2;
    (flood(mid) ? low : high) = mid;
  }
  const float level = low;
  flood(level);
  std::vector<float> dist(N, 0.f);
  for (int32_t i : region) f.v[i] = level, dist[i] = 20;
  spread_down(dist, std::vector<float>(N, 1.f), nullptr);  // 20 - distance from the shore
  for (int i = 0; i < N; ++i) {
    if (dist[i] > 0 && dist[i] < 20) {
      float shore = 20 - dist[i];
      f.v[i] = std::max(f.v[i], level + 1.2f - 0.9f * (shore - 1));
    }
  }
  int c = d.parent[dam];
  for (int k = 0; k < 30 && c >= 0; ++k, c = d.parent[c]) {
    f.v[c] = std::min(f.v[c], level - 0.4f - 0.35f * k);
  }
  summary.lake_cells = static_cast<int>(region.size());
  summary.lake_a = dam % W;
  summary.lake_b = dam / W;
}

// The free flight starts one unit over the ground at (1478.75, 114.75) looking north, level,
// and a user who touches nothing flies straight on. A valley is opened northwards from there:
// its floor is flat round the start, then falls gently (about 4 degrees) for 130 samples,
// with sides that rise back into the land, so that the aircraft flies on over falling ground
// with the slopes in view. The ground is only lowered, never raised.
void open_start_valley(Heightmap& map) {
  constexpr int kStartA = 1479, kStartB = 115;
  constexpr int kFloorHalfWidth = 14;  // samples either side of the axis at the floor height
  constexpr int kFlatUntil = kStartB + 8, kFallUntil = kStartB + 130;
  constexpr float kFall = 0.3f;  // height steps per sample northwards (1.2 world units in 16)
  const float start = map.at(kStartA, kStartB);
  for (int b = kStartB - 24; b <= kFallUntil + 24; ++b) {
    float floor = start - kFall * std::clamp(b - kFlatUntil, 0, kFallUntil - kFlatUntil);
    // Past its ends the valley closes: the floor rises steeply back into the land.
    int beyond = std::max({0, kStartB - 12 - b, b - kFallUntil});
    floor += 2.0f * beyond * beyond;
    for (int a = kStartA - 60; a <= kStartA + 60; ++a) {
      float side = std::max(0, std::abs(a - kStartA) - kFloorHalfWidth);
      float cap = floor + side * side / 10.f;
      uint8_t& h = map.at(a, b);
      if (cap < h) h = static_cast<uint8_t>(std::max(0.f, std::floor(cap)));
    }
  }
}

}  // namespace

Heightmap generate_terrain(uint64_t seed, TerrainSummary* summary) {
  TerrainSummary local;
  TerrainSummary& s = summary ? *summary : local;
  Field f = base_terrain(seed);
  Drainage d = drain(f, seed);
  std::vector<uint8_t> river;
  std::vector<int32_t> acc = carve_rivers(f, d, seed, river);
  s.river_cells = static_cast<int>(std::count(river.begin(), river.end(), 1));
  make_lake(f, d, acc, river, s);
  Heightmap map = quantize(f);
  s.lake_height = map.at(s.lake_a, s.lake_b);
  open_start_valley(map);
  return map;
}

}  // namespace keldor
