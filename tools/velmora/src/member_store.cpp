/*
 * Holds the members in a map by lower-case name, filled from the members file once, by the
 * constructor. check and enrol copy what the slow work needs and hand it to offload_; their
 * completions carry the outcome on. enrol's completion puts the new member in members_ and
 * unsaved_, and save_soon then writes the whole map as one file. The work itself never touches the
 * store's fields, so they need no lock while calls and completions share a thread.
 */
#include "tools/velmora/src/member_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace velmora {
namespace {

constexpr const char* kHeader = "# velmora members: name, a tab, the password hash";
// A members file larger than this is not what the service wrote.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Zeroes the bytes before clear(), which would only set the length to 0 and leave the password in
// the buffer.
void wipe(std::string& secret) {
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

// Wipes the password whether or not hashing works, and sets hash only on success. The text
// libsodium makes holds the salt and the limits too, which is why check passes no cost when it
// verifies.
bool make_hash(std::string& password, HashCost cost, std::string& hash) {
  const unsigned long long ops =
      cost == HashCost::test ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const std::size_t mem =
      cost == HashCost::test ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  char out[crypto_pwhash_STRBYTES];
  const bool ok = crypto_pwhash_str(out, password.data(), password.size(), ops, mem) == 0;
  wipe(password);
  if (ok) hash = out;
  return ok;
}

bool looks_like_hash(std::string_view h) {
  return h.size() < crypto_pwhash_STRBYTES && h.rfind("$argon2", 0) == 0 &&
         std::all_of(h.begin(), h.end(),
                     [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 127; });
}

}  // namespace

bool valid_member_name(std::string_view name) {
  if (name.empty() || name.size() > kNameLength || name.front() == ' ' || name.back() == ' ')
    return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    // Neither a tab nor # gets through, so a name cannot be mistaken for the separator or a
    // comment line in the members file.
    return c < 128 &&
           (std::isalnum(c) || ch == ' ' || ch == '-' || ch == '_' || ch == '.' || ch == '\'');
  });
}

MemberStore::Offload MemberStore::inline_offload() {
  return [](std::function<void()> work, std::function<void()> done) {
    work();
    done();
  };
}

MemberStore::MemberStore(std::filesystem::path file, HashCost cost, Logger& log, Offload offload)
    : file_(std::move(file)), cost_(cost), log_(log), offload_(std::move(offload)) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  std::string nothing = "no member has this password";
  // Made with the same cost as new members' hashes, so that verifying against it takes as long. It
  // runs right here, not through offload_.
  if (!make_hash(nothing, cost_, dummy_hash_)) throw std::runtime_error("cannot hash passwords");
  load();
}

MemberStore::~MemberStore() {
  *alive_ = false;
}

std::string MemberStore::key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

bool MemberStore::exists(std::string_view name) const {
  return members_.count(key(name)) > 0;
}

void MemberStore::load() {
  if (file_.empty()) return;
  std::error_code ec;
  // When the test itself fails, ec is set and the file counts as unreadable below; taking it for
  // absent would let the next enrolment replace it.
  if (!std::filesystem::exists(file_, ec) && !ec) return;  // no member yet
  const auto bytes = std::filesystem::file_size(file_, ec);
  std::ifstream in(file_, std::ios::binary);
  if (ec || !in || bytes > kMaxFileBytes) {
    writable_ = false;
    log_.log(0, "members file " + file_.string() +
                    " cannot be read: returning members cannot sign in and nobody can enrol");
    return;
  }
  std::string line;
  std::size_t number = 0;
  std::size_t bad = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    std::string name = tab == std::string::npos ? std::string() : line.substr(0, tab);
    std::string hash = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    // A line without a tab has an empty name and fails here. Of two lines whose names differ only
    // in case, the first becomes the member and the second is kept as text.
    if (!valid_member_name(name) || !looks_like_hash(hash) || exists(name)) {
      kept_lines_.push_back(line);
      ++bad;
      log_.log(0, "members file " + file_.string() + " line " + std::to_string(number) +
                      " cannot be read; it is kept as it is");
      continue;
    }
    // Taken before the move: an assignment evaluates its right side first, so key(name) inside the
    // brackets would see a moved-from name.
    const std::string k = key(name);
    members_[k] = Entry{std::move(name), std::move(hash)};
  }
  log_.log(0, "members: " + std::to_string(members_.size()) + " from " + file_.string() +
                  (bad ? " (" + std::to_string(bad) + " lines unreadable)" : ""));
}

std::string MemberStore::file_text() const {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [k, e] : members_) text += e.name + "\t" + e.hash + "\n";
  // Kept lines come after the members, so a duplicate that lost to an earlier line loses again at
  // the next load.
  for (const auto& kept : kept_lines_) text += kept + "\n";
  return text;
}

namespace {

// Writes the whole file beside the old one and renames it over it, so a full
// disk or a crash leaves the old file whole.
bool write_file(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::string temp = file.string() + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode given to open counts only for a new file; a .new left behind by a crash keeps its old
  // mode until this call.
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::size_t at = 0; ok && at < text.size();) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) {
      ok = false;
      break;
    }
    at += static_cast<std::size_t>(n);
  }
  // fsync comes before the rename, so the file's name does not move to bytes that are not yet on
  // the disk. The calls stand before && ok so that the descriptor is closed after a failed write
  // too.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

void MemberStore::save_soon() {
  if (saving_ || unsaved_.empty()) return;
  auto batch = std::make_shared<std::vector<Unsaved>>(std::move(unsaved_));
  unsaved_.clear();
  if (file_.empty()) {  // kept in memory only
    for (auto& u : *batch) u.done(Enrolled::ok);
    return;
  }
  // Set before offload_: an inline offload runs the completion before it returns, and setting this
  // afterwards would leave saving_ true and block later saves.
  saving_ = true;
  auto text = std::make_shared<std::string>(file_text());
  auto ok = std::make_shared<bool>(false);
  offload_([file = file_, text, ok] { *ok = write_file(file, *text); },
           [this, alive = std::weak_ptr<bool>(alive_), batch, ok] {
             if (alive.expired()) return;
             saving_ = false;
             if (!*ok) {
               // Taken out before the done calls, so the names are free again by then. With A and
               // B in the batch and C enrolled meanwhile, a failed write removes A and B; C stays
               // and gets a save of its own.
               for (auto& u : *batch) members_.erase(u.key);
               log_.log(0, "members file " + file_.string() + " cannot be written");
             }
             for (auto& u : *batch) u.done(*ok ? Enrolled::ok : Enrolled::not_saved);
             save_soon();  // those enrolled while this save was under way
           });
}

void MemberStore::check(std::string name, std::string password,
                        std::function<void(std::optional<std::string>)> done) {
  auto it = members_.find(key(name));
  const bool known = it != members_.end();
  auto hash = std::make_shared<std::string>(known ? it->second.hash : dummy_hash_);
  auto stored_name = std::make_shared<std::string>(known ? it->second.name : std::string());
  auto secret = std::make_shared<std::string>(std::move(password));
  auto ok = std::make_shared<bool>(false);
  offload_(
      [hash, secret, ok] {
        *ok = crypto_pwhash_str_verify(hash->c_str(), secret->data(), secret->size()) == 0;
        wipe(*secret);
      },
      [known, stored_name, ok, done = std::move(done)] {
        // Testing known keeps an unknown name out even when the password matches dummy_hash_.
        // Nothing here uses the store, so done runs even if the store is gone, unlike in enrol.
        done(known && *ok ? std::optional<std::string>(*stored_name) : std::nullopt);
      });
}

void MemberStore::enrol(std::string name, std::string password,
                        std::function<void(Enrolled)> done) {
  if (exists(name)) {
    std::string gone = std::move(password);
    wipe(gone);
    return done(Enrolled::name_taken);
  }
  if (!writable_) {
    std::string gone = std::move(password);
    wipe(gone);
    return done(Enrolled::not_saved);
  }
  auto secret = std::make_shared<std::string>(std::move(password));
  auto hash = std::make_shared<std::string>();
  auto ok = std::make_shared<bool>(false);
  const HashCost cost = cost_;
  offload_([secret, hash, ok, cost] { *ok = make_hash(*secret, cost, *hash); },
           [this, alive = std::weak_ptr<bool>(alive_), name = std::move(name), hash, ok,
            done = std::move(done)] {
             if (alive.expired()) return;
             if (!*ok) return done(Enrolled::not_saved);
             if (exists(name)) return done(Enrolled::name_taken);  // enrolled meanwhile
             members_[key(name)] = Entry{name, *hash};
             unsaved_.push_back(Unsaved{key(name), std::move(done)});
             save_soon();
           });
}

}  // namespace velmora
