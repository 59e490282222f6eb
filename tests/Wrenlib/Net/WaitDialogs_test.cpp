// The wait dialogs of the web forms and the host's progress waits: their
// registry values, the dialog they show through the dialog bridge, the
// answer check's thread, and the early end of a progress wait.
#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/DotNet/DialogBridge.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Net/ProgressWait.h"
#include "Wrenlib/Net/WebFormDataBase.h"
#include "Wrenlib/Net/WebFormWaitDialog.h"
#include "support/FakeBridges.h"

using namespace tessaron_test;
using Wrenlib::Net::WebFormDataBase;
using Wrenlib::Net::WebFormWaitDialogBase;
namespace Registry = TypesDll::Registry;

namespace {

constexpr Registry::DWORD k64 = 256;

// COM, a captured log on a fresh registry store, and the .NET resources
// initialised once (here without an assembly, so the dialog calls go on at
// once). The readiness is put back afterwards.
struct WaitFixture : BridgeCallFixture {
  WaitFixture() { TypesDll::DotNetDialogs::InitResourcesForWPFLibrary(""); }
  ~WaitFixture() { TypesDll::DotNet::detail::ResetDotNetResourcesReady(); }
};

bool ValueSet(const std::string& key, const std::string& name) {
  return Registry::ReadValue<bool>(key, name, false, k64);
}

bool ValueExists(const std::string& key, const std::string& name) {
  return Registry::ReadValueOptional<int64_t>(key, name).has_value();
}

// Polls `condition` every millisecond, for at most a minute.
bool Eventually(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The kernel's name of the calling thread.
std::string KernelThreadName() {
  std::ifstream comm("/proc/self/task/" + std::to_string(platform::CurrentThreadId()) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A form whose answer check either answers at once or, like the real one,
// goes on until `stop` is set; it notes where and how it ran.
class TestForm : public WebFormDataBase {
 public:
  explicit TestForm(std::optional<bool> answer) : answer_(answer) {}

  bool checkResponse() override {
    ++checks;
    threadName = KernelThreadName();
    onDialogThread = platform::CurrentThreadId() != callerThread;
    if (answer_) return *answer_;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  }
  bool unpackResponse(std::string&) override { return false; }
  bool waitForResponse(std::string&) override { return false; }
  std::string getFormName() override { return "TestForm"; }

  const std::uint32_t callerThread = platform::CurrentThreadId();
  std::atomic<int> checks{0};
  std::string threadName;
  bool onDialogThread = false;

 private:
  std::optional<bool> answer_;
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(WaitDialogs, WaitFixture)

BOOST_AUTO_TEST_CASE(WebFormDialogValue) {
  std::string key, name;
  {
    WebFormWaitDialogBase dialog;
    WebFormWaitDialogBase other;
    key = dialog.key;
    name = dialog.valueName;
    BOOST_TEST(dialog.key == "Software\\Velorin");
    BOOST_TEST(dialog.valueName.size() == 22u);
    BOOST_TEST(dialog.valueName != other.valueName);
    BOOST_TEST(!dialog.terminated);
    BOOST_TEST(!dialog.isTerminated());
    BOOST_TEST(!ValueExists(key, name));

    // A value another thread writes is seen, the flag staying clear.
    std::thread([&] { Registry::WriteValue<bool>(key, name, true, k64); }).join();
    BOOST_TEST(dialog.isTerminated());
    BOOST_TEST(!dialog.terminated);

    other.terminate();
    BOOST_TEST(other.terminated);
    BOOST_TEST(other.isTerminated());
    const RawValue raw = ReadRaw(platform::HKEY_CURRENT_USER, L"Software\\Velorin",
                                 std::wstring(other.valueName.begin(), other.valueName.end()));
    BOOST_TEST(raw.type == platform::REG_DWORD);
    BOOST_TEST(raw.bytes == std::string("\x01\0\0\0", 4));
  }
  BOOST_TEST(!ValueExists(key, name));  // deleted with its dialog
}

BOOST_AUTO_TEST_CASE(DoModalShowsTheDialogUntilTheValueIsSet) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  WebFormWaitDialogBase dialog;
  std::thread worker([&] {
    BOOST_TEST(Eventually([&] { return !caller.Calls().empty(); }));
    dialog.terminate();
  });
  BOOST_TEST(dialog.doModal() == 1u);
  worker.join();
  const std::vector<BridgeCall> calls = caller.Calls();
  BOOST_TEST_REQUIRE(calls.size() == 1u);
  BOOST_TEST(calls[0].slot == DialogSlot::kWaitDialogTillRegistrySet);
  const std::wstring name(dialog.valueName.begin(), dialog.valueName.end());
  BOOST_TEST((calls[0].args == std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\Velorin",
                                                         name, WebFormWaitDialogBase::kMessage,
                                                         WebFormWaitDialogBase::kTitle}));
  BOOST_TEST(std::wstring(WebFormWaitDialogBase::kMessage) ==
             L"The process is done in your web browser. The browser opens automatically, and "
             L"you can complete the task there.");
}

BOOST_AUTO_TEST_CASE(ExecuteDialogAnswerClosesTheDialog) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  TestForm form(true);
  WebFormWaitDialogBase dialog;
  const std::optional<bool> result = form.executeDialog(dialog);
  BOOST_TEST((result == std::optional<bool>(true)));
  BOOST_TEST(form.checks == 1);
  BOOST_TEST(form.onDialogThread);
  BOOST_TEST(form.threadName == "WebFormDataBase");  // the kernel keeps 15 bytes
  BOOST_TEST(form.stop);
  BOOST_TEST(dialog.terminated);
  BOOST_TEST(ValueSet(dialog.key, dialog.valueName));
  BOOST_TEST(caller.Slots() == std::vector<int>{DialogSlot::kWaitDialogTillRegistrySet});
  bool logged = false;
  for (const std::string& line : LoggedMessages()) {
    logged |= line.rfind("Thread named: WebFormDataBase::executeDialog ID: ", 0) == 0;
  }
  BOOST_TEST(logged);
}

BOOST_AUTO_TEST_CASE(ExecuteDialogWithoutDialogEndsAfterOneCheck) {
  // No dialog assembly: the dialog fails at once, `stop` is set, and the
  // answer check ends after its pass.
  TestForm form(std::nullopt);
  WebFormWaitDialogBase dialog;
  BOOST_TEST(dialog.doModal() == 0u);
  const std::optional<bool> result = form.executeDialog(dialog);
  BOOST_TEST((result == std::optional<bool>(false)));
  BOOST_TEST(form.checks == 1);
  BOOST_TEST(form.stop);
  BOOST_TEST(dialog.isTerminated());
}

BOOST_AUTO_TEST_CASE(ProgressWaitValues) {
  std::string key, name;
  {
    Progress::WaitReturn wait = Progress::WaitDialogTillRegistrySet(L"Title", L"Message");
    const Progress::WaitReturn second = Progress::WaitDialogTillRegistrySet(L"T", L"M");
    key = wait.key;
    name = wait.valueName;
    BOOST_TEST(wait.key == "Software\\Velorin\\Wait\\");
    BOOST_TEST(wait.valueName.size() == 22u);
    BOOST_TEST(second.valueName != wait.valueName);
    BOOST_TEST((wait.title == L"Title"));
    BOOST_TEST((wait.message == L"Message"));
    BOOST_TEST(!ValueExists(key, name));
    wait.Terminate();
    BOOST_TEST(ValueSet(key, name));
    {
      // A moved-from wait leaves the value to its new owner.
      Progress::WaitReturn moved(std::move(wait));
      Progress::WaitReturn(std::move(moved)).Terminate();
    }
    BOOST_TEST(!ValueExists(key, name));
  }
}

BOOST_AUTO_TEST_CASE(DoDialogEndsEarlyWithoutDialog) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  Progress::WaitReturn wait = Progress::WaitDialogTillRegistrySet(L"Title", L"Message");
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    wait.Terminate();
  });
  int done = 0;
  // A minute is far more than the worker needs, on any machine.
  BOOST_TEST(wait.DoDialog(worker, 60000, [&] { ++done; }) == 0);
  BOOST_TEST(done == 1);
  BOOST_TEST(!worker.joinable());
  BOOST_TEST(caller.Calls().empty());
}

BOOST_AUTO_TEST_CASE(DoDialogShowsTheDialog) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  const struct {
    unsigned milliseconds;
    bool setFirst;
  } rows[] = {
      {0, true},    // 0 ms: shown at once, the set value closing it
      {0, false},   // shown until the worker is done
      {20, false},  // the time passed without the value: shown
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.milliseconds << " ms, value set first: " << row.setFirst) {
      caller.ClearCalls();
      Progress::WaitReturn wait = Progress::WaitDialogTillRegistrySet(L"Title", L"Message");
      if (row.setFirst) wait.Terminate();
      std::thread worker([&] {
        // Done once the dialog is up.
        BOOST_TEST(Eventually([&] { return !caller.Calls().empty(); }));
        wait.Terminate();
      });
      bool doneCalled = false;
      BOOST_TEST(wait.DoDialog(worker, row.milliseconds, [&] { doneCalled = true; }) == 1);
      BOOST_TEST(doneCalled);
      BOOST_TEST(!worker.joinable());
      const std::vector<BridgeCall> calls = caller.Calls();
      BOOST_TEST_REQUIRE(calls.size() == 1u);
      const std::wstring name(wait.valueName.begin(), wait.valueName.end());
      BOOST_TEST((calls[0].args ==
                  std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\Velorin\\Wait\\", name,
                                            L"Message", L"Title"}));
    }
  }
  // Without a dialog assembly the dialog fails at once; an empty function
  // is not called, and the worker is still joined.
  Progress::WaitReturn wait = Progress::WaitDialogTillRegistrySet(L"Title", L"Message");
  std::thread worker([] {});
  {
    caller.FailCreation(platform::REGDB_E_CLASSNOTREG);
    BOOST_TEST(wait.DoDialog(worker, 0, nullptr) == 0);
  }
  BOOST_TEST(!worker.joinable());
}

// A function that raises: the worker is joined all the same, and the
// exception reaches the caller.
BOOST_AUTO_TEST_CASE(DoDialogJoinsWhenTheFunctionRaises) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  Progress::WaitReturn wait = Progress::WaitDialogTillRegistrySet(L"Title", L"Message");
  std::thread worker([&] { wait.Terminate(); });
  BOOST_CHECK_THROW(wait.DoDialog(worker, 60000, [] { throw std::runtime_error("done"); }),
                    std::runtime_error);
  const bool joined = !worker.joinable();
  BOOST_TEST(joined);
  // Left joinable, its destruction would end the test program.
  if (!joined) worker.join();
}

BOOST_AUTO_TEST_SUITE_END()
