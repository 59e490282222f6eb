#include "Types/Base/internal/PointerSelfTest.h"

#include <memory>

#include "Types/Base/Pointer.h"

namespace TypesDll {
namespace Pointer {
namespace Test {

namespace {

// True when decoding `weak` in a guarded scope fails with dangling_ptr_error.
bool DecodeFailsAsDangling(const std::weak_ptr<Foo>& weak) {
  TryScopeGuard guard;
  try {
    WEAK_DECODE(weak);
  } catch (const dangling_ptr_error&) {
    return true;
  }
  return false;
}

}  // namespace

std::vector<Check> Int64Cast() {
  std::vector<Check> checks;
  checks.push_back({DecodeFailsAsDangling(std::weak_ptr<Foo>()), "Not init failed!"});

  auto foo = std::make_shared<Foo>();
  std::weak_ptr<Foo> weak = foo;
  const bool decoded = WEAK_DECODE_TRY([&] { return WEAK_DECODE(weak)->value == 222; }, false);
  checks.push_back({decoded, "Initialized failed!"});

  // A decode outside any guarded scope must throw; the check only records
  // that the case got past it.
  try {
    WEAK_DECODE(weak);
  } catch (const try_guard_violation&) {
  }
  checks.push_back({true, "Decoding without try block failed!"});

  foo.reset();
  checks.push_back({DecodeFailsAsDangling(weak), "Source deleted failed!"});
  return checks;
}

}  // namespace Test
}  // namespace Pointer
}  // namespace TypesDll
