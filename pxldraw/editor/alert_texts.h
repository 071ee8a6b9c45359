#pragma once
// The texts of the editor's alerts and letter prompts. The message line holds 80 characters
// of the 8x8 font across the screen: a longer text would be cut at both ends, so each one
// fits with the longest file name (8 characters and an extension) and any error text.
#include <string>
#include <string_view>

namespace pxldraw::alerts {

inline constexpr int kColumns = 80;

inline constexpr std::string_view kBufferFull = "WARNING : Array buffer full!  Press any key...";
inline constexpr std::string_view kMoveDirectText =
    "ERROR : Can not move a direct text command!  Press any key...";
inline constexpr std::string_view kMoveSound =
    "ERROR : Can not move a sound command!  Press any key...";
inline constexpr std::string_view kMoveWait =
    "ERROR : Can not move a wait command!  Press any key...";
inline constexpr std::string_view kMoveInternal =
    "ERROR : Notify Quillworks immediately. Ref # S-1245.  Press a key...";
inline constexpr std::string_view kUndoEmptySlot =
    "ERROR TYPE S-02 : Notify Quillworks immediately.  Press a key...";
inline constexpr std::string_view kUndoHeader =
    "ERROR TYPE S-01 : Notify Quillworks immediately.  Press a key...";
inline constexpr std::string_view kExitUnsaved = "File is not saved.  (S)ave or (Q)uit anyway";
inline constexpr std::string_view kLoadUnsaved = "File is not saved.  (S)ave or (L)oad anyway";
inline constexpr std::string_view kExistsPxl =
    "File exists; (A)ppend or (O)verwrite?  [ESC] aborts.";
inline constexpr std::string_view kExistsRaw = "File exists; (O)verwrite? [ESC] aborts";

// `name` is the file name with its extension ("PIC.PXL"), `code` a run-time error code.
std::string corrupt_file(int line);
std::string missing_file(const std::string& name);
std::string file_ends_early(const std::string& name, int record);
std::string not_written(const std::string& name, int code);
std::string not_read(const std::string& name, int code);
std::string add_text_later(int line);

}  // namespace pxldraw::alerts
