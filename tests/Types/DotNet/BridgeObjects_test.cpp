// What every bridge call shares: the identifiers of the five objects, the
// creation steps and their failure rule, argument and result conversion, the
// COM error's log text and the readiness wait of the .NET resources.
#include "Types/DotNet/internal/BridgeObjects.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/MessageStore.h"
#include "Types/Base/Thread.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/ComObject.h"
#include "support/LogCapture.h"

using namespace TypesDll::DotNet;
using namespace platform;

namespace {

class Versioned final : public ComObject<IVersionSelfTest> {
 public:
  explicit Versioned(const IID& iid) : ComObject(iid) {}
  HRESULT GetVersion(BSTR* version) override {
    *version = SysAllocString(L"v");
    return S_OK;
  }
};

// An object whose OleRun fails with E_FAIL.
class NotRunning final : public IRunnableObject {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IRunnableObject ? this : nullptr;
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    if (--references_ > 0) return references_;
    delete this;
    return 0;
  }
  HRESULT Run(void*) override { return E_FAIL; }

 private:
  ULONG references_ = 1;
};

}  // namespace

BOOST_AUTO_TEST_CASE(ObjectsHaveTheirClassAndInterfaceIdentifiers) {
  struct Row {
    const char* name;
    BridgeObject object;
    const char* clsid;
    const char* iid;
  };
  const Row rows[] = {
      {"GeneralBridge", kGeneralBridge, "{5957C336-D617-482A-9422-0F60B67CD43A}",
       "{B15DFA3B-024E-4B16-BBAA-2C02CCDEDB26}"},
      {"DialogCaller", kDialogCaller, "{0EA252BB-4EF3-41AA-808E-F1706E0194C8}",
       "{46E2F5C5-2EB2-4B57-8BDA-95E250C87BB7}"},
      {"DialogsSelfTest", kDialogsSelfTest, "{9E230C82-AEE7-4B61-8A89-BC1405CA2748}",
       "{697F86E5-42C1-4E83-8237-1877B1EDC438}"},
      {"FTPUploader", kFTPUploader, "{902958BF-8125-4A68-87CC-7BD8B73AA741}",
       "{5A84DE29-0040-3DCA-BE54-0A51CFB1102B}"},
      {"DotNet2SelfTest", kDotNet2SelfTest, "{08FCE353-CE54-41EA-9982-80C13ED83DBB}",
       "{28E86589-6E41-3806-A06D-18057A927F6D}"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      BOOST_TEST(GuidToRegistryText(row.object.clsid) == row.clsid);
      BOOST_TEST(GuidToRegistryText(row.object.iid) == row.iid);
    }
  }
}

BOOST_AUTO_TEST_CASE(CreationGivesTheInterfaceNullOrAComError) {
  enum Kind { kMade, kOtherInterface, kNotRunning, kUnregistered, kProviderFails };
  struct Row {
    const char* name;
    Kind kind;
    bool initialise;
    HRESULT thrown;  // S_OK: nothing thrown
    bool made;
  };
  const Row rows[] = {
      {"made", kMade, true, S_OK, true},
      {"object without the interface: null, silently", kOtherInterface, true, S_OK, false},
      {"OleRun fails", kNotRunning, true, E_FAIL, false},
      {"class not registered", kUnregistered, true, REGDB_E_CLASSNOTREG, false},
      {"thread without COM", kMade, false, CO_E_NOTINITIALIZED, false},
      {"provider fails", kProviderFails, true, E_ACCESSDENIED, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      if (row.initialise) CoInitialize(nullptr);
      {
        ScopedClassProvider provider(kDotNet2SelfTest.clsid, [&](IUnknown** object) {
          switch (row.kind) {
            case kMade:
              *object = new Versioned(kDotNet2SelfTest.iid);
              return S_OK;
            case kOtherInterface:
              *object = new Versioned(kDialogsSelfTest.iid);
              return S_OK;
            case kNotRunning:
              *object = new NotRunning;
              return S_OK;
            case kProviderFails:
              return E_ACCESSDENIED;
            case kUnregistered:
              break;
          }
          return REGDB_E_CLASSNOTREG;
        });
        HRESULT thrown = S_OK;
        bool made = false;
        try {
          ComPtr<IVersionSelfTest> object = CreateBridgeObject<IVersionSelfTest>(kDotNet2SelfTest);
          made = static_cast<bool>(object);
        } catch (const ComError& error) {
          thrown = error.Error();
        }
        BOOST_TEST(thrown == row.thrown);
        BOOST_TEST(made == row.made);
        BOOST_TEST(LiveComObjects() == 0);  // the IUnknown and the interface released
      }
      if (row.initialise) CoUninitialize();
    }
  }
}

BOOST_AUTO_TEST_CASE(ArgumentsAndResultsConvert) {
  // Narrow text through the ANSI code page, every byte of it.
  const std::string narrow("caf\xE9\0x", 6);
  Bstr fromNarrow = AnsiBstr(narrow);
  BOOST_TEST(SysStringLen(fromNarrow.get()) == 6u);
  BOOST_TEST(fromNarrow.Wide() == std::wstring(L"caf\u00E9\0x", 6));
  BOOST_TEST(fromNarrow.Ansi() == narrow);
  BOOST_TEST(AnsiBstr("caf\xE9").Wide() == L"caf\u00E9");
  BOOST_TEST(AnsiBstr(static_cast<const char*>(nullptr)).get() == nullptr);

  // Wide text unit for unit; a null result is the empty text.
  const std::wstring wide{L'x', 0xD83D, 0xDE00};
  BOOST_TEST(WideBstr(wide).Wide() == wide);
  BOOST_TEST(WideBstr(wide).Ansi() == "x?");
  Bstr none;
  BOOST_TEST(none.Wide().empty());
  BOOST_TEST(none.Ansi().empty());

  // Flags go as 1 and 0.
  BOOST_TEST(ToVariantBool(true) == 1);
  BOOST_TEST(ToVariantBool(false) == 0);

  // A failed allocation is a COM error with E_OUTOFMEMORY.
  FailBstrAllocationsAfterForTesting(0);
  BOOST_CHECK_EXCEPTION(AnsiBstr("a"), ComError,
                        [](const ComError& e) { return e.Error() == E_OUTOFMEMORY; });
  BOOST_CHECK_EXCEPTION(WideBstr(L""), ComError,
                        [](const ComError& e) { return e.Error() == E_OUTOFMEMORY; });
  FailBstrAllocationsAfterForTesting(-1);

  BOOST_TEST(ComErrorMessage("TypesDll::DotNetDialogs::ColorDialog") ==
             "A _com_error exception caught in TypesDll::DotNetDialogs::ColorDialog()");
}

namespace {

// The readiness flag cleared and the waits on a fake clock whose sleep moves
// its time on and runs `onSleep`; every message of the store is kept.
struct ReadinessFixture : tessaron_test::LogCapture {
  TypesDll::Thread::WaitForAtomicBool::TimePoint now{};
  int sleeps = 0;
  std::function<void()> onSleep;

  ReadinessFixture() {
    using TypesDll::Log::VELMessageFilterIO;
    VELMessageFilterIO::_fnLoadPriorityFilter = [] { return 100; };
    VELMessageFilterIO::_fnLoadThemeFilter = [] { return 0xFFFF; };
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
    TypesDll::Thread::detail::SetWaitClock({[this] { return now; },
                                            [this](std::uint32_t ms) {
                                              ++sleeps;
                                              now += std::chrono::milliseconds(ms);
                                              if (onSleep) onSleep();
                                            }});
  }
  ~ReadinessFixture() {
    TypesDll::Thread::detail::SetWaitClock({});
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
  }

  std::int64_t ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  }

  // The stored messages' texts (after the wait's site and priority),
  // oldest first.
  static std::vector<std::string> Messages() {
    std::list<std::string> list;
    TypesDll::Log::ExportLogs(list);
    std::vector<std::string> texts;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const std::size_t at = it->find(": ", it->find("D259A068-"));
      texts.push_back(at == std::string::npos ? *it : it->substr(at + 2));
    }
    return texts;
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(WaitEndsAtTheFirstLookAfterAnotherThreadMarksReady, ReadinessFixture) {
  // Another thread marks readiness during the fifth sleep; the wait looks
  // again when that sleep ends, so it returns within one poll of 100 ms.
  onSleep = [this] {
    if (sleeps == 5) std::thread(markDotNetResourcesReady).join();
  };
  WaitForDotNetResources(0);
  BOOST_TEST(sleeps == 5);
  BOOST_TEST(ElapsedMs() == 500);
  BOOST_TEST(Messages() == (std::vector<std::string>{".NET resource init intializing...",
                                                     "Waiting for .NET resource init It takes "
                                                     "500 ms."}),
             boost::test_tools::per_element());

  // Once ready, a wait returns at once and says nothing; marking again
  // changes nothing.
  markDotNetResourcesReady();
  WaitForDotNetResources(0);
  BOOST_TEST(sleeps == 5);
  BOOST_TEST(Messages().size() == 2u);
  BOOST_TEST(dotNetResourcesReady.load());
}

BOOST_FIXTURE_TEST_CASE(SlowWaitWarnsOnceAndOnlyATimedWaitGivesUp, ReadinessFixture) {
  onSleep = [this] {
    if (ElapsedMs() == 25000) markDotNetResourcesReady();
  };
  WaitForDotNetResources(0);  // no time-out: waits for as long as it takes
  BOOST_TEST(ElapsedMs() == 25000);
  BOOST_TEST(
      Messages() == (std::vector<std::string>{".NET resource init intializing...",
                                              ".NET resource init might crashed (10100 ms timeout)",
                                              "Waiting for .NET resource init It takes 25000 ms."}),
      boost::test_tools::per_element());

  TypesDll::DotNet::detail::ResetDotNetResourcesReady();
  onSleep = nullptr;
  const std::int64_t start = ElapsedMs();
  BOOST_CHECK_EXCEPTION(
      WaitForDotNetResources(kResourceWaitTimeOutMs), std::runtime_error,
      [](const std::runtime_error& e) { return e.what() == std::string("Time out"); });
  BOOST_TEST(ElapsedMs() - start == 10100);
}

BOOST_FIXTURE_TEST_CASE(WaitingThreadIsReleasedByAMarkOnAnotherThread, tessaron_test::LogCapture) {
  TypesDll::DotNet::detail::ResetDotNetResourcesReady();
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    WaitForDotNetResources(0);
    returned = true;
  });
  std::thread marker(markDotNetResourcesReady);
  marker.join();
  waiter.join();  // blocks for good if the mark is missed
  BOOST_TEST(returned.load());
  TypesDll::DotNet::detail::ResetDotNetResourcesReady();
}
