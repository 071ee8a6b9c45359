#pragma once
// The incoming streams the korvel benchmarks feed the terminal: plain text, colour-dense ANSI
// text as a service's screens look at their densest, and a denser mix with a colour change
// before every 2 to 5 characters, cursor moves and erases. Each is a block the far end sends
// again and again; every block is the same for the same arguments.
#include <cstdint>
#include <string>

namespace bench_streams {

// Numbered lines of words, cut at `bytes`.
inline std::string plain_block(size_t bytes = 65536) {
  std::string s;
  const std::string words =
      "the quick brown fox jumps over the lazy dog while the talk line goes on ";
  for (int line = 0; s.size() < bytes; ++line) {
    s += std::to_string(line) + " ";
    s += words.substr(size_t(line) % 9, 60);
    s += "\r\n";
  }
  s.resize(bytes);
  return s;
}

// A colour change every few characters, bold on and off, backgrounds, cursor positioning and
// line clearing. `whole_sequences`: cut before the last sequence that crosses `bytes`, so
// that blocks follow one another cleanly; otherwise cut at `bytes` exactly.
inline std::string ansi_block(size_t bytes = 65536, bool whole_sequences = true) {
  std::string s;
  const char* fg[] = {"31", "32", "33", "34", "35", "36", "37"};
  for (int i = 0; s.size() < bytes; ++i) {
    if (i % 40 == 0) s += "\x1b[" + std::to_string(i / 40 % 24 + 1) + ";1H\x1b[K";
    s += "\x1b[" + std::string(i % 2 ? "1;" : "0;") + fg[i % 7] + "m";
    if (i % 5 == 0) s += "\x1b[4" + std::to_string(i % 8) + "m";
    s += "txt";
    if (i % 13 == 0) s += "\x1b[0m";
  }
  if (whole_sequences)
    s.resize(s.rfind('\x1b', bytes));
  else
    s.resize(bytes);
  return s;
}

// A colour sequence (one to three values) before every 2 to 5 characters, and among them
// cursor positioning, relative moves, saved and restored positions, line erases and line
// ends; now and then a whole-screen clear. Ends on a whole sequence.
inline std::string dense_block(size_t bytes = 65536) {
  std::string s;
  uint32_t x = 12345;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  const char* text = "Velmora talk line: members online, new mail, files and games ";
  size_t t = 0;
  while (s.size() < bytes) {
    s += "\x1b[";
    int values = 1 + int(next(3));
    for (int v = 0; v < values; ++v) {
      if (v) s += ';';
      uint32_t k = next(4);
      s += k == 0   ? std::to_string(next(2))
           : k == 1 ? std::to_string(30 + next(8))
           : k == 2 ? std::to_string(40 + next(8))
                    : std::to_string(next(2) ? 1 : 0);
    }
    s += 'm';
    for (uint32_t n = 2 + next(4); n > 0; --n) {
      s += text[t];
      t = (t + 1) % 61;
    }
    switch (next(24)) {
      case 0:
        s += "\x1b[" + std::to_string(1 + next(24)) + ";" + std::to_string(1 + next(80)) + "H";
        break;
      case 1:
        s += "\x1b[" + std::to_string(1 + next(5)) + "ABCD"[next(4)];
        break;
      case 2:
        s += "\x1b[K";
        break;
      case 3:
        s += "\r\n";
        break;
      case 4:
        s += next(2) ? "\x1b[s" : "\x1b[u";
        break;
      case 5:
        if (next(40) == 0) s += "\x1b[2J";
        break;
      default:
        break;
    }
  }
  return s;
}

}  // namespace bench_streams
