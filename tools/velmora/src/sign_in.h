// The dialogue before a caller is a member. A returning member gives name and
// password; NEW asks for a new member's name and password (twice) and enrols
// the member. Three wrong answers end the call, and the refusal never says
// whether the name or the password was wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tools/velmora/src/logger.h"
#include "tools/velmora/src/member_store.h"
#include "tools/velmora/src/world.h"

namespace velmora {

class SignIn {
 public:
  enum class Step { name, password, new_name, new_password, new_password_again, waiting };
  struct Hooks {
    std::function<void(std::string_view)> emit;
    // The caller is the member `name` now; `new_member` after enrolling.
    std::function<void(const std::string& name, bool new_member)> signed_in;
    std::function<void()> give_up;  // after the third wrong answer
  };

  static constexpr std::size_t kMinPassword = 6;
  static constexpr std::size_t kMaxPassword = 40;
  static constexpr int kTries = 3;

  SignIn(World& world, MemberStore& members, Logger& log, std::uint64_t id, Hooks hooks);
  ~SignIn();
  SignIn(const SignIn&) = delete;
  SignIn& operator=(const SignIn&) = delete;

  // A completed line for the current step (the password is wiped after use).
  void line(std::string text);

  Step step() const { return step_; }
  // While a password is being checked, typing is not taken.
  bool waiting() const { return step_ == Step::waiting; }
  // What the line editor takes in this step, and whether it shows '*' for each character.
  std::size_t max_length() const;
  bool masked() const;
  // The prompt of the current step, to write again after something else.
  std::string prompt() const;

 private:
  void returning_name(std::string name);
  void checked(std::optional<std::string> name);
  void new_name(std::string name);
  void new_password(std::string password);
  void enrolled(MemberStore::Enrolled result);
  void ask(Step step, std::string_view before = {});
  void refuse();

  World& world_;
  MemberStore& members_;
  Logger& log_;
  std::uint64_t id_;
  Hooks hooks_;
  Step step_ = Step::name;
  std::string name_;
  std::string password_;  // the new password until it is typed again
  int failures_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora
