/*
 * Walks a caller through signing in or enrolling, one typed line at a time. The current step
 * decides how line() treats the text, which prompt appears and whether the input counts as masked.
 * Password checks and enrolment go to the member store, which answers through callbacks; until
 * then the step is waiting and typed lines are dropped. Results leave through the hooks: text to
 * show, a signed-in name, or giving up after too many failures.
 */
#include "tools/velmora/src/sign_in.h"

#include <sodium.h>

#include <cctype>

#include "tools/velmora/src/ansi.h"
#include "tools/velmora/src/screens.h"

namespace velmora {
namespace {

using ansi::colour;

// Strips blanks only, not tabs: "  Ann Lee " has b = 2 and e = 8, so 7 characters remain, "Ann
// Lee". A line of blanks becomes empty, which both name steps answer with the first prompt.
std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Matches in either case. The casts matter because toupper is undefined for negative char values.
bool is_new(std::string_view s) {
  return s.size() == 3 && std::toupper(static_cast<unsigned char>(s[0])) == 'N' &&
         std::toupper(static_cast<unsigned char>(s[1])) == 'E' &&
         std::toupper(static_cast<unsigned char>(s[2])) == 'W';
}

// The zeroing must come before clear(), which only resets the length and may leave the characters
// in memory.
void wipe(std::string& secret) {
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

std::string problem(std::string_view text) {
  return colour(1, true) + "   " + std::string(text) + colour(7, false) + "\r\n";
}

std::string note(std::string_view text) {
  return colour(7, false) + "   " + std::string(text) + "\r\n";
}

}  // namespace

SignIn::SignIn(World& world, MemberStore& members, Logger& log, std::uint64_t id, Hooks hooks)
    : world_(world), members_(members), log_(log), id_(id), hooks_(std::move(hooks)) {}

SignIn::~SignIn() {
  *alive_ = false;
  // A first password may still be held here if the session ends before it was repeated.
  wipe(password_);
}

std::size_t SignIn::max_length() const {
  return masked() ? kMaxPassword : kNameLength;
}

bool SignIn::masked() const {
  return step_ == Step::password || step_ == Step::new_password ||
         step_ == Step::new_password_again;
}

std::string SignIn::prompt() const {
  auto p = [](std::string_view text) {
    return colour(3, true) + "   " + std::string(text) + colour(7, true);
  };
  switch (step_) {
    case Step::name:
      return name_prompt();
    case Step::password:
      return p("Password: ");
    case Step::new_name:
      return p("New member name: ");
    case Step::new_password:
      return p("New password: ");
    case Step::new_password_again:
      return p("The same password again: ");
    case Step::waiting:
      break;
  }
  return {};
}

// The step is set first because prompt() reads it.
void SignIn::ask(Step step, std::string_view before) {
  step_ = step;
  hooks_.emit(std::string(before) + prompt());
}

void SignIn::line(std::string text) {
  switch (step_) {
    case Step::name:
      return returning_name(trim(text));
    case Step::password: {
      // Set before the call, so an answer that arrives at once can move the step on without being
      // overwritten.
      step_ = Step::waiting;
      // The callback holds only a weak reference, so an answer arriving after alive_ is released
      // does not touch this object. Passwords are passed on untrimmed, as blanks may belong to
      // them.
      members_.check(name_, std::move(text),
                     [this, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> n) {
                       if (!alive.expired()) checked(std::move(n));
                     });
      return;
    }
    case Step::new_name:
      return new_name(trim(text));
    case Step::new_password:
      return new_password(std::move(text));
    case Step::new_password_again: {
      const bool same = sodium_memcmp(text.data(), password_.data(), text.size()) == 0 &&
                        text.size() == password_.size();
      wipe(text);
      if (!same) {
        wipe(password_);
        return ask(Step::new_password, problem("The two passwords differ. Please choose again."));
      }
      step_ = Step::waiting;
      members_.enrol(name_, std::move(password_),
                     [this, alive = std::weak_ptr<bool>(alive_)](MemberStore::Enrolled r) {
                       if (!alive.expired()) enrolled(r);
                     });
      // A moved-from string has an unspecified value; this makes it definitely empty.
      password_.clear();
      return;
    }
    case Step::waiting:
      // A line typed ahead may be a password, so it is wiped, not just ignored.
      wipe(text);
      return;
  }
}

void SignIn::returning_name(std::string name) {
  if (name.empty()) return ask(Step::name);
  if (is_new(name)) {
    return ask(Step::new_name,
               note("Welcome! Choose a member name: 1 to 20 letters, digits, blanks") +
                   note("and - _ . ' are allowed. Others will know you by it."));
  }
  // Any name is asked for its password, so the refusal tells nothing about the name.
  name_ = name;
  ask(Step::password);
}

void SignIn::checked(std::optional<std::string> name) {
  if (!name) return refuse();
  // Tested only after the password matched, so a wrong password does not reveal who is online.
  // This refusal does not count as a failed try.
  if (world_.name_taken(*name)) {
    log_.log(id_, "sign-in refused: " + *name + " is signed in on another line");
    return ask(Step::name, problem(*name + " is signed in on another line already."));
  }
  step_ = Step::name;
  hooks_.signed_in(*name, false);
}

// Failures add up across names: going back to the name prompt does not reset the count.
void SignIn::refuse() {
  ++failures_;
  log_.log(id_, "sign-in refused: name or password not right (try " + std::to_string(failures_) +
                    " of " + std::to_string(kTries) + ")");
  if (failures_ >= kTries) {
    hooks_.emit(problem("That member name and password do not match.") +
                note("Three tries did not match. Please call again."));
    step_ = Step::name;
    return hooks_.give_up();
  }
  ask(Step::name, problem("That member name and password do not match."));
}

void SignIn::new_name(std::string name) {
  std::string why;
  if (name.empty()) {
    return ask(Step::name);  // changed their mind: back to the first prompt
  } else if (!valid_member_name(name)) {
    // "new" in any case is refused because returning_name() would take it as a request to enrol.
    why = "Please use 1 to 20 letters, digits, blanks and - _ . ' only.";
  } else if (is_new(name) || members_.exists(name) || world_.name_taken(name)) {
    why = "The name " + name + " is taken. Please choose another.";
  } else if (!members_.can_enrol()) {
    return ask(Step::name, problem("Velmora cannot take new members just now. Sorry!"));
  }
  if (!why.empty()) return ask(Step::new_name, problem(why));
  name_ = name;
  ask(Step::new_password,
      note("Now choose a password of " + std::to_string(kMinPassword) + " to " +
           std::to_string(kMaxPassword) + " characters. It is shown as stars."));
}

void SignIn::new_password(std::string password) {
  // Blanks count towards the length. Only the minimum is tested here; max_length() supplies the
  // upper limit for this step.
  if (password.size() < kMinPassword) {
    wipe(password);
    return ask(Step::new_password, problem("A password has " + std::to_string(kMinPassword) +
                                           " to " + std::to_string(kMaxPassword) + " characters."));
  }
  password_ = std::move(password);
  ask(Step::new_password_again);
}

void SignIn::enrolled(MemberStore::Enrolled result) {
  switch (result) {
    case MemberStore::Enrolled::ok:
      log_.log(id_, "new member " + name_ + " enrolled");
      step_ = Step::name;
      return hooks_.signed_in(name_, true);
    case MemberStore::Enrolled::name_taken:
      // The password was handed over and cleared, so a new name means choosing a password again as
      // well.
      return ask(Step::new_name,
                 problem("The name " + name_ + " was taken just now. Please choose another."));
    case MemberStore::Enrolled::not_saved:
      log_.log(id_, "new member " + name_ + " could not be saved");
      return ask(Step::name, problem("Velmora cannot take new members just now. Sorry!"));
  }
}

}  // namespace velmora
