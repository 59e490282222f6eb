// Where a virtual operation sits in its class's table of functions, read
// from a pointer to it. On this platform (the Itanium C++ ABI) a pointer to a
// virtual member holds 1 + the operation's byte offset in the table; a
// virtual destructor fills two entries where it is declared (the complete
// and the deleting one), so an operation declared after it sits two entries
// further on.
#ifndef TESTS_SUPPORT_VIRTUALSLOT_H_
#define TESTS_SUPPORT_VIRTUALSLOT_H_

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tessaron_test {

// The table entry of the virtual operation `member` (from 0), or -1 when it
// is not virtual.
template <class Member>
std::ptrdiff_t VirtualTableEntry(Member member) {
  static_assert(std::is_member_function_pointer<Member>::value, "a pointer to a member function");
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "the Itanium layout");
  std::ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof words);
  if (words[0] % 2 != 1) return -1;
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_VIRTUALSLOT_H_
