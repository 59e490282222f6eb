/*
 * Tests addToFirewallCollectionList against fake COM firewall objects. FakeFirewall registers
 * class providers for the manager and application classes. Every fake reached from them (manager,
 * policy, profile, application list) points at one FirewallState, which holds the list of entries,
 * records each addition, and injects the failure HRESULTs a test sets. Item looks programs up by
 * image path, and Add records a program and marks it enabled. When each test ends, the fixture
 * checks that every COM object was released and that COM is uninitialised.
 */
#include "Wrenlib/Net/Firewall.h"

#include <boost/test/unit_test.hpp>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/internal/ComObject.h"
#include "Types/Platform/internal/Firewall.h"

using namespace platform;

namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002u);

// The firewall as the fakes play it: its list, what was added, and the
// failures a test asks for.
struct FirewallState {
  std::map<std::wstring, bool> entries;  // image path -> enabled
  std::vector<std::wstring> added;       // "image|name"
  HRESULT policy = S_OK;                 // get_LocalPolicy
  // Passed by Item to each FakeApplication it makes, so get_Enabled of an existing entry fails
  // with this value.
  HRESULT enabled = S_OK;                // get_Enabled of an existing entry
  HRESULT add = S_OK;                    // Add
  // Counts manager creations; staying at 0 proves a call made no COM work at all.
  int managers = 0;
  int applications_made = 0;
};

class FakeApplication final : public ComObject<INetFwAuthorizedApplication> {
 public:
  explicit FakeApplication(bool enabled, HRESULT answer = S_OK)
      : ComObject(IID_INetFwAuthorizedApplication), enabled_(enabled), answer_(answer) {}
  HRESULT put_Name(BSTR name) override {
    name_ = name;
    return S_OK;
  }
  HRESULT put_ProcessImageFileName(BSTR path) override {
    path_ = path;
    return S_OK;
  }
  HRESULT get_Enabled(VARIANT_BOOL* enabled) override {
    if (FAILED(answer_)) return answer_;
    *enabled = enabled_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  std::wstring name_;
  std::wstring path_;
  bool enabled_;
  HRESULT answer_;
};

class FakeApplications final : public ComObject<INetFwAuthorizedApplications> {
 public:
  explicit FakeApplications(FirewallState* state) : ComObject(IID_IDispatch), state_(state) {}
  HRESULT Add(INetFwAuthorizedApplication* application) override {
    if (FAILED(state_->add)) return state_->add;
    // Reads the path and name that were set through put_Name and put_ProcessImageFileName on the
    // object the application provider made.
    const auto* fake = static_cast<FakeApplication*>(application);
    state_->added.push_back(fake->path_ + L"|" + fake->name_);
    // Marks the entry enabled, so a later call for the same path finds it and adds nothing.
    state_->entries[fake->path_] = true;
    return S_OK;
  }
  HRESULT Item(BSTR path, INetFwAuthorizedApplication** application) override {
    *application = nullptr;
    const auto found = state_->entries.find(path);
    if (found == state_->entries.end()) return kNotFound;
    *application = new FakeApplication(found->second, state_->enabled);
    return S_OK;
  }

 private:
  FirewallState* state_;
};

class FakeProfile final : public ComObject<INetFwProfile> {
 public:
  explicit FakeProfile(FirewallState* state) : ComObject(IID_IDispatch), state_(state) {}
  HRESULT get_AuthorizedApplications(INetFwAuthorizedApplications** applications) override {
    *applications = new FakeApplications(state_);
    return S_OK;
  }

 private:
  FirewallState* state_;
};

class FakePolicy final : public ComObject<INetFwPolicy> {
 public:
  explicit FakePolicy(FirewallState* state) : ComObject(IID_IDispatch), state_(state) {}
  HRESULT get_CurrentProfile(INetFwProfile** profile) override {
    *profile = new FakeProfile(state_);
    return S_OK;
  }

 private:
  FirewallState* state_;
};

class FakeManager final : public ComObject<INetFwMgr> {
 public:
  explicit FakeManager(FirewallState* state) : ComObject(IID_INetFwMgr), state_(state) {}
  HRESULT get_LocalPolicy(INetFwPolicy** policy) override {
    *policy = nullptr;
    if (FAILED(state_->policy)) return state_->policy;
    *policy = new FakePolicy(state_);
    return S_OK;
  }

 private:
  FirewallState* state_;
};

// Both firewall classes registered for the test; at the end every object
// they made has been released and COM is no longer initialised.
struct FakeFirewall {
  // The lambdas capture this so each created object writes into state. state is declared first, so
  // it is built before the providers and destroyed after them.
  FakeFirewall()
      : manager(CLSID_NetFwMgr,
                [this](IUnknown** object) {
                  ++state.managers;
                  *object = new FakeManager(&state);
                  return S_OK;
                }),
        application(CLSID_NetFwAuthorizedApplication, [this](IUnknown** object) {
          ++state.applications_made;
          *object = new FakeApplication(false);
          return S_OK;
        }) {}
  // Runs after each test body, after all calls have finished with their objects.
  ~FakeFirewall() {
    BOOST_TEST(LiveComObjects() == 0);
    BOOST_TEST(!IsComInitialized());
  }

  FirewallState state;
  ScopedClassProvider manager;
  ScopedClassProvider application;
};

const wchar_t kImage[] = L"C:\\Program Files\\Velorin\\host.exe";
const wchar_t kName[] = L"Host";

}  // namespace

BOOST_AUTO_TEST_SUITE(FirewallTest)

BOOST_FIXTURE_TEST_CASE(MissingTextsGiveFalseWithoutCom, FakeFirewall) {
  using Wrenlib::Net::addToFirewallCollectionList;
  BOOST_TEST(!addToFirewallCollectionList(nullptr, kName));
  BOOST_TEST(!addToFirewallCollectionList(kImage, nullptr));
  BOOST_TEST(!addToFirewallCollectionList(L"", kName));
  BOOST_TEST(!addToFirewallCollectionList(kImage, L""));
  BOOST_TEST(state.managers == 0);
}

BOOST_FIXTURE_TEST_CASE(AnEnabledProgramIsNotAddedAgain, FakeFirewall) {
  // An existing enabled entry makes the call succeed without creating an application object or
  // calling Add.
  state.entries[kImage] = true;
  BOOST_TEST(Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
  BOOST_TEST(state.added.empty());
  BOOST_TEST(state.applications_made == 0);
}

BOOST_FIXTURE_TEST_CASE(AMissingOrDisabledProgramIsAdded, FakeFirewall) {
  BOOST_TEST(Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
  // A disabled entry is added again just like a missing one, and additions are recorded in call
  // order.
  state.entries[L"C:\\other.exe"] = false;
  BOOST_TEST(Wrenlib::Net::addToFirewallCollectionList(L"C:\\other.exe", L"Other"));
  BOOST_TEST(state.added ==
             (std::vector<std::wstring>{std::wstring(kImage) + L"|Host", L"C:\\other.exe|Other"}));
}

BOOST_FIXTURE_TEST_CASE(FailuresGiveFalse, FakeFirewall) {
  state.add = E_ACCESSDENIED;
  BOOST_TEST(!Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
  state.add = S_OK;
  // A failing get_LocalPolicy fails the call before any look-up or Add.
  state.policy = E_FAIL;
  BOOST_TEST(!Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
  state.policy = S_OK;
  // The first look-up only counts as "not enabled"; the second one fails
  // the adding.
  state.entries[kImage] = true;
  state.enabled = E_FAIL;
  BOOST_TEST(!Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
  BOOST_TEST(state.added.empty());
}

BOOST_FIXTURE_TEST_CASE(AFailedStringCopyFailsTheCall, FakeFirewall) {
  FailBstrAllocationsAfterForTesting(1);  // the look-up's copy only
  const bool added = Wrenlib::Net::addToFirewallCollectionList(kImage, kName);
  // Resets the allocation limit before the checks, so a failed assertion does not leave later
  // tests with failing allocations.
  FailBstrAllocationsAfterForTesting(-1);
  BOOST_TEST(!added);
  BOOST_TEST(state.added.empty());
}

// No fixture registers the classes here, so object creation fails. The call must still leave COM
// uninitialised.
BOOST_AUTO_TEST_CASE(WithoutTheComponentTheCallFails) {
  BOOST_TEST(!Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
  BOOST_TEST(!IsComInitialized());
}

BOOST_FIXTURE_TEST_CASE(AThreadOfAnotherModelKeepsItsInitialisation, FakeFirewall) {
  // This thread initialises COM as multithreaded before the call. Afterwards COM is still
  // initialised, so the function leaves alone an initialisation it did not make, and the thread's
  // own CoUninitialize ends it.
  std::thread([&] {
    BOOST_TEST(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_OK);
    BOOST_TEST(Wrenlib::Net::addToFirewallCollectionList(kImage, kName));
    BOOST_TEST(IsComInitialized());
    CoUninitialize();
    BOOST_TEST(!IsComInitialized());
  }).join();
}

BOOST_AUTO_TEST_SUITE_END()
