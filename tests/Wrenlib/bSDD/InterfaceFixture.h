// The host's interface to the data-dictionary client (dictionary list, class
// tree, class property sets) over the recording fake of the general .NET
// bridge and a scratch reply cache. The dictionary table and the class tree
// are forgotten before and after each test, as in a new process.
#ifndef TESTS_WRENLIB_BSDD_INTERFACEFIXTURE_H_
#define TESTS_WRENLIB_BSDD_INTERFACEFIXTURE_H_

#include <boost/test/unit_test.hpp>
#include <string>

#include "CacheFolderFixture.h"
#include "Types/Base/Convert.h"
#include "Wrenlib/bSDD/ClassTree.h"
#include "support/FakeBridges.h"
#include "support/Scratch.h"

namespace tessaron_test {

// The text of a reply of tests/Wrenlib/bSDD/replies/.
inline std::wstring ReplyText(const std::string& name) {
  const std::string bytes =
      ReadFileBytes(std::string(TESSARON_SOURCE_DIR) + "/tests/Wrenlib/bSDD/replies/" + name);
  BOOST_REQUIRE_MESSAGE(!bytes.empty(), "missing fixture " << name);
  return TypesDll::Convert::UTF8ToUTF16(bytes);
}

// A bridge answer that the call failed (the bridge's own flag false).
inline BridgeAnswer FailedCall() { return BridgeAnswer(platform::S_OK, L"{}", 0); }

struct InterfaceFixture : CacheFolderFixtureOn<BridgeCallFixture> {
  FakeGeneralBridge bridge;

  InterfaceFixture() { bSDD::release_database(); }
  ~InterfaceFixture() { bSDD::release_database(); }

  // The number of calls of `slot` so far.
  int CallsOf(int slot) const {
    int calls = 0;
    for (const BridgeCall& call : bridge.Calls()) calls += call.slot == slot ? 1 : 0;
    return calls;
  }
};

}  // namespace tessaron_test

#endif  // TESTS_WRENLIB_BSDD_INTERFACEFIXTURE_H_
