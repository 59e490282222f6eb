// The command API's self-test suites, registered while the library loads:
// "APITests" below the harness's master suite and "IPCSuite" inside it,
// holding the recorded command-API results of the day (ApiTestRunner.h).
// They are taken away again when the library unloads: the harness belongs
// to Types, which outlives this library when a host unloads it alone, and
// the cases' bodies are code of this library.
//
// This unit is linked into the shared library only: nothing refers to it,
// so programs that link the static core do not read the registry or the
// file system when they start.
#include "Types/Base/Test.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/API/internal/ApiTestRunner.h"

namespace API {
namespace {

struct Registration {
  Registration() {
    TypesDll::Test::PushTestSuite("APITests", __FILE__, __LINE__);
    TypesDll::Test::PushTestSuite("IPCSuite", __FILE__, __LINE__);
    // Loading goes on whatever happens here: an exception leaving a static
    // initialiser would end the process. Unreadable recorded files already
    // come back as failing cases; what remains is a result folder that
    // cannot be made, which leaves the suites empty.
    TypesDll::internal::NothingLeaves([] { RunApiTests(); });
    TypesDll::Test::PopTestSuite();
    TypesDll::Test::PopTestSuite();
  }
  ~Registration() {
    TypesDll::internal::NothingLeaves([] { TypesDll::Test::RemoveTestSuite("APITests"); });
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
} registration;

}  // namespace
}  // namespace API
