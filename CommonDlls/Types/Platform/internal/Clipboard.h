// The desktop's clipboard as the platform layer gives it: one UTF-8 text.
// Callers that exchange narrow or wide text convert at their side.
//
// The desktop is reached through its own clipboard programs: wl-copy and
// wl-paste under Wayland (WAYLAND_DISPLAY set), else xclip or xsel under X11
// (DISPLAY set), the first of them that can be started. Each program is
// started with an argument list, never through a shell; the text goes
// through a pipe, and every call ends within a time-out. Text is asked for
// explicitly, so a clipboard holding something else reads as holding no
// text. With no desktop or no program every operation fails.
//
// Tests register a provider of their own in place of the desktop.
//
// Thread safety: every function may be called from any thread. A registered
// provider must stay alive until it is replaced.
#ifndef TYPES_PLATFORM_INTERNAL_CLIPBOARD_H_
#define TYPES_PLATFORM_INTERNAL_CLIPBOARD_H_

#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace platform {

class ClipboardProvider {
 public:
  virtual ~ClipboardProvider() = default;
  // Puts `text` (UTF-8) on the clipboard in place of what it held. False
  // when the clipboard cannot be reached or does not take the text.
  virtual bool SetText(const std::string& text) = 0;
  // The clipboard's text. False when the clipboard cannot be reached or
  // holds no text.
  virtual bool GetText(std::string* text) = 0;
  // Empties the clipboard. False when it cannot be reached.
  virtual bool Clear() = 0;
};

// The argument lists of one set of clipboard programs: `copy` reads the new
// text from its standard input, `paste` writes the text to its standard
// output (and fails when there is none), `clear` empties the clipboard (an
// empty list: clearing copies the empty text).
struct ClipboardCommands {
  std::vector<std::string> copy;
  std::vector<std::string> paste;
  std::vector<std::string> clear;
};

// A clipboard run by programs, tried in order: a call uses the first set
// whose program can be started. A program must end with status 0 within
// `timeout_ms`; a paste program that does not is killed. A copy program
// that has taken the whole text and stays running (as the programs of X11
// and Wayland do, to hold the selection) succeeds and is left running, to
// be reaped when it ends.
class CommandClipboard : public ClipboardProvider {
 public:
  CommandClipboard(std::vector<ClipboardCommands> candidates, int timeout_ms);

  bool SetText(const std::string& text) override;
  bool GetText(std::string* text) override;
  bool Clear() override;

 private:
  std::vector<ClipboardCommands> candidates_;
  int timeout_ms_;
};

// The program sets of the running desktop as the environment tells it
// (see above); empty without a desktop.
std::vector<ClipboardCommands> DesktopClipboardCommands();

// Registers `provider` in place of the desktop's clipboard (null: back to
// the desktop) and returns the one registered before (null: the desktop).
ClipboardProvider* SetClipboardProvider(ClipboardProvider* provider);

// The clipboard operations through the registered provider, else through
// the desktop's programs (found anew each call, 2 seconds allowed).
TYPES_API bool ClipboardSetText(const std::string& text);
TYPES_API bool ClipboardGetText(std::string* text);
TYPES_API bool ClipboardClear();

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_CLIPBOARD_H_
