#include "Types/Platform/internal/Clipboard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "Types/Platform/Process.h"
#include "Types/Platform/internal/Descriptor.h"

namespace platform {
namespace {

// Time allowed to the desktop's programs for one call.
constexpr int kDesktopTimeoutMs = 2000;

std::atomic<ClipboardProvider*> g_provider{nullptr};

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool ExitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Milliseconds left until `end`, at least 0.
int Left(std::chrono::steady_clock::time_point end) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// Ends a child that is no longer wanted: reaped when it has ended, else
// killed.
void EndChild(uint32_t pid) {
  if (!WaitProcessFor(pid, 0, nullptr)) KillProcess(pid);
}

// A clipboard program started with pipes, owned from the instant it starts:
// on every way out (an exception's too) its pipes are closed and, unless it
// was seen to end or was let go, it is ended as EndChild ends it.
class ClipboardProgram {
 public:
  ClipboardProgram() = default;
  ~ClipboardProgram() {
    if (pid_ != 0) EndChild(pid_);
  }
  ClipboardProgram(const ClipboardProgram&) = delete;
  ClipboardProgram& operator=(const ClipboardProgram&) = delete;

  // Starts `argv` as SpawnPiped does; false when it cannot start.
  bool Start(const std::vector<std::string>& argv, bool pipe_input, bool pipe_output) {
    ChildPipes pipes;
    if (!SpawnPiped(argv, pipe_input, pipe_output, &pipes, &pid_)) return false;
    input_ = Descriptor(pipes.input);
    output_ = Descriptor(pipes.output);
    return true;
  }
  // The caller's ends of its standard input and output.
  Descriptor& input() { return input_; }
  Descriptor& output() { return output_; }
  // Waits up to `timeout_ms` for it to end, as WaitProcessFor does.
  bool WaitFor(int timeout_ms, int* status) {
    if (!WaitProcessFor(pid_, timeout_ms, status)) return false;
    pid_ = 0;
    return true;
  }
  // Lets it run on; it is reaped when it ends.
  void LetRun() {
    ReleaseProcess(pid_);
    pid_ = 0;
  }

 private:
  uint32_t pid_ = 0;
  Descriptor input_{-1};
  Descriptor output_{-1};
};

}  // namespace

CommandClipboard::CommandClipboard(std::vector<ClipboardCommands> candidates, int timeout_ms)
    : candidates_(std::move(candidates)), timeout_ms_(timeout_ms) {}

bool CommandClipboard::SetText(const std::string& text) {
  for (const ClipboardCommands& commands : candidates_) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    ClipboardProgram program;
    if (!program.Start(commands.copy, true, false)) continue;
    const bool written = WritePipe(program.input().get(), text, timeout_ms_);
    // Closing the input ends the text for the program.
    program.input().Close();
    if (!written) return false;
    int status = -1;
    if (program.WaitFor(Left(end), &status)) return ExitedWell(status);
    // It took the whole text and stays to hold the selection.
    program.LetRun();
    return true;
  }
  return false;
}

bool CommandClipboard::GetText(std::string* text) {
  for (const ClipboardCommands& commands : candidates_) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    ClipboardProgram program;
    if (!program.Start(commands.paste, false, true)) continue;
    std::string bytes;
    const bool read = ReadPipe(program.output().get(), &bytes, timeout_ms_);
    program.output().Close();
    int status = -1;
    if (!read || !program.WaitFor(Left(end), &status)) return false;
    if (!ExitedWell(status)) return false;
    *text = std::move(bytes);
    return true;
  }
  return false;
}

bool CommandClipboard::Clear() {
  for (const ClipboardCommands& commands : candidates_) {
    if (commands.clear.empty()) {
      // Programs that cannot empty the clipboard hold the empty text.
      if (commands.copy.empty()) continue;
      return CommandClipboard({commands}, timeout_ms_).SetText(std::string());
    }
    ClipboardProgram program;
    if (!program.Start(commands.clear, false, false)) continue;
    int status = -1;
    if (program.WaitFor(timeout_ms_, &status)) return ExitedWell(status);
    // Still running: ended as it goes.
    return false;
  }
  return false;
}

std::vector<ClipboardCommands> DesktopClipboardCommands() {
  std::vector<ClipboardCommands> candidates;
  if (IsSet("WAYLAND_DISPLAY")) {
    candidates.push_back({{"wl-copy", "--type", "text/plain;charset=utf-8"},
                          {"wl-paste", "--no-newline", "--type", "text"},
                          {"wl-copy", "--clear"}});
  }
  if (IsSet("DISPLAY")) {
    candidates.push_back({{"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-in"},
                          {"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-out"},
                          {}});
    candidates.push_back({{"xsel", "--clipboard", "--input"},
                          {"xsel", "--clipboard", "--output"},
                          {"xsel", "--clipboard", "--clear"}});
  }
  return candidates;
}

ClipboardProvider* SetClipboardProvider(ClipboardProvider* provider) {
  return g_provider.exchange(provider);
}

bool ClipboardSetText(const std::string& text) {
  if (ClipboardProvider* provider = g_provider.load()) return provider->SetText(text);
  return CommandClipboard(DesktopClipboardCommands(), kDesktopTimeoutMs).SetText(text);
}

bool ClipboardGetText(std::string* text) {
  if (ClipboardProvider* provider = g_provider.load()) return provider->GetText(text);
  return CommandClipboard(DesktopClipboardCommands(), kDesktopTimeoutMs).GetText(text);
}

bool ClipboardClear() {
  if (ClipboardProvider* provider = g_provider.load()) return provider->Clear();
  return CommandClipboard(DesktopClipboardCommands(), kDesktopTimeoutMs).Clear();
}

}  // namespace platform
