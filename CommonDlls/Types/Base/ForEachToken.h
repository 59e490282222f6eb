// Splitting a narrow text at a separator, compiled into its callers.
#ifndef TYPES_BASE_FOREACHTOKEN_H_
#define TYPES_BASE_FOREACHTOKEN_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TypesDll {
namespace String {

// Calls `function` once per piece of `text`, in order, with the piece as a
// zero-terminated C text that is valid only during the call. A piece ends at
// each `separator` and at the end of the text, which is its first zero byte:
// "a," gives "a" and "", ",a" gives "" and "a", "a,,b" gives "a", "" and "b";
// an empty text calls nothing. `function` is taken by value and destroyed
// before returning; an empty function (an empty std::function or a null
// function pointer) throws std::bad_function_call at the first piece.
template <typename Function = std::function<void(const char*)>>
void ForEachToken(char separator, Function function, const std::string& text) {
  if (text.empty()) return;
  // Held as a std::function, so that a null function pointer throws like an
  // empty function object instead of being called.
  const std::function<void(const char*)> call(std::move(function));
  std::vector<char> piece(text.size() + 1);
  std::size_t used = 0;
  for (const char* p = text.c_str();; ++p) {
    if (*p == separator || *p == 0) {
      piece[used] = 0;
      call(static_cast<const char*>(piece.data()));
      used = 0;
      if (*p == 0) break;
    } else {
      piece[used++] = *p;
    }
  }
}

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_FOREACHTOKEN_H_
