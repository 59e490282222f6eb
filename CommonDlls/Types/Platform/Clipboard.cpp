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

}  // namespace

CommandClipboard::CommandClipboard(std::vector<ClipboardCommands> candidates, int timeout_ms)
    : candidates_(std::move(candidates)), timeout_ms_(timeout_ms) {}

bool CommandClipboard::SetText(const std::string& text) {
  for (const ClipboardCommands& commands : candidates_) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    ChildPipes pipes;
    uint32_t pid = 0;
    if (!SpawnPiped(commands.copy, true, false, &pipes, &pid)) continue;
    const bool written = WritePipe(pipes.input, text, timeout_ms_);
    // Closing the input ends the text for the program.
    ::close(pipes.input);
    if (!written) {
      EndChild(pid);
      return false;
    }
    int status = -1;
    if (WaitProcessFor(pid, Left(end), &status)) return ExitedWell(status);
    // It took the whole text and stays to hold the selection.
    ReleaseProcess(pid);
    return true;
  }
  return false;
}

bool CommandClipboard::GetText(std::string* text) {
  for (const ClipboardCommands& commands : candidates_) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    ChildPipes pipes;
    uint32_t pid = 0;
    if (!SpawnPiped(commands.paste, false, true, &pipes, &pid)) continue;
    std::string bytes;
    const bool read = ReadPipe(pipes.output, &bytes, timeout_ms_);
    ::close(pipes.output);
    int status = -1;
    if (!read || !WaitProcessFor(pid, Left(end), &status)) {
      EndChild(pid);
      return false;
    }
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
    ChildPipes pipes;
    uint32_t pid = 0;
    if (!SpawnPiped(commands.clear, false, false, &pipes, &pid)) continue;
    int status = -1;
    if (WaitProcessFor(pid, timeout_ms_, &status)) return ExitedWell(status);
    KillProcess(pid);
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
