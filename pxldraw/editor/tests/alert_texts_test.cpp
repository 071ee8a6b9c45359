// Every alert and letter prompt fits the 80 columns of the message line, with the longest
// file name and the longest error text.
#include "pxldraw/editor/alert_texts.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/errors.h"
#include "pxldraw/editor/command_buffer.h"

namespace pxldraw {
namespace {

TEST(AlertTexts, EveryOneFitsTheMessageLine) {
  int longest_error = 0;
  for (int code = 0; code < 256; ++code)
    if (pc::error_text(code).size() > pc::error_text(longest_error).size()) longest_error = code;
  const std::string name = "ABCDEFGH.PXL";  // 8 typed characters and the extension
  const std::string texts[] = {
      std::string(alerts::kBufferFull),
      std::string(alerts::kMoveDirectText),
      std::string(alerts::kMoveSound),
      std::string(alerts::kMoveWait),
      std::string(alerts::kMoveInternal),
      std::string(alerts::kUndoEmptySlot),
      std::string(alerts::kUndoHeader),
      std::string(alerts::kExitUnsaved),
      std::string(alerts::kLoadUnsaved),
      std::string(alerts::kExistsPxl),
      std::string(alerts::kExistsRaw),
      alerts::corrupt_file(INT_MAX),
      alerts::missing_file(name),
      alerts::file_ends_early(name, INT_MAX),
      alerts::not_written(name, longest_error),
      alerts::not_read(name, longest_error),
      alerts::add_text_later(CommandBuffer::kCapacity),
  };
  for (const std::string& t : texts) EXPECT_LE(t.size(), size_t(alerts::kColumns)) << t;
  // The error itself is named whole.
  EXPECT_NE(alerts::not_written("RO.PXL", pc::kPathFileAccessError).find("Path/File access error"),
            std::string::npos);
}

}  // namespace
}  // namespace pxldraw
