// The upload and the two version self tests against scriptable fake
// objects: the calls each makes, what it returns, what it logs, and the
// failure rule shared by all three as one table.
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/DotNet/FtpUploader.h"
#include "Types/DotNet/SelfTests.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/internal/ComObject.h"
#include "support/LogCapture.h"

using namespace TypesDll::DotNet;
using namespace platform;

namespace {

// Renders a BSTR for the call record. A null BSTR shows as "(null)". Any other is read by its
// stored length, so embedded zero units survive. For example, the null remote of the empty-file
// test appears as "11 (null)||||1|0|0".
std::wstring Text(BSTR text) {
  return text == nullptr ? L"(null)" : std::wstring(text, SysStringLen(text));
}

// What the fake uploader answers and what it was given.
struct UploaderScript {
  // The status AddFile returns. UploadHandsOverEachFileThenUploads sets E_FAIL here and still
  // expects every file and the upload to go through.
  HRESULT addFile = S_OK;
  HRESULT upload = S_OK;
  // When false, UploadFiles leaves *result as the caller set it. The tests use this to see the
  // starting value the upload code gives its out parameter.
  bool writeResult = true;
  LONG result = 1;
  std::vector<std::wstring> calls;  // "8 <path>" and "11 <texts> <flags> <preset>"
};

// Fake uploader whose slots 8 and 11 record their arguments into the shared script and answer from
// it. The other slots record "unexpected slot N", so a stray call shows up in the compared calls
// vector.
class FakeUploader final : public ComObject<IFTPUploader> {
 public:
  // The iid lets FailuresGiveTheFailureResult make an object that answers for an unrelated
  // interface instead of the uploader's.
  explicit FakeUploader(UploaderScript* script, const IID& iid = kFTPUploader.iid)
      : ComObject(iid), script_(script) {}

  HRESULT NotCalled7() override { return Unexpected(7); }
  HRESULT AddFile(BSTR path) override {
    script_->calls.push_back(L"8 " + Text(path));
    return script_->addFile;
  }
  HRESULT NotCalled9() override { return Unexpected(9); }
  HRESULT NotCalled10() override { return Unexpected(10); }
  HRESULT UploadFiles(BSTR remote, BSTR account, BSTR password, BSTR protocol, VARIANT_BOOL flag1,
                      VARIANT_BOOL flag2, LONG* result) override {
    // The incoming *result is recorded as well, so the trailing field shows what the caller
    // initialised it to. The flags are recorded as numbers, so true arrives as 1.
    script_->calls.push_back(L"11 " + Text(remote) + L"|" + Text(account) + L"|" + Text(password) +
                             L"|" + Text(protocol) + L"|" + std::to_wstring(flag1) + L"|" +
                             std::to_wstring(flag2) + L"|" + std::to_wstring(*result));
    if (script_->writeResult) *result = script_->result;
    return script_->upload;
  }

 private:
  // Returns E_NOTIMPL after recording the slot, so a call the code under test should never make
  // fails visibly in the calls comparison.
  HRESULT Unexpected(int slot) {
    script_->calls.push_back(L"unexpected slot " + std::to_wstring(slot));
    return E_NOTIMPL;
  }
  UploaderScript* script_;
};

// What a fake self-test object answers.
struct SelfTestScript {
  HRESULT hr = S_OK;
  // When true, GetVersion writes nothing to its out text. NullVersionTextIsTheEmptyText expects
  // this to compare like an empty version.
  bool nullVersion = false;
  // The default equals the version the self tests accept, so a script left alone passes.
  std::wstring version = L"RV2026";
  // Counts GetVersion calls; the version test expects exactly one per self test.
  int calls = 0;
};

class FakeSelfTest final : public ComObject<IVersionSelfTest> {
 public:
  FakeSelfTest(const IID& iid, SelfTestScript* script) : ComObject(iid), script_(script) {}
  HRESULT GetVersion(BSTR* version) override {
    ++script_->calls;
    if (!script_->nullVersion) {
      *version =
          SysAllocStringLen(script_->version.data(), static_cast<UINT>(script_->version.size()));
    }
    // The status is returned even after text was written, so a failing status paired with a
    // matching version can be tested.
    return script_->hr;
  }

 private:
  SelfTestScript* script_;
};

// A thread with COM, a captured log, and a check that every object made was
// released.
struct BridgeFixture : tessaron_test::LogCapture {
  // Every test body runs with COM initialised on this thread. The failure table undoes and redoes
  // this to get a thread without COM.
  BridgeFixture() { CoInitialize(nullptr); }
  ~BridgeFixture() {
    // Every fake made through the providers must have been released by the code under test by the
    // end of the test.
    BOOST_TEST(LiveComObjects() == 0);
    CoUninitialize();
  }
  // The messages logged since the last call.
  std::vector<std::string> TakeMessages() {
    // `taken` is a cursor into the full message list: the first call returns everything, and each
    // later call returns only what was logged since.
    std::vector<std::string> all = LoggedMessages();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(taken), all.end());
    taken = all.size();
    return fresh;
  }
  std::size_t taken = 0;

  std::vector<std::string> LoggedMessages() const {
    std::vector<std::string> messages;
    for (const std::string& line : MainLines()) {
      // The line prefix ends with the 24-character time text and a blank.
      const std::size_t tab = line.find('\t');
      // Keeps what follows the first tab plus 25 characters. A line without a tab is kept whole.
      messages.push_back(tab == std::string::npos ? line : line.substr(tab + 1 + 25));
    }
    return messages;
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(UploadHandsOverEachFileThenUploads, BridgeFixture) {
  UploaderScript script;
  // The expected calls below still include the second file and the upload, so a failing AddFile
  // does not stop the sequence.
  script.addFile = E_FAIL;  // not looked at
  script.upload = S_FALSE;  // not looked at
  script.result = 7;
  {
    // The block closes the provider before the checks, and the fixture then verifies that every
    // uploader made inside was released.
    ScopedClassProvider provider(kFTPUploader.clsid, [&](IUnknown** object) {
      *object = new FakeUploader(&script);
      return S_OK;
    });
    // The narrow byte E9 in the path and the password is expected to arrive as U+00E9 in the
    // recorded wide texts.
    const std::int32_t result = TypesDll::DotNet2::FTPUploaderMultiFiles(
        {"C:\\a.txt", "C:\\caf\xE9.json"}, "ftp.example.test/logs", "user", "s3cr\xE9t", "sftp",
        false, true);
    // Seven is the script's result, returned unchanged although the upload status was S_FALSE.
    BOOST_TEST(result == 7);
  }
  BOOST_TEST(script.calls == (std::vector<std::wstring>{
                                 L"8 C:\\a.txt",
                                 L"8 C:\\caf\u00E9.json",
                                 L"11 ftp.example.test/logs|user|s3cr\u00E9t|sftp|0|1|0",
                             }),
             boost::test_tools::per_element());
  // Ignored statuses produce no log line either.
  BOOST_TEST(MainLog().empty());
}

// With no files, AddFile is never called, yet UploadFiles still runs once. The result comes only
// from the out parameter, whose starting value is 0. For example, a row with writeResult false and
// result 9 gives 0.
BOOST_FIXTURE_TEST_CASE(UploadOfNoFilesStillUploadsAndReadsTheResult, BridgeFixture) {
  struct Row {
    const char* name;
    bool writeResult;
    LONG result;
    std::int32_t expected;
  };
  const Row rows[] = {
      {"result written", true, 2, 2},
      {"negative result", true, -5, -5},
      {"no result written: 0", false, 9, 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      UploaderScript script;
      script.writeResult = row.writeResult;
      script.result = row.result;
      ScopedClassProvider provider(kFTPUploader.clsid, [&](IUnknown** object) {
        *object = new FakeUploader(&script);
        return S_OK;
      });
      // The nullptr remote arrives as a null BSTR, recorded as "(null)". The empty texts arrive as
      // empty BSTRs, and the flags true and false as 1 and 0.
      BOOST_TEST(TypesDll::DotNet2::FTPUploaderMultiFiles({}, nullptr, "", "", "", true, false) ==
                 row.expected);
      BOOST_TEST(script.calls == (std::vector<std::wstring>{L"11 (null)||||1|0|0"}),
                 boost::test_tools::per_element());
    }
  }
}

BOOST_FIXTURE_TEST_CASE(UploadNeverLogsThePassword, BridgeFixture) {
  UploaderScript script;
  const std::string password = "pa55-w0rd-not-in-logs";
  {
    ScopedClassProvider provider(kFTPUploader.clsid, [&](IUnknown** object) {
      *object = new FakeUploader(&script);
      return S_OK;
    });
    TypesDll::DotNet2::FTPUploaderMultiFiles({"C:\\x"}, "host", "user", password, "ftp", false,
                                             true);
    // A failed allocation part-way: the password's own BSTR is never made.
    FailBstrAllocationsAfterForTesting(3);
    BOOST_TEST(TypesDll::DotNet2::FTPUploaderMultiFiles({"C:\\x"}, "host", "user", password, "ftp",
                                                        false, true) == 0);
    // -1 turns the injected allocation failure off again.
    FailBstrAllocationsAfterForTesting(-1);
  }
  // Outside the provider's scope the class is not registered, which gives the second COM error
  // line.
  TypesDll::DotNet2::FTPUploaderMultiFiles({"C:\\x"}, "host", "user", password, "ftp", false,
                                           true);  // class not registered
  BOOST_TEST(
      LoggedMessages() == (std::vector<std::string>{
                              "A _com_error exception caught in DotNet::FTPUploaderMultiFiles()",
                              "A _com_error exception caught in DotNet::FTPUploaderMultiFiles()"}),
      boost::test_tools::per_element());
  // Neither the allocation failure nor the unregistered class puts the password text anywhere in
  // the main log.
  BOOST_TEST(MainLog().find(password) == std::string::npos);
  BOOST_TEST(script.calls.size() == 3u);  // 8 and 11, then 8 before the failed allocation
}

// Both self tests pass only when the reported text equals "RV2026" unit for unit. Case, trailing
// units, a different year or an empty text all fail. On failure, each self test logs a mismatch
// line, and the dialogs one also writes that line into its message argument.
BOOST_FIXTURE_TEST_CASE(SelfTestsCompareTheVersionUnitForUnit, BridgeFixture) {
  struct Row {
    const char* name;
    std::wstring version;
    bool passes;
  };
  const Row rows[] = {
      {"this edition and year", L"RV2026", true},
      {"another year", L"RV2025", false},
      {"lower case", L"rv2026", false},
      {"longer", L"RV2026 ", false},
      {"cut at a zero unit", std::wstring(L"RV2026\0x", 8), false},
      {"empty", L"", false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      SelfTestScript dotNet2;
      SelfTestScript dialogs;
      // Both self tests get the same version, so each row checks the two calls against one rule.
      dotNet2.version = dialogs.version = row.version;
      ScopedClassProvider dotNet2Provider(kDotNet2SelfTest.clsid, [&](IUnknown** object) {
        *object = new FakeSelfTest(kDotNet2SelfTest.iid, &dotNet2);
        return S_OK;
      });
      ScopedClassProvider dialogsProvider(kDialogsSelfTest.clsid, [&](IUnknown** object) {
        *object = new FakeSelfTest(kDialogsSelfTest.iid, &dialogs);
        return S_OK;
      });
      BOOST_TEST(TypesDll::DotNet2::SelfTest() == row.passes);
      // The stale text shows that a pass clears the message and a failure replaces it.
      std::string message = "left from before";
      BOOST_TEST(TypesDll::DotNetGeneral::SelfTestTSDOTNETDialogsDll(message) == row.passes);
      BOOST_TEST(dotNet2.calls == 1);
      BOOST_TEST(dialogs.calls == 1);
      if (row.passes) {
        BOOST_TEST(message.empty());
      } else {
        // The expected message is built from the reported text converted to UTF-8.
        const std::string reported = TypesDll::Convert::UTF16ToUTF8(row.version);
        BOOST_TEST(message == "Missmatch TSDOTNETDialogsDll: RV2026 vs " + reported + "!");
      }
    }
  }
  // Passing rows log nothing; each failing row logs the DotNet2 line before the dialogs line, in
  // the order of the calls above.
  BOOST_TEST(LoggedMessages() == (std::vector<std::string>{
                                     "Missmatch TSDOTNet2Dll: RV2026 vs RV2025!",
                                     "Missmatch TSDOTNETDialogsDll: RV2026 vs RV2025!",
                                     "Missmatch TSDOTNet2Dll: RV2026 vs rv2026!",
                                     "Missmatch TSDOTNETDialogsDll: RV2026 vs rv2026!",
                                     "Missmatch TSDOTNet2Dll: RV2026 vs RV2026 !",
                                     "Missmatch TSDOTNETDialogsDll: RV2026 vs RV2026 !",
                                     // The texts compare whole; the message shows the
                                     // reported text up to its zero unit.
                                     "Missmatch TSDOTNet2Dll: RV2026 vs RV2026!",
                                     "Missmatch TSDOTNETDialogsDll: RV2026 vs RV2026!",
                                     "Missmatch TSDOTNet2Dll: RV2026 vs !",
                                     "Missmatch TSDOTNETDialogsDll: RV2026 vs !",
                                 }),
             boost::test_tools::per_element());
}

// The failure rule of every call, one row per way to fail.
BOOST_FIXTURE_TEST_CASE(FailuresGiveTheFailureResult, BridgeFixture) {
  // Every way of failing makes both self tests false. The upload gives 0 when it never reaches the
  // object, but 3 when the object answers a failing status, because the upload ignores the status.
  // Only creation errors from COM are logged. A missing interface or a failing status is silent,
  // and the dialogs message is then cleared.
  enum Kind { kRegistered, kUnregistered, kOtherInterface };
  struct Row {
    const char* name;
    Kind kind;
    bool initialise;
    HRESULT hr;                 // of the called slots
    bool nullVersion;           // the self tests' out text
    std::int32_t uploadResult;  // the upload looks at no status code
    const char* comError;       // the description of a logged COM error, else null
  };
  const Row rows[] = {
      {"class not registered", kUnregistered, true, S_OK, false, 0, "The class is not registered."},
      {"object without the interface", kOtherInterface, true, S_OK, false, 0, nullptr},
      {"thread without COM", kRegistered, false, S_OK, false, 0,
       "The component-object library has not been initialised."},
      {"S_FALSE", kRegistered, true, S_FALSE, false, 3, nullptr},
      {"a failing call", kRegistered, true, E_FAIL, false, 3, nullptr},
  };
  // An identifier used by none of the bridge objects, so asking the made object for the expected
  // interface finds nothing.
  static constexpr IID kUnrelated = GuidFromRegistryText("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      UploaderScript upload;
      upload.upload = row.hr;
      upload.result = 3;
      SelfTestScript selfTest;
      selfTest.hr = row.hr;
      selfTest.nullVersion = row.nullVersion;
      // Each class answers for its interface, or for an unrelated one.
      auto provider = [&](const BridgeObject& object, auto make) {
        // A null factory leaves the class unregistered. Otherwise each made fake answers for
        // either the real interface or kUnrelated, depending on the row.
        if (row.kind == kUnregistered) return ScopedClassProvider(object.clsid, nullptr);
        return ScopedClassProvider(object.clsid, [&row, &object, make](IUnknown** made) {
          *made = make(row.kind == kOtherInterface ? kUnrelated : object.iid);
          return S_OK;
        });
      };
      const ScopedClassProvider p1 = provider(kFTPUploader, [&](const IID& iid) -> IUnknown* {
        return new FakeUploader(&upload, iid);
      });
      const ScopedClassProvider p2 = provider(kDotNet2SelfTest, [&](const IID& iid) -> IUnknown* {
        return new FakeSelfTest(iid, &selfTest);
      });
      const ScopedClassProvider p3 = provider(kDialogsSelfTest, [&](const IID& iid) -> IUnknown* {
        return new FakeSelfTest(iid, &selfTest);
      });
      if (!row.initialise) CoUninitialize();

      BOOST_TEST(TypesDll::DotNet2::FTPUploaderMultiFiles({"C:\\f"}, "r", "a", "p", "ftp", false,
                                                          true) == row.uploadResult);
      BOOST_TEST(!TypesDll::DotNet2::SelfTest());
      std::string message = "left from before";
      BOOST_TEST(!TypesDll::DotNetGeneral::SelfTestTSDOTNETDialogsDll(message));
      if (row.comError != nullptr) {
        // For COM errors, the dialogs message is the logged line followed by the error's
        // description.
        const std::string dialogsError =
            "A _com_error exception caught in "
            "TypesDll::DotNetGeneral::SelfTestTSDOTNETDialogsDll() " +
            std::string(row.comError);
        BOOST_TEST(message == dialogsError);
        // TakeMessages yields only this row's lines, one per call in call order.
        BOOST_TEST(TakeMessages() ==
                       (std::vector<std::string>{
                           "A _com_error exception caught in DotNet::FTPUploaderMultiFiles()",
                           "A _com_error exception caught in TypesDll::DotNet2::SelfTest()",
                           dialogsError}),
                   boost::test_tools::per_element());
      } else {
        BOOST_TEST(message.empty());
        BOOST_TEST(TakeMessages().empty());
      }
      if (!row.initialise) CoInitialize(nullptr);
    }
  }
}

// GetVersion succeeds without writing text. The dialogs self test treats this as an empty version,
// so it fails with nothing after "vs".
BOOST_FIXTURE_TEST_CASE(NullVersionTextIsTheEmptyText, BridgeFixture) {
  SelfTestScript selfTest;
  selfTest.nullVersion = true;
  const ScopedClassProvider provider(kDialogsSelfTest.clsid, [&](IUnknown** object) {
    *object = new FakeSelfTest(kDialogsSelfTest.iid, &selfTest);
    return S_OK;
  });
  std::string message;
  BOOST_TEST(!TypesDll::DotNetGeneral::SelfTestTSDOTNETDialogsDll(message));
  BOOST_TEST(message == "Missmatch TSDOTNETDialogsDll: RV2026 vs !");
}
