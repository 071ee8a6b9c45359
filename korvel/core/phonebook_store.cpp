/*
 * Reads the phonebook file into a parsed list and writes such a list back as a whole. named_file
 * chooses the place for both directions, so a save goes where the load looked while the
 * configuration stays the same. Failures come back as text to show: in `problem` after a load, as
 * the returned string after a save.
 */
#include "korvel/core/phonebook_store.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {
namespace {

// The file PC_PHONEBOOK names, or none (then the folder's PHONEBK.TXT).
std::optional<std::filesystem::path> named_file(pc::Machine& m) {
  const std::string& named = m.config().phonebook;
  if (named.empty()) return std::nullopt;
  return std::filesystem::path(named);
}

}  // namespace

PhonebookStore load_phonebook(pc::Machine& m) {
  PhonebookStore s;
  const auto named = named_file(m);
  const std::filesystem::path path = named ? *named : m.files().host_path(formats::kPhonebookFile);
  s.label = named ? named->string() : path.filename().string();
  std::error_code ec;
  // A missing file is no problem: the built-in list is used, and nothing is written until a save.
  if (!std::filesystem::exists(path, ec)) {
    s.new_list = true;
    s.file = formats::parse_phonebook(formats::builtin_phonebook_text());
    return s;
  }
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // ec still holds the result of file_size here; it must be tested before is_regular_file
  // overwrites it.
  if (ec || !std::filesystem::is_regular_file(path, ec)) {
    s.problem = s.label + " cannot be read";
    return s;
  }
  if (size > kMaxPhonebookBytes) {
    s.problem = s.label + " is too large for the directory";
    return s;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    s.problem = s.label + " cannot be read";
    return s;
  }
  // The cut matters when the file grew between the size check and the read.
  s.file = formats::parse_phonebook(text.substr(0, kMaxPhonebookBytes));
  return s;
}

std::string save_phonebook(pc::Machine& m, const formats::PhonebookFile& file) {
  const std::string text = formats::format_phonebook(file);
  // This is only a view, so `text` must live until the write is done.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  try {
    if (const auto named = named_file(m))
      m.files().replace_host_file(*named, bytes);
    else
      m.files().replace_all(formats::kPhonebookFile, bytes);
  } catch (const pc::RuntimeError& e) {
    return "Not saved: " + std::string(e.what());
  }
  return {};
}

}  // namespace korvel
