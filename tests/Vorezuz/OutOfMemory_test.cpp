// The set-up jobs where memory runs out. The version-stamping job: a
// resource script fits in memory as bytes but not once more as UTF-16
// units, and the job fails with the message of a file that cannot be
// opened, as a failed read does, instead of ending by an exception with a
// result of success recorded. The writer of a job's result lets nothing out.
#include <boost/test/unit_test.hpp>
#include <filesystem>
#include <optional>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/OrOnException.h"
#include "Vorezuz/HostSetup.h"
#include "Vorezuz/SetupJobs.h"
#include "support/DestroyedWithoutMemory.h"
#include "support/EnvVar.h"
#include "support/FailingAllocations.h"
#include "support/LocalHttpServer.h"
#include "support/Scratch.h"
#include "support/ScratchTree.h"
#include "support/TempRegistry.h"

BOOST_AUTO_TEST_CASE(StampingAResourceScriptTooLargeForTheMemoryLeft) {
  tessaron_test::TempRegistry registry;
  tessaron_test::ScratchTree tree;
  constexpr long long kSize = 4 << 20;
  const std::string script = tessaron_test::Utf16Bytes(
      L"#elif RV_EDITION\r\n#define TYPES_LOCAL_VERSION \"2025.2.1.100\"\r\n#endif\r\n"
      L"VS_VERSION_INFO VERSIONINFO\r\n" +
      std::wstring(kSize / 2, L' '));
  tree.Write("big.rc", script);
  vorezuz::Parameters params;
  params.year = "2026";
  params.build = "237";
  params.se = "rv";
  int code = -1;
  // Room for the file's bytes, not for its units as well.
  BOOST_TEST(tessaron_test::WithBudget(kSize + kSize / 2, code, [&] {
    return vorezuz::RunAssemblyVersion(tree.NarrowPath(), params);
  }));
  BOOST_TEST(code == 1);
  const std::string key = vorezuz::SetupKey("2026");
  BOOST_TEST(TypesDll::Registry::ReadValueOptional<int32_t>(platform::HKEY_CURRENT_USER, key,
                                                            "SetupResult")
                 .value_or(-1) == 0);
  BOOST_TEST(
      TypesDll::Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, key, "SetupResultError")
          .value_or("") == "cannot open file: " + tree.NarrowPath("big.rc"));
  BOOST_TEST(tree.Read("big.rc") == script);
}

// The set-up result is written as the job's writer goes, inside whatever
// operation runs the job: a result that cannot be written for want of
// memory is lost there, and the destructor lets nothing out even where an
// outer operation passes running out of memory on.
BOOST_AUTO_TEST_CASE(SetupResultWrittenWhileMemoryRunsOut) {
  tessaron_test::TempRegistry registry;
  const std::string year = "2026";
  const vorezuz::SetupResult result;
  std::optional<vorezuz::SetupResultWriter> writer(std::in_place, year, result);
  BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] {
    const TypesDll::internal::PassesOutOfMemory outer;
    writer.reset();
  }));
}

// The temporary file a download to text goes through is removed when the
// call ends, also where memory runs out just as it ends: removing it
// allocates nothing.
BOOST_AUTO_TEST_CASE(DownloadToStringLeavesNoFileWhereMemoryRunsOut) {
  tessaron_test::LocalHttpServer server;
  tessaron_test::WriteFileBytes(server.root() + "/a.txt", "body");
  // The temporary file's name must fit the system's 260-character paths.
  const tessaron_test::ScratchDir temp(tessaron_test::ShortParent());
  const tessaron_test::EnvVar tmpdir("TMPDIR", temp.path().c_str());
  const std::string url = server.url() + "/a.txt";
  std::string text;
  bool ok = false;
  tessaron_test::FailEachAllocationLettingOut(
      [&] {
        text.clear();
        ok = false;
      },
      [&] { ok = vorezuz::DownloadToString(url, text, false); },
      [&](bool threw) {
        if (!threw) BOOST_TEST(text == (ok ? "body" : ""));
        BOOST_TEST(std::filesystem::is_empty(temp.path()));
      });
}
