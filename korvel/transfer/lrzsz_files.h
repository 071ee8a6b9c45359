#pragma once
// Where files that a far end sends land. The receiving program works in a folder of its
// own inside the download folder, so that the names it is given can neither escape nor
// replace anything; afterwards each file moves up under its own name, or the first free
// one (NAME-2.EXT, NAME-3.EXT, ...) when that is taken, keeping its size and time.
#include <filesystem>
#include <string>
#include <vector>

namespace korvel {

// A fresh, empty folder ".korvel-receive-N" in `parent`, readable by its owner only;
// removed with whatever it still holds when the handle is dropped.
class ReceiveFolder {
 public:
  explicit ReceiveFolder(const std::filesystem::path& parent);
  ~ReceiveFolder();
  ReceiveFolder(const ReceiveFolder&) = delete;
  ReceiveFolder& operator=(const ReceiveFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// NAME-2.EXT style: the n-th candidate for `name` (n = 1 is the name itself).
std::string numbered_name(const std::string& name, int n);

struct LandedFile {
  std::string name;     // as it arrived
  std::string kept_as;  // the name in the download folder (differs when the name was taken)
  uintmax_t size = 0;
  bool partial = false;  // what was kept of a file whose transfer did not finish
};

// Moves every regular file at the top of `from` into `to`, never replacing a file there,
// and takes away any execute and set-id bits the sender asked for. Files in order of
// their names; those named in `skip` stay where they are.
std::vector<LandedFile> land_files(const std::filesystem::path& from,
                                   const std::filesystem::path& to,
                                   const std::vector<std::string>& skip = {});

// A second name in `holding` for every regular file at the top of `from` that has none
// there yet, so that a file its receiver deletes after an error (lrzsz does, in the
// restricted mode it runs in) is still there to keep.
void hold_files(const std::filesystem::path& from, const std::filesystem::path& holding);

}  // namespace korvel
