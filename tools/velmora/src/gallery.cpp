/*
 * Reads picture files into checked lists of text and command pieces, and turns such a list back
 * into the bytes to send. load passes each file through parse and adds only those without a
 * problem, so one bad piece keeps the whole picture out. parse stores the name in lower case and
 * find lowers its key to match. render_picture does no checking of its own and relies on parse
 * having done it.
 */
#include "tools/velmora/src/gallery.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/program_info.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxTextLine = 79;
constexpr std::size_t kMaxFileBytes = 256 * 1024;

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

bool printable(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 32 && c < 127) || (c >= 128 && c < 255);
  });
}

}  // namespace

// On false, out may hold the pieces read so far, so the caller must drop it. Empty lines are
// skipped but still counted, which keeps the line number in problem right.
bool Gallery::parse(std::string_view name, std::string_view text, Picture& out,
                    std::string& problem) {
  out = Picture{lower(name), {}};
  std::size_t line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto pieces = pxl::split_line(line);
    // Only text that closes its line is marked; a line ending in a command gets no CR LF from
    // render_picture.
    if (!pieces.empty() && !pieces.back().command) pieces.back().line_end = true;
    for (auto& piece : pieces) {
      if (piece.command) {
        auto v = pxl::check_body(piece.text);
        if (v != pxl::Verdict::ok) {
          problem = "line " + std::to_string(line_no) + ": " + std::string(pxl::verdict_text(v));
          return false;
        }
      } else if (!printable(piece.text) || piece.text.size() > kMaxTextLine) {
        problem = "line " + std::to_string(line_no) + ": text with control characters or too long";
        return false;
      }
      if (!piece.text.empty() || piece.command) out.items.push_back(std::move(piece));
    }
  }
  if (out.items.empty()) {
    problem = "no commands";
    return false;
  }
  return true;
}

Gallery Gallery::load(const std::filesystem::path& dir, std::vector<std::string>& problems) {
  Gallery g;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec) && lower(entry.path().extension().string()) == ".pxl")
      files.push_back(entry.path());
  }
  if (ec) problems.push_back(dir.string() + ": " + ec.message());
  // Directory order is unspecified, so sorting fixes which file wins when two names differ only in
  // case: add lets the later one replace the earlier.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string text;
    // One byte over the limit is asked for, so 262,144 bytes pass and a longer file shows itself
    // without its size being looked up. A file that cannot be opened reads as 0 bytes and ends as
    // "no commands".
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
      problems.push_back(f.string() + ": file too large");
      continue;
    }
    Picture p;
    std::string problem;
    if (parse(f.stem().string(), text, p, problem)) {
      g.add(std::move(p));
    } else {
      problems.push_back(f.string() + ": " + problem);
    }
  }
  return g;
}

// May move the stored pictures, so a pointer from find must not be kept across a call.
void Gallery::add(Picture p) {
  auto it = std::find_if(pictures_.begin(), pictures_.end(),
                         [&](const Picture& q) { return q.name == p.name; });
  if (it != pictures_.end()) {
    *it = std::move(p);
  } else {
    pictures_.push_back(std::move(p));
  }
}

const Picture* Gallery::find(std::string_view name) const {
  std::string key = lower(name);
  for (const auto& p : pictures_) {
    if (p.name == key) return &p;
  }
  return nullptr;
}

std::string render_picture(const Picture& p, bool music) {
  std::string out;
  for (const auto& item : p.items) {
    if (item.command) {
      if (!music && pxl::is_music(item.text)) continue;
      out += pxl::frame(item.text);
    } else {
      // Text followed by a command on its line keeps the cursor where the text ends, so a
      // caption on the bottom row does not scroll the picture.
      out += item.text;
      if (item.line_end) out += "\r\n";
    }
  }
  return out;
}

// The result need not exist: a given option is returned unchecked, and a failed search gives the
// first place tried.
std::filesystem::path find_data_dir(const std::string& option, const std::filesystem::path& exe) {
  if (!option.empty()) return option;
  auto found = pc::find_data_dir("velmora", "velmora-data", exe.parent_path(), "pictures");
  return found.dir ? *found.dir : found.tried.front();
}

}  // namespace velmora
