/*
 * Asks for a file name and format, then writes the command buffer to that file or replaces the
 * buffer with the file's contents. Both directions go through file_dialog, which paints over the
 * drawing area and leaves its box there, so the callers redraw the picture on their way out.
 * Failures of the file system arrive as pc::RuntimeError and become alerts. e.saved records
 * whether the picture would be lost, and load_picture relies on it to see whether a save it
 * started succeeded.
 */
#include "pxldraw/files/picture_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/machine.h"
#include "pxldraw/editor/alert_texts.h"
#include "pxldraw/editor/messages.h"
#include "pxldraw/editor/picture.h"
#include "pxldraw/editor/screen.h"
#include "pxldraw/files/pxl_text.h"
#include "pxldraw/files/raw_format.h"

namespace pxldraw {

namespace {

constexpr int kWhite = 15;

std::string extension(FileFormat f) {
  return f == FileFormat::kKorvel ? "PXL" : "PXR";
}

void draw_format_boxes(Editor& e, FileFormat f) {
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  for (int t : {271, 301}) {
    d.bar(261, t, 279, t + 18, 0);
    // True when box and format agree: for the raw format the upper box gives true == false, the
    // lower one false == false, so the lower one is crossed.
    bool selected = (t == 271) == (f == FileFormat::kKorvel);
    if (selected) {
      d.line(261, t, 279, t + 18, kWhite);
      d.line(279, t, 261, t + 18, kWhite);
    }
  }
  // Paints over the previous extension before the new one is written.
  d.bar(251, 252, 409, 268, 8);
  d.set_text_style(pc::TextFont::kBitmap8, 1);
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  d.text(330, 260, "(extension = ." + extension(f) + ")", kWhite);
}

// Unlike a file that ends early or cannot be read, a corrupt one costs the current picture: the
// buffer is emptied and the area blacked out. An empty picture has nothing to lose, hence saved.
void corrupt_alert(Editor& e, int line) {
  show_alert(e, alerts::corrupt_file(line));
  e.buffer.clear();
  e.saved = true;
  PointerHidden hidden(e);
  e.draw().bar(0, 0, 639, kAreaBottom, 0);
}

// A view without ownership. A temporary string passed here lives until the end of the full
// expression, long enough for a call that takes the span directly, but the span must not be
// stored.
std::span<const uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string FileChoice::file_name() const {
  return name + "." + extension(format);
}

// Returns nullopt for ESC; otherwise the name is not empty. The caller must redraw the picture in
// both cases.
std::optional<FileChoice> file_dialog(Editor& e, const std::string& title,
                                      const std::string& label) {
  pc::Draw& d = e.draw();
  set_pointer_shape(e, true);
  {
    PointerHidden hidden(e);
    d.bar(250, 180, 410, 340, 0);
    d.rectangle(250, 180, 410, 340, kWhite);
    d.rectangle(260, 230, 400, 250, kWhite);
    d.rectangle(260, 270, 280, 290, kWhite);
    d.rectangle(260, 300, 280, 320, kWhite);
    // The fill spreads until it meets white, so the small boxes drawn before it stay black. The
    // title line and the texts come later because they would stop it or leave gaps.
    d.flood_fill(251, 181, 8, kWhite);
    d.line(250, 200, 410, 200, kWhite);
    d.set_text_style(pc::TextFont::kBitmap8, 1);
    d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
    d.text(330, 190, title, kWhite);
    d.text(330, 220, label, kWhite);
    d.text(330, 330, "Press ESC to abort", kWhite);
    d.set_text_justify(pc::HJustify::kLeft, pc::VJustify::kCentre);
    d.text(290, 280, "Korvel format", kWhite);
    d.text(290, 310, "Raw format", kWhite);
    d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  }
  FileChoice choice;
  // Runs while the entry field waits for a key, so the format can be changed in the middle of
  // typing. A press at (270, 310) picks the raw format; one outside both boxes keeps the choice.
  auto watch_mouse = [&] {
    PressRecord pr = e.mouse.button_press_information(e.mouse_state, kLeftButton);
    if (pr.count == 0) return;
    if (pr.x >= 261 && pr.x <= 279) {
      if (pr.y >= 271 && pr.y <= 289) choice.format = FileFormat::kKorvel;
      if (pr.y >= 301 && pr.y <= 319) choice.format = FileFormat::kRaw;
    }
    draw_format_boxes(e, choice.format);
  };
  std::optional<std::string> name;
  // An empty name starts the entry again, with the format back at Korvel; ESC or a typed name ends
  // the loop.
  for (;;) {
    choice.format = FileFormat::kKorvel;
    draw_format_boxes(e, choice.format);
    // Discards older presses, which watch_mouse would take for a choice of format.
    e.mouse.button_press_information(e.mouse_state, kLeftButton);
    name = entry_field(e, 1, watch_mouse);
    if (!name || !name->empty()) break;
  }
  PositionButtons p = e.mouse.position_and_buttons(e.mouse_state);
  set_pointer_shape(e, p.y >= kMenuTop);
  if (!name) return std::nullopt;
  choice.name = *name;
  return choice;
}

void save_picture(Editor& e) {
  if (e.buffer.count() == 0) {
    show_note(e, "Array buffer empty!");
    return;
  }
  std::optional<FileChoice> choice = file_dialog(e, "Save picture", "File to save as");
  if (!choice) {
    redraw_picture(e);
    return;
  }
  pc::Files& files = e.m.files();
  const std::string target = choice->file_name();
  bool append = false;
  if (files.exists(target)) {
    // Appending is offered for the Korvel format alone, so a raw file can just be overwritten or
    // the save given up with ESC.
    char answer = choice->format == FileFormat::kKorvel
                      ? ask_letter(e, alerts::kExistsPxl, "AO\x1b", true)
                      : ask_letter(e, alerts::kExistsRaw, "O\x1b", true);
    if (answer == 27) {
      redraw_picture(e);
      return;
    }
    append = answer == 'A';
  }
  try {
    if (choice->format == FileFormat::kRaw) {
      std::vector<uint8_t> bytes = write_raw(e.buffer);
      files.replace_all(target, bytes);
    } else if (append) {
      // All of the new lines or none: a failed append leaves the file as it was.
      files.append_all(target, as_bytes("\r\n" + write_pxl_text(e.buffer)));
    } else {
      files.replace_all(target, as_bytes(write_pxl_text(e.buffer)));
    }
  } catch (const pc::RuntimeError& err) {
    show_alert(e, alerts::not_written(target, err.code()));
    redraw_picture(e);
    return;
  }
  // Reached after a complete write; the early returns leave the flag alone, which tells
  // load_picture that nothing was saved.
  e.saved = true;
  redraw_picture(e);
}

void load_picture(Editor& e) {
  if (!e.picture_saved()) {
    char c = ask_letter(e, alerts::kLoadUnsaved, "SL");
    if (c == 'S') {
      save_picture(e);
      // The save was given up or failed, so the load is dropped and the picture kept.
      if (!e.picture_saved()) return;
    } else {
      e.saved = true;
    }
  }
  std::optional<FileChoice> choice = file_dialog(e, "Load picture", "File to load");
  if (!choice) {
    redraw_picture(e);
    e.saved = false;
    return;
  }
  pc::Files& files = e.m.files();
  const std::string target = choice->file_name();
  if (!files.exists(target)) {
    show_alert(e, alerts::missing_file(target));
    redraw_picture(e);
    return;
  }
  // The file is read into a buffer of its own, so a file that cannot be read leaves the
  // picture as it was. Neither format is read past what a full picture needs.
  CommandBuffer loaded;
  try {
    if (choice->format == FileFormat::kRaw) {
      std::vector<uint8_t> bytes = files.read_bytes(target, 0, kRawReadLimit);
      RawResult r = read_raw(bytes, loaded);
      if (r.what == RawResult::kCorrupt) return corrupt_alert(e, r.line);
      if (r.what == RawResult::kTruncated) {
        show_alert(e, alerts::file_ends_early(target, r.line));
        redraw_picture(e);
        return;
      }
    } else {
      pc::TextReader in = files.open_input(target);
      PxlTextReader reader(loaded);
      int corrupt_line = 0;
      while (!corrupt_line && !in.at_end()) corrupt_line = reader.take(in.read_line());
      // The loop ends at the first corrupt line or at the end of the file; either way the file is
      // closed before an alert waits for a key.
      in.close();
      if (corrupt_line) return corrupt_alert(e, corrupt_line);
      reader.finish();
    }
  } catch (const pc::RuntimeError& err) {
    show_alert(e, alerts::not_read(target, err.code()));
    redraw_picture(e);
    return;
  }
  // The old picture is replaced here, once the whole file has been read without error.
  e.buffer = loaded;
  e.saved = true;
  redraw_picture(e);
}

}  // namespace pxldraw
