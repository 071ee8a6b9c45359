// The phonebook file: lines read as entries, comments and bad lines; written back with only
// changed entries reformatted; entries checked before they go into a file.
#include "formats/phonebook.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

// Parses each line on its own. The text must come back exactly as given whatever the kind, while
// the parsed entry may differ from it in spacing and in bytes a name cannot hold.
TEST(Phonebook, LinesReadAsEntriesCommentsAndBadLines) {
  struct Case {
    const char* line;
    PhoneLine::Kind kind;
    PhoneEntry entry;
  };
  // The third line shows that "telnet" and the speed come in either order, and that only the first
  // word starting with "#" opens the name: a later "#2" and the inner blanks stay, the trailing
  // blank goes. In "bbs:99#x" the "#" is inside a word, so it spoils the port instead of starting
  // a name. A control byte in a name reads as "?".
  const Case cases[] = {
      {"555-0124 127.0.0.1:6401 2400",
       PhoneLine::kEntry,
       {"555-0124", "5550124", "127.0.0.1", 6401, false, 2400, ""}},
      {"1 617 555 0124  bbs.example.org telnet 9600",
       PhoneLine::kEntry,
       {"1 617 555 0124", "16175550124", "bbs.example.org", 23, true, 9600, ""}},
      {"555-2000 [::1]:2323 9600 telnet  # The Club  #2 ",
       PhoneLine::kEntry,
       {"555-2000", "5552000", "::1", 2323, true, 9600, "The Club  #2"}},
      {"555-2000\tbbs:99#x", PhoneLine::kBad, {}},
      {"555-2000 bbs # ", PhoneLine::kEntry, {"555-2000", "5552000", "bbs", 23, false, 0, ""}},
      {"555-2000 bbs #A\x01name",
       PhoneLine::kEntry,
       {"555-2000", "5552000", "bbs", 23, false, 0, "A?name"}},
      {"# 555-0124 host:1", PhoneLine::kOther, {}},
      {"   ", PhoneLine::kOther, {}},
      {"host:23", PhoneLine::kBad, {}},
      {"5551234", PhoneLine::kBad, {}},
      {"555 host:99999", PhoneLine::kBad, {}},
      {"555 host:23 fast", PhoneLine::kBad, {}},
      {"555 host:23 1234567", PhoneLine::kBad, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PhoneLine l = parse_phone_line(c.line);
    EXPECT_EQ(l.kind, c.kind);
    EXPECT_EQ(l.text, c.line);
    if (c.kind == PhoneLine::kEntry) {
      // Compared for entries only; the empty entry in the other rows is a filler.
      EXPECT_EQ(l.entry, c.entry);
    }
    EXPECT_EQ(l.error.empty(), c.kind != PhoneLine::kBad);
  }
}

TEST(Phonebook, OldFileWrittenBackUnchangedAndEditsTouchOnlyTheirLines) {
  const std::string old =
      "# the club\r\n\r\n555 1234  bbs.example.org:2323 telnet 9600\r\n"
      "nonsense here\r\n1-800-555-0000 [::1]:23\r\n";
  PhonebookFile f = parse_phonebook(old);
  EXPECT_TRUE(f.crlf);
  ASSERT_EQ(f.entry_lines(), (std::vector<size_t>{2, 4}));
  EXPECT_EQ(f.bad_lines(), 1u);
  EXPECT_EQ(format_phonebook(f), old);  // the bad line is kept as it was

  PhoneEntry added{"555-3000", "5553000", "127.0.0.1", 7000, false, 2400, "Local test"};
  f.add(added);
  PhoneEntry changed = f.lines[4].entry;
  changed.name = "Free line";
  changed.telnet = true;
  f.change(4, changed);
  f.remove(2);
  EXPECT_EQ(format_phonebook(f),
            "# the club\r\n\r\nnonsense here\r\n1-800-555-0000 [::1]:23 telnet # Free line\r\n"
            "555-3000 127.0.0.1:7000 2400 # Local test\r\n");
  // Reading the result again shows that the reformatted lines carry every field, digits included,
  // since the comparison covers the whole entry.
  PhonebookFile back = parse_phonebook(format_phonebook(f));
  ASSERT_EQ(back.entry_lines().size(), 2u);
  EXPECT_EQ(back.lines[3].entry, changed);
  EXPECT_EQ(back.lines[4].entry, added);
  EXPECT_EQ(back.find_digits("5553000"), 4u);
  // With its own line excepted, an entry does not count as a duplicate of itself.
  EXPECT_EQ(back.find_digits("5553000", 4), SIZE_MAX);
}

TEST(Phonebook, BuiltInTextHoldsEveryFormOfTheServiceNumbers) {
  PhonebookFile f = parse_phonebook(builtin_phonebook_text());
  EXPECT_EQ(f.bad_lines(), 0u);
  std::vector<std::string> digits;
  for (size_t i : f.entry_lines()) digits.push_back(f.lines[i].entry.digits);
  // Numbers match on their whole digit string, so 5550124, 6175550124 and 16175550124 need an
  // entry each. The list is in file order.
  EXPECT_EQ(digits, (std::vector<std::string>{"5550112", "5550124", "5550196", "6175550112",
                                              "6175550124", "6175550196", "16175550112",
                                              "16175550124", "16175550196", "5550177"}));
  EXPECT_EQ(f.lines[f.find_digits("5550177")].entry.port, 6402);
  EXPECT_EQ(f.lines[f.find_digits("5550124")].entry.name, "Velmora 2400 bit/s");
}

TEST(Phonebook, EntriesThatCannotBeWrittenAreRefused) {
  // Digits are derived from the number as given, so a row is refused for its own flaw and not for
  // digits that disagree with it.
  auto entry = [](std::string number, std::string host, std::string name) {
    return PhoneEntry{number, dial_digits(number), host, 23, false, 0, name};
  };
  struct Case {
    PhoneEntry e;
    bool ok;
  };
  // Refused rows include ones that would be written but read back differently: a blank at the end
  // of a number or the start of a name would be lost.
  const Case cases[] = {
      {entry("555-2000", "bbs.example.org", "The Club #2"), true},
      {entry("(617) 555-2000", "::1", "\x82t\x82"), true},  // code page 437 letters
      {entry("", "bbs", ""), false},
      {entry("#555", "bbs", ""), false},  // would read as a comment
      {entry("555-2000 ", "bbs", ""), false},
      {entry("555-x", "bbs", ""), false},
      {entry("555", "bad host", ""), false},
      {entry("555", "", ""), false},
      {entry("555", "bbs", "line\nbreak"), false},
      {entry("555", "bbs", " padded"), false},
      {entry("555", "bbs", std::string(kMaxPhoneName + 1, 'n')), false},
      {entry("555", std::string(kMaxPhoneHost + 1, 'h'), ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e.number + " | " + c.e.host + " | " + c.e.name);
    EXPECT_EQ(check_phone_entry(c.e).empty(), c.ok) << check_phone_entry(c.e);
  }
  PhoneEntry fast = entry("555", "bbs", "");
  // 1000000 has seven digits, one more than a line's speed may have.
  fast.speed = kMaxPhoneSpeed + 1;
  EXPECT_FALSE(check_phone_entry(fast).empty());
}

}  // namespace
}  // namespace formats
