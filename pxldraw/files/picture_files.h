#pragma once
// SAVE and LOAD of the tool bar: the file dialog, the prompts that guard an existing file or
// an unsaved picture, and the two formats. A save that replaces a file is written to a
// temporary file beside it first and renamed over it, so a failure half-way leaves the old
// file as it was; an append that fails is cut back to the file's old length.
#include <optional>
#include <string>

#include "pxldraw/editor/editor.h"

namespace pxldraw {

enum class FileFormat { kKorvel, kRaw };

struct FileChoice {
  std::string name;  // 1..8 characters as typed
  FileFormat format = FileFormat::kKorvel;
  std::string file_name() const;  // with ".PXL" or ".PXR"
};

// The file dialog: a name in the entry field and the format by its check boxes (mouse).
std::optional<FileChoice> file_dialog(Editor& e, const std::string& title,
                                      const std::string& label);

void save_picture(Editor& e);
void load_picture(Editor& e);

}  // namespace pxldraw
