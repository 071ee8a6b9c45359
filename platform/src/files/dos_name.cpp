/*
 * Checks and normalises 8.3 names and compares them with wildcard patterns. Names pass through
 * canonical_name, which trims blanks, splits at the first dot, validates both parts and
 * upper-cases them; checked_name turns its refusal into an exception, while valid_dos_name and
 * dos_wildcard_match turn it into false. Matching then expands both sides with fixed_form, so that
 * it comes down to comparing eleven positions. Nothing here touches the disk or keeps state.
 */
#include "files/dos_name.h"

#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"

namespace pc::files {
namespace {

constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;

// Characters DOS refuses in a name. Names here are printable ASCII, so that a host file
// name is always plain text; a blank inside a name is refused as well.
bool allowed_char(unsigned char c, bool wild) {
  if (c <= ' ' || c >= 127) return false;
  if (c == '*' || c == '?') return wild;
  return std::strchr("\"+,./:;<=>[\\]|", c) == nullptr;
}

bool valid_part(std::string_view part, size_t max_len, bool wild) {
  if (part.size() > max_len) return false;
  for (unsigned char c : part)
    if (!allowed_char(c, wild)) return false;
  return true;
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

void fill_part(std::array<char, 11>& out, size_t at, size_t len, std::string_view part) {
  for (size_t i = 0; i < len; ++i) {
    if (i < part.size() && part[i] == '*') {
      for (; i < len; ++i) out[at + i] = '?';
      return;
    }
    out[at + i] = i < part.size() ? part[i] : ' ';
  }
}

}  // namespace

std::optional<std::string> canonical_name(std::string_view name, bool wild) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  // One dot at most, and never a name made only of dots ("." and ".." are not files).
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  if (!valid_part(base, kBaseLen, wild) || !valid_part(ext, kExtLen, wild)) return std::nullopt;
  std::string out;
  for (char c : base) out.push_back(upper(c));
  if (!ext.empty()) {
    out.push_back('.');
    for (char c : ext) out.push_back(upper(c));
  }
  return out;
}

std::string checked_name(std::string_view name, bool wild) {
  auto c = canonical_name(name, wild);
  if (!c) throw RuntimeError(kBadFileName, std::string(name));
  return *c;
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Expects canonical input: lengths are not checked here, and a part that is too long would be cut
// without notice.
std::array<char, 11> fixed_form(std::string_view canonical) {
  std::array<char, 11> out{};
  size_t dot = canonical.find('.');
  std::string_view base = canonical.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : canonical.substr(dot + 1);
  fill_part(out, 0, kBaseLen, base);
  fill_part(out, kBaseLen, kExtLen, ext);
  return out;
}

}  // namespace pc::files

namespace pc {

bool valid_dos_name(std::string_view name) {
  return files::canonical_name(name).has_value();
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  auto p = files::canonical_name(pattern, true);
  auto n = files::canonical_name(name);
  if (!p || !n) return false;
  auto pf = files::fixed_form(*p);
  auto nf = files::fixed_form(*n);
  // A "?" also accepts the blank padding, so "A?.TXT" matches both "A.TXT" and "AB.TXT". A pattern
  // without an extension has three blanks there, so "*" matches only names that have none, unlike
  // "*.*".
  for (size_t i = 0; i < pf.size(); ++i)
    if (pf[i] != '?' && pf[i] != nf[i]) return false;
  return true;
}

}  // namespace pc
