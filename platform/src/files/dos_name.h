#pragma once
// DOS 8.3 names: checking, the upper-case form, and the 11-character form that wildcard
// matching compares.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc::files {

// The upper-case form of an 8.3 name ("a.txt " -> "A.TXT", "a." -> "A"); blanks around it
// are dropped. nullopt for a name with a path part, a forbidden character or a part too
// long. With `wild`, "*" and "?" are allowed (a pattern).
std::optional<std::string> canonical_name(std::string_view name, bool wild = false);

// Like canonical_name, but raises error 64 for a bad name.
std::string checked_name(std::string_view name, bool wild = false);

bool has_wildcards(std::string_view name);

// A canonical name or pattern as its 11 fixed positions: 8 for the name, 3 for the
// extension, blank-padded; "*" has become "?" up to the end of its part.
std::array<char, 11> fixed_form(std::string_view canonical);

}  // namespace pc::files
