// Message boxes of the platform layer. There is no desktop to show them on
// here, so the stand-in never blocks: without a registered provider a box
// is not shown and the call gives 0, the result of a box that could not be
// created. Tests register a provider of their own (a recording one, say).
//
// Thread safety: any thread may call. A registered provider must stay alive
// until it is replaced, and must itself be safe on the threads that show
// boxes.
#ifndef TYPES_PLATFORM_MESSAGEBOX_H_
#define TYPES_PLATFORM_MESSAGEBOX_H_

#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The button of a box that was closed with OK.
constexpr int kMessageBoxOk = 1;

class TYPES_API MessageBoxProvider {
 public:
  virtual ~MessageBoxProvider() = default;
  // Shows `text` under `title` (both UTF-8) and gives the button that
  // closed the box, or 0 when it could not be shown.
  virtual int Show(const std::string& text, const std::string& title) = 0;
};

// Registers `provider` in place of the stand-in (null: back to the
// stand-in) and returns the one registered before (null: the stand-in).
TYPES_API MessageBoxProvider* SetMessageBoxProvider(MessageBoxProvider* provider);

// Shows a box with an OK button through the registered provider; 0 without
// one.
TYPES_API int ShowMessageBox(const std::string& text, const std::string& title);

}  // namespace platform

#endif  // TYPES_PLATFORM_MESSAGEBOX_H_
