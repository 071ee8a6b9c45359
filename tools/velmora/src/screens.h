// The service's fixed screens and texts: the welcome page, the areas the
// menu commands reach, and the help topics. Lines fit 79 columns so that no
// line wraps on the terminal's 80-column screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class Area {
  conferences,
  email,
  warehall,
  games,
  mentorva,
  personal,
  talk_lines,
  virtual_networks,
};

struct AreaInfo {
  Area area;
  char letter;  // the letter of the menu command (and of the main menu)
  std::string_view title;
  std::string_view key;      // the terminal key that sends the menu command
  std::string_view picture;  // gallery picture shown on entry
};

const std::vector<AreaInfo>& areas();
const AreaInfo* area_by_letter(char letter);  // null for L (Log Off) and others
const AreaInfo& area_info(Area a);

// The service's telephone numbers, as the welcome page gives them.
inline constexpr std::string_view kAreaCode = "617";
inline constexpr std::string_view kNumber1200 = "555-0112";
inline constexpr std::string_view kNumber2400 = "555-0124";
inline constexpr std::string_view kNumber9600 = "555-0196";

std::string welcome_screen();  // ends with the member-name prompt
std::string name_prompt();     // the first prompt of signing in
std::string goodbye_screen(std::string_view name);

struct HelpTopic {
  std::string_view title;
  std::vector<std::string_view> lines;
};
const std::vector<HelpTopic>& help_topics();

struct ShopFile {
  std::string_view name;
  int bytes;
  std::string_view about;
};
const std::vector<ShopFile>& shop_files();

const std::vector<std::string_view>& networks();
const std::vector<std::string_view>& talk_line_help();

}  // namespace velmora
