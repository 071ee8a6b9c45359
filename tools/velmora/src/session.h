// One member's conversation with the service, from the welcome page to Log
// Off: line editing with echo, the menus, the menu commands, the talk lines.
// It only turns received bytes into bytes to send; the network is elsewhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/velmora/src/download_service.h"
#include "tools/velmora/src/gallery.h"
#include "tools/velmora/src/input_decoder.h"
#include "tools/velmora/src/line_editor.h"
#include "tools/velmora/src/logger.h"
#include "tools/velmora/src/member.h"
#include "tools/velmora/src/member_store.h"
#include "tools/velmora/src/output.h"
#include "tools/velmora/src/screens.h"
#include "tools/velmora/src/sign_in.h"
#include "tools/velmora/src/upload_receiver.h"
#include "tools/velmora/src/world.h"
#include "tools/velmora/src/xmodem_receive.h"

namespace velmora {

struct SessionEnv {
  World& world;
  const Gallery& gallery;
  Logger& log;
  MemberStore& members;
  const Shelf* shelf = nullptr;        // files to download and the Xmodem uploads folder
  std::filesystem::path uploads = {};  // where high-speed uploads are stored; empty: nowhere
};

class Session : public Member {
 public:
  enum class State {
    ask_name,  // signing in or enrolling (see SignIn)
    main_menu,
    conferences,
    board,
    board_write,
    email,
    mail_to,
    mail_text,
    any_key,
    warehall,
    gallery,
    games,
    guessing,
    mentorva,
    personal,
    talk_menu,
    talk_line,
    upload_name,
    networks,
    closed,
  };

  Session(SessionEnv env, std::uint64_t id);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void start();                          // the welcome page
  void receive(std::string_view bytes);  // what the member's terminal sent
  // Takes what is waiting to be sent: one burst. In a talk line it ends with
  // the turn signal ASCII 26 while the member's terminal runs a background download
  // (from its start request to its done request), unless switched off in Personal.
  // Without a download the terminal would show the signal as a character.
  std::string take_output();
  // The same burst as pieces (some of them shared with other members),
  // appended to `into`; returns its length in bytes.
  std::size_t take_chunks(std::vector<Chunk>& into);
  // Called when output becomes waiting after there was none.
  void on_output(std::function<void()> wakeup) { wakeup_ = std::move(wakeup); }
  bool hangup() const { return state_ == State::closed; }
  bool signed_in() const { return signed_in_; }
  // The service's clock (the world's milliseconds), every few milliseconds: an
  // Xmodem upload asks again for its first block, or gives up on a sender that
  // went quiet; an upload behind an upload marker ends when the line goes
  // quiet; a download whose terminal has not asked for a while gets a turn
  // signal on its own.
  void tick(std::uint64_t now_ms);

  // The line is gone; `cut_off` tells a talk line that it was not a goodbye.
  void disconnected(bool cut_off);
  // Ends the session with a last message (dropped member, service closing).
  void close_with(std::string_view message);

  State state() const { return state_; }
  std::uint64_t id() const { return id_; }

  const std::string& name() const override { return name_; }
  void hear(const TalkEvent& event) override;
  void notice(std::string_view text) override;
  void hear_clip(const Clip& clip) override;

 private:
  void handle(const InputEvent& e);
  void handle_key(unsigned char c);
  void handle_line(std::string line);
  void handle_frame(const std::string& frame);
  // session_transfers.cpp
  void finish_marker_upload();
  std::size_t xmodem_upload_bytes(std::string_view bytes);
  void begin_xmodem_upload(std::string_view typed);
  void xmodem_upload_ended();
  void menu_command(char letter);

  void enter(Area a);
  void show_area(Area a, bool with_picture);
  void show_main_menu();
  void show_board(std::size_t board);
  void show_gallery();
  void log_off();
  void wait_key(Area back);

  void on_signed_in(const std::string& name, bool new_member);
  void sign_in_emit(std::string_view text);
  void talk(std::string line);
  void talk_command(std::string_view line);
  void guess(std::string_view line);
  bool send_picture(std::string_view name, int text_row);

  void emit(std::string_view bytes);
  void emit(const Chunk& shared);  // bytes that other members are sent too
  void end_burst();                // the turn signal, where one is due
  void leave_graphics();           // before a text screen, when a picture is shown
  // Text arriving while the member types; `lines` ends in the colour of typing.
  void interject(const Chunk& lines);
  void interject(std::string_view lines);
  void begin_line(std::size_t max_length, std::string_view prompt);
  static std::string letter_lines(const std::vector<Letter>& letters, std::string_view lead,
                                  int rows, std::size_t& left_out);
  bool line_state() const;

  // What hearing a talk line touches, together in memory: with many
  // members in one line, each message reaches them all.
  State state_ = State::ask_name;
  OutputQueue out_;
  std::function<void()> wakeup_;
  LineEditor editor_{kNameLength};

  SessionEnv env_;
  std::uint64_t id_;
  Area back_ = Area::conferences;  // where any_key returns to
  bool back_to_gallery_ = false;   // ... or to the gallery list
  std::string name_;
  InputDecoder decoder_;
  std::vector<InputEvent> events_;
  std::optional<UploadReceiver> marker_upload_;  // bytes behind an upload marker
  SignIn sign_in_;
  std::string greeting_;  // shown once on the main menu
  bool signed_in_ = false;
  bool graphics_shown_ = false;
  bool pictures_ = true;
  bool music_ = true;
  bool turn_signals_ = true;
  bool downloading_ = false;  // a start request came, its done request not yet
  std::size_t board_ = 0;
  std::size_t room_ = 0;
  std::string mail_to_;
  int game_round_ = 0;
  int secret_ = 0;
  int tries_ = 0;
  DownloadService downloads_{env_.shelf};
  XmodemReceive xmodem_upload_;  // a Warehall upload
  std::uint64_t now_ms_ = 0;
  std::uint64_t last_request_ms_ = 0;  // the terminal's last download request
  int quiet_signals_ = 0;              // turn signals sent since, with nothing else
};

}  // namespace velmora
