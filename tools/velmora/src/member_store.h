// The enrolled members: names and salted password hashes, kept in one file of
// the data folder ("name TAB hash" a line). Passwords are hashed with Argon2id
// from libsodium and never kept, logged or written anywhere. Hashing is slow on
// purpose, so it runs through `Offload` (the service gives it another thread),
// and so does writing the file, one save at a time, each holding every member
// enrolled meanwhile; everything else stays on the service's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velmora/src/logger.h"

namespace velmora {

inline constexpr std::size_t kNameLength = 20;
// 1 to 20 letters, digits, blanks and - _ . ', not starting or ending with a blank.
bool valid_member_name(std::string_view name);

// normal: libsodium's interactive limits. test: its minimum, fast and weak,
// for test runs only.
enum class HashCost { normal, test };

class MemberStore {
 public:
  // Runs `work` (possibly on another thread), then `done` on the service's thread.
  using Offload = std::function<void(std::function<void()> work, std::function<void()> done)>;
  // Both at once, on the caller's thread.
  static Offload inline_offload();

  // Reads `file` when it exists. An empty path keeps the members in memory
  // only. A file that cannot be read is left alone: nobody can enrol then, so
  // it is never overwritten. Unreadable lines are logged and written back as
  // they were.
  MemberStore(std::filesystem::path file, HashCost cost, Logger& log,
              Offload offload = inline_offload());
  ~MemberStore();
  MemberStore(const MemberStore&) = delete;
  MemberStore& operator=(const MemberStore&) = delete;

  bool exists(std::string_view name) const;  // without regard to case
  bool can_enrol() const { return writable_; }
  std::size_t size() const { return members_.size(); }

  // Checks a returning member's password. `done` gets the name as enrolled
  // (its own case), or nothing when name and password do not match. An
  // unknown name costs the same time as a wrong password.
  void check(std::string name, std::string password,
             std::function<void(std::optional<std::string>)> done);

  enum class Enrolled { ok, name_taken, not_saved };
  // Hashes the password, adds the member and saves the file; `done` runs once the file
  // holding the member is written (or could not be).
  void enrol(std::string name, std::string password, std::function<void(Enrolled)> done);

 private:
  struct Entry {
    std::string name;
    std::string hash;
  };
  // A member whose enrolment waits for a save of the file.
  struct Unsaved {
    std::string key;
    std::function<void(Enrolled)> done;
  };
  void load();
  std::string file_text() const;
  // Starts a save of everyone in `unsaved_` unless one is under way (it starts the next).
  void save_soon();
  static std::string key(std::string_view name);

  std::filesystem::path file_;
  HashCost cost_;
  Logger& log_;
  Offload offload_;
  std::map<std::string, Entry> members_;  // by lower-case name
  std::vector<std::string> kept_lines_;   // unreadable lines, written back unchanged
  std::string dummy_hash_;                // checked against for unknown names
  bool writable_ = true;
  std::vector<Unsaved> unsaved_;
  bool saving_ = false;
  // Tells the completions of slow work whether the store is still there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora
