/*
 * Turns an elevation file into the height grid. import_dem loads the whole file, picks a parser by
 * extension and hands the resulting Elevation to resample_to_grid, which crops, interpolates and
 * quantizes it. Both parsers check the byte count against the dimensions before they touch a
 * sample, and return an empty optional with a reason on failure. Voids are filled before
 * resampling, because a single NaN would spread through the interpolation.
 */
#include "tools/keldor/dem_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>

namespace keldor {
namespace {

constexpr int64_t kMaxSamples = 200'000'000;  // larger models are refused, not read
// Two bytes for each sample of the largest model, plus 4096 for the header: 400,004,096 bytes.
constexpr uint64_t kMaxFileBytes = 2 * kMaxSamples + 4096;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Voids take the value of the nearest sample that has one (breadth first from all of them).
bool fill_voids(Elevation& m) {
  std::vector<int64_t> queue;
  for (int64_t i = 0; i < static_cast<int64_t>(m.z.size()); ++i) {
    if (!std::isnan(m.z[i])) queue.push_back(i);
  }
  if (queue.empty()) return false;
  // The queue is walked by index and grows meanwhile; a filled sample is no longer NaN, so none
  // enters twice. A row of 5, void, void, 9 becomes 5, 5, 9, 9.
  for (size_t k = 0; k < queue.size(); ++k) {
    int64_t i = queue[k];
    int x = static_cast<int>(i % m.width), y = static_cast<int>(i / m.width);
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d) {
      int nx = x + dx[d], ny = y + dy[d];
      if (nx < 0 || nx >= m.width || ny < 0 || ny >= m.height) continue;
      int64_t n = static_cast<int64_t>(ny) * m.width + nx;
      if (std::isnan(m.z[n])) {
        m.z[n] = m.z[i];
        queue.push_back(n);
      }
    }
  }
  return true;
}

}  // namespace

std::optional<Elevation> parse_hgt(std::span<const uint8_t> bytes, std::string* error) {
  int side = 0;
  // The format has no header, so the length alone gives the side: 2,884,802 bytes mean 1201.
  if (bytes.size() == 2u * 1201 * 1201) side = 1201;
  if (bytes.size() == 2u * 3601 * 3601) side = 3601;
  if (!side) {
    fail(error, "not an SRTM tile: " + std::to_string(bytes.size()) +
                    " bytes, expected 1201 x 1201 or 3601 x 3601 samples of 2 bytes");
    return std::nullopt;
  }
  Elevation m{side, side, std::vector<float>(static_cast<size_t>(side) * side)};
  for (size_t i = 0; i < m.z.size(); ++i) {
    // Samples are big-endian and signed, and the cast restores the sign: FF 9C is 65436, which
    // becomes -100.
    auto v = static_cast<int16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    m.z[i] = v == -32768 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v);
  }
  if (!fill_voids(m)) {
    fail(error, "the tile holds no elevations, only voids");
    return std::nullopt;
  }
  return m;
}

std::optional<Elevation> parse_pgm(std::span<const uint8_t> bytes, std::string* error) {
  size_t pos = 0;
  auto skip_space = [&] {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(bytes[pos])) {
        ++pos;
      } else {
        break;
      }
    }
  };
  // Gives -1 when there are no digits or the value passes the limit. The loop stops at the first
  // value above the limit, so a long run of digits cannot overflow v.
  auto number = [&](int64_t limit) -> int64_t {
    skip_space();
    int64_t v = 0;
    size_t start = pos;
    while (pos < bytes.size() && std::isdigit(bytes[pos]) && v <= limit)
      v = v * 10 + (bytes[pos++] - '0');
    if (pos == start || v > limit) return -1;
    return v;
  };
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') {
    fail(error, "not a binary PGM image (no P5 signature)");
    return std::nullopt;
  }
  pos = 2;
  // The three initializers run from left to right, which matches the order of the fields in the
  // header.
  int64_t w = number(1'000'000), h = number(1'000'000), maxval = number(65535);
  if (w <= 0 || h <= 0 || maxval <= 0) {
    fail(error, "malformed PGM header");
    return std::nullopt;
  }
  // Both sides are at most 1,000,000 here, so the product fits easily in 64 bits.
  if (w * h > kMaxSamples || w < 2 || h < 2) {
    fail(error, "PGM image of " + std::to_string(w) + " x " + std::to_string(h) +
                    " samples is outside the supported size");
    return std::nullopt;
  }
  // skip_space would be wrong here: a first sample that happens to equal a space or '#' would be
  // swallowed as header.
  if (pos >= bytes.size() || !std::isspace(bytes[pos])) {
    fail(error, "malformed PGM header");
    return std::nullopt;
  }
  ++pos;  // the single whitespace before the samples
  const int sample_bytes = maxval < 256 ? 1 : 2;
  const uint64_t need = static_cast<uint64_t>(w * h) * sample_bytes;
  if (bytes.size() - pos < need) {
    fail(error, "PGM image is truncated: " + std::to_string(bytes.size() - pos) + " of " +
                    std::to_string(need) + " sample bytes");
    return std::nullopt;
  }
  Elevation m{static_cast<int>(w), static_cast<int>(h), std::vector<float>(w * h)};
  const uint8_t* p = bytes.data() + pos;
  for (size_t i = 0; i < m.z.size(); ++i) {
    int v = sample_bytes == 1 ? p[i] : (p[2 * i] << 8 | p[2 * i + 1]);
    // Samples above the declared maximum are held to it.
    m.z[i] = static_cast<float>(std::min<int>(v, static_cast<int>(maxval)));
  }
  return m;
}

Heightmap resample_to_grid(Elevation m) {
  constexpr int W = Heightmap::kWidth, H = Heightmap::kHeight;
  // Crop about the centre to the grid's shape.
  double cw = m.width, ch = m.height;
  // Cross-multiplying compares the shapes without dividing. A 3601 x 3601 tile is too tall, so ch
  // becomes 3601 * 1792 / 2816, about 2291.5, and y0 about 654.7.
  if (cw * H > ch * W) {
    cw = ch * W / H;
  } else {
    ch = cw * H / W;
  }
  const double x0 = (m.width - cw) / 2, y0 = (m.height - ch) / 2;
  // Clamping repeats the edge samples, since the outermost grid points can ask for a row or column
  // just outside the model.
  auto z = [&](int x, int y) {
    return m.z[static_cast<size_t>(std::clamp(y, 0, m.height - 1)) * m.width +
               std::clamp(x, 0, m.width - 1)];
  };
  Field f;
  for (int b = 0; b < H; ++b) {
    // B counts northwards, the model's rows southwards.
    double y = y0 + (H - 1 - b + 0.5) * ch / H - 0.5;
    // floor, unlike a plain cast, keeps the fraction in 0..1 for negative positions: -0.25 gives
    // row -1 and ty 0.75.
    int yi = static_cast<int>(std::floor(y));
    float ty = static_cast<float>(y - yi);
    for (int a = 0; a < W; ++a) {
      // The half-sample shifts line up sample centres, so an uncropped model of the grid's own
      // size gives x = a.
      double x = x0 + (a + 0.5) * cw / W - 0.5;
      int xi = static_cast<int>(std::floor(x));
      float tx = static_cast<float>(x - xi);
      float top = z(xi, yi) + tx * (z(xi + 1, yi) - z(xi, yi));
      float bottom = z(xi, yi + 1) + tx * (z(xi + 1, yi + 1) - z(xi, yi + 1));
      f.at(a, b) = top + ty * (bottom - top);
    }
  }
  // The scale is set after the crop, so peaks outside it have no influence.
  return quantize(f);
}

std::optional<Heightmap> import_dem(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    fail(error, "cannot read " + file.string() + ": " + ec.message());
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    fail(error, file.string() + " is too large for an elevation model");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  std::ifstream in(file, std::ios::binary);
  // This one test catches both a failed open and a short read.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    fail(error, "cannot read " + file.string());
    return std::nullopt;
  }
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  std::string why;
  auto model = ext == ".hgt" ? parse_hgt(bytes, &why) : parse_pgm(bytes, &why);
  if (!model) {
    fail(error, file.string() + ": " + why);
    return std::nullopt;
  }
  return resample_to_grid(std::move(*model));
}

}  // namespace keldor
