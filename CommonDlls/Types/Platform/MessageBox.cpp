/*
 * Keeps one process-wide atomic provider pointer: registering swaps it, and Show and Ask load it
 * and forward, giving 0 while it is null.
 */
#include "Types/Platform/MessageBox.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<MessageBoxProvider*>& Provider() {
  static std::atomic<MessageBoxProvider*> provider{nullptr};
  return provider;
}

}  // namespace

MessageBoxProvider* SetMessageBoxProvider(MessageBoxProvider* provider) {
  // The swap is one atomic step, so concurrent registrations each get a distinct predecessor.
  return Provider().exchange(provider);
}

int ShowMessageBox(const std::string& text, const std::string& title) {
  MessageBoxProvider* provider = Provider().load();
  return provider != nullptr ? provider->Show(text, title) : 0;
}

int AskMessageBox(const std::string& text, const std::string& title) {
  MessageBoxProvider* provider = Provider().load();
  return provider != nullptr ? provider->Ask(text, title) : 0;
}

}  // namespace platform
