/*
 * Turns phonebook text into a list of dialable entries and keeps that list in step with a file
 * that may change while the machine runs. Text, file and built-in loading share one private
 * reader, which either throws at a bad line or skips it and records why. PhonebookSource starts
 * from the built-in book, then at each look compares the file's stat data with the last stamp and
 * loads again only on a difference.
 */
#include "serial/phonebook.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pc::serial {
namespace {

// The service's local numbers, also reached in the forms with its home area code 617.
const char* const kServiceNumbers[] = {"5550112", "5550124", "5550196"};
// The empty prefix lets the bare local number match too: 5550112, 6175550112 and 16175550112 are
// all accepted.
const char* const kAreaPrefixes[] = {"", "617", "1617"};

bool loopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

}  // namespace

bool service_number(const std::string& digits) {
  for (const char* n : kServiceNumbers)
    for (const char* prefix : kAreaPrefixes)
      if (digits == std::string(prefix) + n) return true;
  return false;
}

Phonebook Phonebook::builtin() {
  return parse(std::string(formats::builtin_phonebook_text()));
}

Phonebook Phonebook::parse(const std::string& text, const std::string& source) {
  return read(text, source, nullptr);
}

Phonebook Phonebook::parse_skipping(const std::string& text, const std::string& source,
                                    std::vector<std::string>& skipped) {
  return read(text, source, &skipped);
}

// A null `skipped` selects strict reading, where the first bad line throws and the partly filled
// book is lost; otherwise the reason is recorded and reading goes on.
Phonebook Phonebook::read(const std::string& text, const std::string& source,
                          std::vector<std::string>* skipped) {
  Phonebook b;
  const formats::PhonebookFile f = formats::parse_phonebook(text);
  for (size_t i = 0; i < f.lines.size(); ++i) {
    const formats::PhoneLine& l = f.lines[i];
    if (l.kind == formats::PhoneLine::kBad) {
      std::string why = source + " line " + std::to_string(i + 1) + ": " + l.error;
      if (!skipped) throw std::runtime_error(why);
      skipped->push_back(std::move(why));
    }
    if (l.kind != formats::PhoneLine::kEntry) continue;
    PhoneEntry e;
    e.digits = l.entry.digits;
    e.host = l.entry.host;
    e.port = l.entry.port;
    e.telnet = l.entry.telnet;
    e.speed = l.entry.speed;
    // The service's own numbers on this machine may start its demo service (Modem).
    e.service = service_number(e.digits) && loopback(e.host);
    b.entries_.push_back(e);
  }
  return b;
}

Phonebook Phonebook::load(const std::filesystem::path& path, const std::string& source,
                          std::vector<std::string>* skipped) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(source + ": cannot read " + path.string());
  std::stringstream ss;
  ss << f.rdbuf();
  return read(ss.str(), source, skipped);
}

std::optional<PhoneEntry> Phonebook::find(const std::string& number) const {
  std::string d = dial_digits(number);
  if (d.empty()) return std::nullopt;
  // Entries are searched in file order, so the first of two with the same digits wins.
  for (const PhoneEntry& e : entries_)
    if (e.digits == d) return e;
  return std::nullopt;
}

PhonebookSource::PhonebookSource(std::function<std::filesystem::path()> locate, std::string source,
                                 bool required)
    : book_(Phonebook::builtin()),
      locate_(std::move(locate)),
      source_(std::move(source)),
      required_(required) {
  refresh(true);
}

// The reference is to the member itself: a later call may replace the entries behind it.
const Phonebook& PhonebookSource::current() {
  if (locate_) refresh(false);
  return book_;
}

void PhonebookSource::refresh(bool start) {
  const std::filesystem::path path = locate_();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (start && required_) throw std::runtime_error(source_ + ": cannot read " + path.string());
    // A file that is gone: the built-in numbers again, unless the book was named.
    if (seen_ && !required_) book_ = Phonebook::builtin();
    // Forgetting the stamp makes a file that comes back be read again, even the same one moved
    // back with its inode, size and time unchanged.
    seen_.reset();
    return;
  }
  const Stamp now{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  if (seen_ && *seen_ == now) return;
  // Stamped before loading, so a file that fails to load is reported once and tried again only
  // after it changes.
  seen_ = now;
  // Only a named file that does not read stops the start. Once running, and for the
  // working folder's file (there for every program), the lines that read are used.
  const bool strict = start && required_;
  std::vector<std::string> skipped;
  try {
    // The assignment happens only after load returns, so a throw leaves book_ as it was.
    book_ = Phonebook::load(path, source_, strict ? nullptr : &skipped);
  } catch (const std::runtime_error& e) {
    if (strict) throw;
    std::fprintf(stderr, "%s; %s\n", e.what(),
                 start ? "the built-in phonebook is used" : "the phonebook read before stays");
  }
  for (const std::string& s : skipped) std::fprintf(stderr, "%s: line skipped\n", s.c_str());
}

}  // namespace pc::serial
