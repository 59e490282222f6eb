// A clipboard in memory, registered in place of the desktop's for the
// object's lifetime. It counts the texts it was given, so a test can tell
// whether anything was put back.
//
// Threads: the provider's operations and Leave lock; a test that reads or
// sets the fields directly does so while no other thread uses it.
#ifndef TESTS_SUPPORT_MEMORYCLIPBOARD_H_
#define TESTS_SUPPORT_MEMORYCLIPBOARD_H_

#include <mutex>
#include <string>

#include "Types/Platform/internal/Clipboard.h"

namespace tessaron_test {

class MemoryClipboard : public platform::ClipboardProvider {
 public:
  MemoryClipboard() { platform::SetClipboardProvider(this); }
  ~MemoryClipboard() override { platform::SetClipboardProvider(nullptr); }
  MemoryClipboard(const MemoryClipboard&) = delete;
  MemoryClipboard& operator=(const MemoryClipboard&) = delete;

  bool SetText(const std::string& text) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (refuse) return false;
    ++sets;
    has_text = true;
    this->text = text;
    return true;
  }
  bool GetText(std::string* text) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!has_text) return false;
    *text = this->text;
    return true;
  }
  bool Clear() override {
    std::lock_guard<std::mutex> guard(lock_);
    has_text = false;
    return true;
  }

  // Leaves `utf8` on the clipboard as another program would (not counted).
  void Leave(const std::string& utf8) {
    std::lock_guard<std::mutex> guard(lock_);
    has_text = true;
    text = utf8;
  }
  // The text now held (UTF-8), "" when none, and whether there is one.
  bool Held(std::string* utf8) const {
    std::lock_guard<std::mutex> guard(lock_);
    *utf8 = text;
    return has_text;
  }
  int Sets() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sets;
  }

  bool has_text = false;
  std::string text;  // UTF-8
  bool refuse = false;
  int sets = 0;

 private:
  mutable std::mutex lock_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_MEMORYCLIPBOARD_H_
