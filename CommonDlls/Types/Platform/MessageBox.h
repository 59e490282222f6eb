// Message boxes of the platform layer: boxes with an OK button and questions
// with Yes and No buttons. There is no desktop to show them on here, so the
// stand-in never blocks: without a registered provider a box is not shown
// and the call gives 0, the result of a box that could not be created (a
// caller that needs an answer takes 0 as No). A provider registered in its
// place shows the boxes of both libraries (a host's own, or a test's
// recording or scripted one).
//
// Thread safety: any thread may call. A registered provider must stay alive
// until it is replaced, and must itself be safe on the threads that show
// boxes.
#ifndef TYPES_PLATFORM_MESSAGEBOX_H_
#define TYPES_PLATFORM_MESSAGEBOX_H_

#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The button that closed a box: OK, or Yes or No of a question.
constexpr int kMessageBoxOk = 1;
constexpr int kMessageBoxYes = 6;
constexpr int kMessageBoxNo = 7;

class TYPES_API MessageBoxProvider {
 public:
  virtual ~MessageBoxProvider() = default;
  // Shows `text` under `title` (both UTF-8) and gives the button that
  // closed the box, or 0 when it could not be shown.
  virtual int Show(const std::string& text, const std::string& title) = 0;
  // Shows the question `text` under `title` with Yes and No buttons and
  // gives kMessageBoxYes or kMessageBoxNo, or 0 when it could not be shown.
  // A provider that knows no questions shows nothing.
  virtual int Ask(const std::string& /*text*/, const std::string& /*title*/) { return 0; }
};

// Registers `provider` in place of the stand-in (null: back to the
// stand-in) and returns the one registered before (null: the stand-in).
TYPES_API MessageBoxProvider* SetMessageBoxProvider(MessageBoxProvider* provider);

// Shows a box with an OK button through the registered provider; 0 without
// one.
TYPES_API int ShowMessageBox(const std::string& text, const std::string& title);

// Shows a question with Yes and No buttons through the registered provider
// and gives the button that closed it; 0 without a provider.
TYPES_API int AskMessageBox(const std::string& text, const std::string& title);

}  // namespace platform

#endif  // TYPES_PLATFORM_MESSAGEBOX_H_
