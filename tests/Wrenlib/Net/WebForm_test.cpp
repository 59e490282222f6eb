// Web forms: the request through the cipher, the three ways of execute over
// the host's callbacks, the answer check of the external browser (server
// poll and clipboard), the clipboard kept around the wait, and the reading
// of the answer.
#include "Wrenlib/Net/WebForm.h"

#include <pthread.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/MessageStore.h"
#include "Types/Base/Registry.h"
#include "Types/DotNet/DialogBridge.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/Curl.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/internal/WebForm.h"
#include "Wrenlib/Net/internal/WebFormKeys.h"
#include "support/CancelledThread.h"
#include "support/FakeBridges.h"
#include "support/FakeHost.h"
#include "support/ForkedProcesses.h"
#include "support/LocalHttpServer.h"
#include "support/MemoryClipboard.h"
#include "support/ServiceUrls.h"
#include "support/VirtualSlot.h"

using namespace tessaron_test;
using Wrenlib::Net::BrowserType;
using Wrenlib::Net::LinkCollector;
using Wrenlib::Net::WebForm;
using Wrenlib::Net::WebFormDataBase;
namespace Registry = TypesDll::Registry;
namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;
namespace Base64 = Wrenlib::Crypt::Base64;

namespace {

const char kNoAnswerSite[] = "4568DB0F-12BF-45FD-9B2C-BB5F2AC6B17A";
const char kDebugKey[] = "Software\\Velorin\\FormTest\\Debug";

// A form as the system's forms are written: the shared wait, its own name.
class TestForm : public WebFormDataBase {
 public:
  bool waitForResponse(std::string& text) override {
    return WebFormDataBase::waitForResponse(text);
  }
  std::string getFormName() override { return "TestForm"; }
};

// The Base64 text of the form's session text, as the URLs carry it.
std::string SessionBase64(const WebForm& form) {
  return Base64::encode(form.session.ToCompactString());
}

// An answer as the service writes it: the outcome variable holds `value`
// enciphered under the form's session, "session" its Base64.
std::string Answer(const WebForm& form, const std::string& outcome, const std::string& value) {
  return outcome + "=" +
         TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(), form.session.ToCompactString(),
                                 value) +
         "&session=" + SessionBase64(form);
}

// The same inside the page the poll or the clipboard gives: the answer is
// what lies between the marker and the last "<".
std::string Page(const std::string& answer) {
  return "<html><body><WebFormResult>" + answer + "</WebFormResult>";
}

// The calls the fake host recorded that begin with `kind`.
std::vector<std::string> CallsOf(const std::string& kind) {
  std::vector<std::string> found;
  for (const std::string& call : FakeHost::Get().Calls()) {
    if (call.compare(0, kind.size(), kind) == 0) found.push_back(call);
  }
  return found;
}

// The messages in the diagnostic store that came from the download way.
std::vector<std::string> NoAnswerMessages() {
  std::list<std::string> all;
  GetLogErrorsForVelorin(all);
  std::vector<std::string> found;
  for (const std::string& message : all) {
    if (message.find(kNoAnswerSite) != std::string::npos) found.push_back(message);
  }
  return found;
}

// The host's registry root, set for the test before anything reads below it.
struct FormRoot {
  FormRoot() { Registry::setRegistryRoot("Software\\Velorin\\FormTest\\"); }
  ~FormRoot() { Registry::setRegistryRoot(""); }
};

// A fresh registry, log and message store, COM on the test's thread, the
// host's debug key under a root of the test's own, the .NET resources
// marked initialised (no dialog provider: the wait dialog fails at once),
// a clipboard in memory and the network surroundings, offline.
struct FormFixture : BridgeCallFixture, FormRoot {
  FormFixture() {
    TypesDll::DotNet::markDotNetResourcesReady();
    WebForm::_Enabled = nullptr;
  }
  ~FormFixture() {
    WebForm::_Enabled = nullptr;
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
  }

  // Runs the form in `mode`; the outcome and text land in the fixture.
  bool Execute(WebForm& form, int mode, LinkCollector* links = nullptr) {
    return form.execute(outcome, text, mode, browserType, links, -1, -2, true, -3);
  }

  MemoryClipboard clipboard;
  ServiceUrls services;
  std::optional<bool> outcome;
  std::string text = "untouched";
  BrowserType browserType = static_cast<BrowserType>(0);
};

}  // namespace

BOOST_AUTO_TEST_SUITE(WebForms)

BOOST_AUTO_TEST_CASE(FormKeysAndSlotOrder) {
  namespace Keys = Wrenlib::Net::WebFormKeys;
  BOOST_TEST(Keys::kResultOk == "result_ok");
  BOOST_TEST(Keys::kResultCancel == "result_cancel");
  BOOST_TEST(Keys::kSession == "session");
  BOOST_TEST(Keys::kParam == "param");
  BOOST_TEST(Keys::kResultMarker == "<WebFormResult>");

  // The destructor takes the first two entries (complete, deleting).
  using tessaron_test::VirtualTableEntry;
  BOOST_TEST(VirtualTableEntry(&WebFormDataBase::checkResponse) == 2);
  BOOST_TEST(VirtualTableEntry(&WebFormDataBase::unpackResponse) == 3);
  BOOST_TEST(VirtualTableEntry(&WebFormDataBase::waitForResponse) == 4);
  BOOST_TEST(VirtualTableEntry(&WebFormDataBase::getFormName) == 5);
}

BOOST_FIXTURE_TEST_CASE(DataTravelsThroughTheCipher, FormFixture) {
  TestForm formData;
  WebForm form(formData);
  WebForm other(formData);
  BOOST_TEST(&form.formData == &formData);
  BOOST_TEST(form.session.ToCompactString().size() == 22u);
  BOOST_TEST(form.session != other.session);
  BOOST_TEST(static_cast<int>(form.code) == 0);
  BOOST_TEST(form.tryAllUrls);
  BOOST_TEST(!form.useWorkers);

  const std::string key = TwoKeyWeb::getPrivateKey();
  const std::string sessionText = form.session.ToCompactString();
  const std::string plain("pwd=s\0cret&build=7", 18);
  form.setData(plain);
  BOOST_TEST(form.data == TwoKeyWeb::quick_encode(key, sessionText, plain));
  BOOST_TEST(form.dataForExternalBrowser == form.data);
  BOOST_TEST(form.getData() == plain);
  BOOST_TEST(form.getDataForExternalBrowser() == plain);

  // Once set, the external browser's data stays through later setData.
  form.setDataForExternalBrowser(plain + "&ex=true");
  form.setData("other");
  BOOST_TEST(form.getData() == "other");
  BOOST_TEST(form.getDataForExternalBrowser() == plain + "&ex=true");
  // The other session enciphers the same text differently.
  other.setData(plain);
  BOOST_TEST(other.data != TwoKeyWeb::quick_encode(key, sessionText, plain));
}

BOOST_AUTO_TEST_CASE(UnpackResponseCutsTheAnswerOut) {
  struct Row {
    std::string page;
    bool found;
    std::string text;
  } rows[] = {
      {"<p><WebFormResult>a=1</WebFormResult></p>", true, "a=1</WebFormResult>"},
      {"<WebFormResult>a=1", true, "a=1"},
      {"<WebFormResult>", true, ""},
      {"x<WebFormResult>a<WebFormResult>b<c", true, "a<WebFormResult>b"},
      {"<WebFormResult>a=1<</WebFormResult>", true, "a=1<"},
      {"<webformresult>a=1</webformresult>", false, "<webformresult>a=1</webformresult>"},
      {"<WebFormResult", false, "<WebFormResult"},
      {"", false, ""},
  };
  TestForm form;
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.page) {
      std::string text = row.page;
      BOOST_TEST(form.unpackResponse(text) == row.found);
      BOOST_TEST(text == row.text);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(TheAnswerGivesTheOutcomeAndTheDecipheredValue, FormFixture) {
  TestForm formData;
  WebForm form(formData);
  const std::string ok = TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(),
                                                 form.session.ToCompactString(), "granted");
  const std::string no = TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(),
                                                 form.session.ToCompactString(), "refused");
  const std::string s = SessionBase64(form);
  const std::string foreign =
      TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(), "another session", "granted");
  struct Row {
    std::string answer;
    bool read;
    std::optional<bool> outcome;
    std::string text;
  } rows[] = {
      {"result_ok=" + ok + "&session=" + s, true, true, "granted"},
      {"session=" + s + "&result_cancel=" + no, true, false, "refused"},
      // "result_ok" anywhere wins over "result_cancel"; its variable is read.
      {"result_cancel=" + no + "&session=" + s + "&result_ok=" + ok, true, true, "granted"},
      {"result_cancel=" + no + "&session=" + s + "&note=result_ok", true, true, "untouched"},
      // The key is the answer's own "session", not the form's.
      {"result_ok=" + foreign + "&session=" + Base64::encode("another session"), true, true,
       "granted"},
      // Without "session" or the outcome's variable the text stays.
      {"result_ok=" + ok, true, true, "untouched"},
      {"xresult_cancel=" + no + "&session=" + s, true, false, "untouched"},
      {"done&session=" + s, false, std::nullopt, "untouched"},
      {"", false, std::nullopt, "untouched"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.answer) {
      std::optional<bool> outcome;
      std::string text = "untouched";
      BOOST_TEST(Wrenlib::Net::detail::ReadOutcome(row.answer, outcome, text) == row.read);
      BOOST_TEST((outcome == row.outcome));
      BOOST_TEST(text == row.text);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(TheHostsVetoTouchesNothing, FormFixture) {
  HostCallbacks host;
  services.Set({"http://one.test/sw.php?"});
  host.SetPage("http://one.test/", true, "result_ok");
  WebForm::_Enabled = [] { return true; };
  TestForm formData;
  WebForm form(formData);
  BOOST_TEST(!Execute(form, 7));
  BOOST_TEST(static_cast<int>(browserType) == 0);
  BOOST_TEST(text == "untouched");
  BOOST_TEST(!outcome.has_value());
  BOOST_TEST(form.log.empty());
  BOOST_TEST(formData.session.empty());
  BOOST_TEST(FakeHost::Get().Calls().empty());

  // Returning false lets the form run.
  WebForm::_Enabled = [] { return false; };
  BOOST_TEST(Execute(form, 1));
  BOOST_TEST(browserType == Wrenlib::Net::eDownload);
}

namespace {

using Wrenlib::Net::UrlSwitch::FunctionCodes;

// The service URLs of the form's two requests and of its poll.
std::vector<std::string> FormUrls(const WebForm& form, const std::string& data) {
  Wrenlib::Net::UrlParameters parameters;
  parameters.emplace_back("session", SessionBase64(form));
  parameters.emplace_back("param", data);
  return Wrenlib::Net::UrlSwitch::get(form.code, parameters).urls;
}
std::vector<std::string> PollUrls(const WebForm& form) {
  Wrenlib::Net::UrlParameters parameters;
  parameters.emplace_back("session", SessionBase64(form));
  return Wrenlib::Net::UrlSwitch::get(Wrenlib::Net::UrlSwitch::WebFormResult, parameters).urls;
}

// A form with two service URLs that the host answers by URL.
struct TwoUrlFixture : FormFixture {
  TwoUrlFixture() : form(formData) {
    services.Set({"http://one.test/f?", "http://two.test/f?"});
    form.code = Wrenlib::Net::UrlSwitch::FileProtocolForm;
    form.setData("pwd=serial&build=7");
  }

  TestForm formData;
  WebForm form;
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(DownloadWaySendsTheSessionAndTheCipherText, TwoUrlFixture) {
  HostCallbacks host;
  const std::string answer = Answer(form, "result_ok", "PR:ftp");
  host.SetPage("http://one.test/", false, "");
  host.SetPage("http://two.test/", true, answer);
  LinkCollector links;

  BOOST_TEST(Execute(form, 1, &links));
  BOOST_TEST(browserType == Wrenlib::Net::eDownload);
  BOOST_TEST((outcome == std::optional<bool>(true)));
  BOOST_TEST(text == "PR:ftp");
  BOOST_TEST(formData.session == form.session.ToCompactString());

  const std::vector<std::string> urls = FormUrls(form, form.data);
  BOOST_TEST_REQUIRE(urls.size() == 2u);
  BOOST_TEST(form.resultUrl == urls[1]);
  BOOST_TEST(links.links == urls);
  BOOST_TEST(CallsOf("Download") == std::vector<std::string>({"Download " + urls[0] + " 1",
                                                              "Download " + urls[1] + " 1"}));
  // The service finds the session and the cipher text in "param".
  std::string param;
  BOOST_TEST_REQUIRE(Wrenlib::Net::getVariableFromUrl(urls[0], "param", param));
  BOOST_TEST(Base64::decode(param) == "session=" + SessionBase64(form) + "&param=" + form.data);
  // The first URL gave no answer: it is recorded, under the crash theme.
  const std::vector<std::string> recorded = NoAnswerMessages();
  BOOST_TEST_REQUIRE(recorded.size() == 1u);
  BOOST_TEST(recorded[0].find("1024-" + std::string(kNoAnswerSite) + "-0: " + urls[0]) !=
             std::string::npos);

  using Log = std::vector<std::pair<std::string, std::string>>;
  BOOST_TEST((form.log == Log{{"WebForm::execute() - start", urls[0] + ";" + urls[1]},
                              {"WebForm::execute() - received", answer},
                              {"WebForm::execute() - result", "PR:ftp"}}));
}

// The ways execute takes for each mode and set of host callbacks, and what
// they leave. Pages: "one" and "two" answer the form URLs of the two
// services, "probe" the probe of the first; "ANSWER" stands for an answer
// enciphered for the form.
BOOST_AUTO_TEST_CASE(ModesAndCallbacks) {
  struct Row {
    const char* name;
    int mode;
    bool download;
    bool browser;
    std::optional<std::string> one, two, probe;
    bool browserAnswers;
    bool result;
    int type;
    std::string text;
    std::optional<bool> outcome;
    std::size_t downloads, browserCalls;
    bool opened;
    std::size_t recorded;
  };
  const std::optional<std::string> none;
  // clang-format off
  const Row rows[] = {
      // name, mode, download, browser, one, two, probe, browser answers,
      // result, type, text, outcome, downloads, browser calls, opened, recorded
      {"mode 1 without a download callback", 1, false, true, "ANSWER", "ANSWER", "ok", true,
       false, 0, "error: ", {}, 0, 0, false, 0},
      {"mode 3 without a download callback skips every URL", 3, false, true, "ANSWER", "ANSWER",
       "ok", true, false, 2, "error: ", {}, 0, 0, false, 0},
      {"mode 5, an empty answer is recorded and the browser opened", 5, true, true, "", "ANSWER",
       none, true, false, 4, "error: ", {}, 1, 0, true, 1},
      {"mode 3 with a download callback downloads only", 3, true, true, none, none, "ok", true,
       false, 1, "error: ", {}, 2, 0, false, 2},
      {"mode 2: the probe lets the internal browser open", 2, true, true, none, none, "ok", true,
       true, 2, "yes", true, 1, 1, false, 0},
      {"a probe answering in capitals", 2, true, true, none, none, "OK", true,
       false, 2, "error: ", {}, 2, 0, false, 0},
      {"a probe answering with a line break", 2, true, true, none, none, "ok\n", true,
       false, 2, "error: ", {}, 2, 0, false, 0},
      {"an internal browser that fails", 2, true, true, none, none, "ok", false,
       false, 2, "error: ", {}, 2, 2, false, 0},
      {"an answer without an outcome", 1, true, false, "done", none, none, true,
       false, 1, "untouched", {}, 1, 0, false, 0},
      {"a cancelled form", 1, true, false, "CANCEL", none, none, true,
       true, 1, "no", false, 1, 0, false, 0},
      {"mode 4 opens the browser at once", 4, true, true, "ANSWER", none, "ok", true,
       false, 4, "error: ", {}, 0, 0, true, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      TwoUrlFixture f;
      HostCallbacks host(row.download, row.browser);
      auto page = [&](const std::string& prefix, const std::optional<std::string>& text) {
        if (!text) return;
        std::string body = *text;
        if (body == "ANSWER") body = Answer(f.form, "result_ok", "yes");
        if (body == "CANCEL") body = Answer(f.form, "result_cancel", "no");
        host.SetPage(prefix, true, body);
      };
      page("http://one.test/f?id=16", row.one);
      page("http://two.test/f?id=16", row.two);
      page("http://one.test/f?id=99", row.probe);
      page("http://two.test/f?id=99", row.probe);
      host.SetBrowserText(Answer(f.form, "result_ok", "yes"));
      FakeHost::Get().SetAnswer("InternalBrowser", row.browserAnswers);

      BOOST_TEST(f.Execute(f.form, row.mode) == row.result);
      BOOST_TEST(static_cast<int>(f.browserType) == row.type);
      BOOST_TEST(f.text == row.text);
      BOOST_TEST((f.outcome == row.outcome));
      BOOST_TEST(CallsOf("Download").size() == row.downloads);
      BOOST_TEST(CallsOf("InternalBrowser").size() == row.browserCalls);
      if (row.opened) {
        BOOST_TEST(!f.services.Opened().empty());
      } else {
        BOOST_TEST(!f.services.WasOpened());
      }
      BOOST_TEST(NoAnswerMessages().size() == row.recorded);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(InternalBrowserGetsTheFormAndTheCallersArguments, TwoUrlFixture) {
  HostCallbacks host;
  host.SetPage("http://two.test/f?id=99", true, "ok");
  host.SetBrowserText(Answer(form, "result_ok", "yes"));
  LinkCollector links;
  BOOST_TEST(Execute(form, 2, &links));
  const std::vector<std::string> urls = FormUrls(form, form.data);
  std::string probe0 = urls[0], probe1 = urls[1];
  probe0.replace(probe0.find("id=16"), 5, "id=99");
  probe1.replace(probe1.find("id=16"), 5, "id=99");
  // The first URL's probe fails, so its browser is never opened.
  BOOST_TEST(CallsOf("Download") ==
             std::vector<std::string>({"Download " + probe0 + " 1", "Download " + probe1 + " 1"}));
  BOOST_TEST(CallsOf("InternalBrowser") ==
             std::vector<std::string>({"InternalBrowser " + urls[1] + " -1 -2 1 -3 TestForm"}));
  BOOST_TEST(form.resultUrl == urls[1]);
  BOOST_TEST(links.links == urls);
  BOOST_TEST(text == "yes");
}

BOOST_FIXTURE_TEST_CASE(SkipValuesAndTheSkipFilter, TwoUrlFixture) {
  services.Set({"http://one.test/f?", "http://two.test/f?", "http://three.test/f?"});
  HostCallbacks host;
  host.SetPage("http://two.test/", true, Answer(form, "result_ok", "yes"));
  host.SetPage("http://three.test/", true, Answer(form, "result_ok", "yes"));
  const std::vector<std::string> urls = FormUrls(form, form.data);

  // The value for the count 2 skips the second URL only.
  Registry::WriteValue<bool>(kDebugKey, "SkipURL2", true, 0);
  BOOST_TEST(Execute(form, 1));
  BOOST_TEST(CallsOf("Download") == std::vector<std::string>({"Download " + urls[0] + " 1",
                                                              "Download " + urls[2] + " 1"}));
  BOOST_TEST(form.resultUrl == urls[2]);

  // A filter one URL holds skips that one.
  Registry::WriteString(platform::HKEY_CURRENT_USER, kDebugKey, "URLSkipFilter", "one.test", 0);
  FakeHost::Get().Reset();
  BOOST_TEST(Execute(form, 1));
  BOOST_TEST(CallsOf("Download") == std::vector<std::string>({"Download " + urls[2] + " 1"}));

  // A filter every URL holds: no download at all, nothing recorded beyond
  // the first run's failed URL.
  Registry::WriteString(platform::HKEY_CURRENT_USER, kDebugKey, "URLSkipFilter", ".test/f?", 0);
  FakeHost::Get().Reset();
  text.clear();
  BOOST_TEST(!Execute(form, 1));
  BOOST_TEST(text == "error: ");
  BOOST_TEST(CallsOf("Download").empty());
  BOOST_TEST(NoAnswerMessages().size() == 1u);
}

BOOST_FIXTURE_TEST_CASE(OnlyTheFirstUrlWithoutTryAllUrls, TwoUrlFixture) {
  HostCallbacks host;
  host.SetPage("http://two.test/", true, Answer(form, "result_ok", "yes"));
  host.SetPage("http://one.test/f?id=99", true, "no");
  host.SetPage("http://two.test/f?id=99", true, "ok");
  form.tryAllUrls = false;
  const std::vector<std::string> urls = FormUrls(form, form.data);

  BOOST_TEST(!Execute(form, 1));
  BOOST_TEST(CallsOf("Download") == std::vector<std::string>({"Download " + urls[0] + " 1"}));
  FakeHost::Get().Reset();
  BOOST_TEST(!Execute(form, 2));
  BOOST_TEST(CallsOf("Download").size() == 1u);  // the first URL's probe only
  BOOST_TEST(CallsOf("InternalBrowser").empty());
  FakeHost::Get().Reset();
  form.useWorkers = true;
  BOOST_TEST(!Execute(form, 1));
  BOOST_TEST(CallsOf("Download") == std::vector<std::string>({"Download " + urls[0] + " 0"}));
}

BOOST_FIXTURE_TEST_CASE(AnEmptyServiceListStillMakesOneCall, FormFixture) {
  HostCallbacks host;
  host.SetPage("", true, "");
  TestForm formData;
  WebForm form(formData);
  BOOST_TEST(!Execute(form, 1));
  BOOST_TEST(CallsOf("Download") == std::vector<std::string>({"Download  1"}));
  BOOST_TEST(NoAnswerMessages().size() == 1u);
}

BOOST_FIXTURE_TEST_CASE(WorkersShareTheQueue, TwoUrlFixture) {
  services.Set({"http://one.test/f?", "http://two.test/f?", "http://three.test/f?"});
  HostCallbacks host;
  const std::string answer = Answer(form, "result_ok", "yes");
  std::mutex lock;
  std::set<std::string> names;
  std::set<std::uint32_t> threads;
  std::vector<bool> flags;
  host.ForwardDownloads([&](const std::string& url, std::string& reply, bool flag) {
    std::ifstream comm("/proc/self/task/" + std::to_string(platform::CurrentThreadId()) + "/comm");
    std::string name;
    std::getline(comm, name);
    std::lock_guard<std::mutex> guard(lock);
    names.insert(name);
    threads.insert(platform::CurrentThreadId());
    flags.push_back(flag);
    // Only the first URL answers; the queue hands it out last.
    if (url.find("one.test") == std::string::npos) return false;
    reply = answer;
    return true;
  });
  form.useWorkers = true;
  LinkCollector links;
  BOOST_TEST(Execute(form, 1, &links));
  BOOST_TEST(text == "yes");
  const std::vector<std::string> urls = FormUrls(form, form.data);
  BOOST_TEST(form.resultUrl == urls[0]);
  BOOST_TEST(links.links == urls);
  // Joined: every call is over, each URL was tried once, on workers.
  BOOST_TEST(CallsOf("Download").size() == 3u);
  BOOST_TEST(names == std::set<std::string>{"WebForm::execut"});  // the kernel keeps 15 bytes
  BOOST_TEST(threads.count(platform::CurrentThreadId()) == 0u);
  BOOST_TEST((flags == std::vector<bool>{false, false, false}));
  BOOST_TEST(NoAnswerMessages().empty());
}

BOOST_FIXTURE_TEST_CASE(AHostFailureOnAWorkerReachesTheCaller, TwoUrlFixture) {
  HostCallbacks host;
  host.ForwardDownloads([](const std::string&, std::string&, bool) -> bool {
    throw std::runtime_error("host download failed");
  });
  form.useWorkers = true;
  // Raised on the caller's thread after both workers were joined, as the
  // sequential way raises it; the process goes on.
  BOOST_CHECK_THROW(Execute(form, 1), std::runtime_error);
  BOOST_TEST(form.resultUrl.empty());
}

// A worker's thread ended inside the host's callback (pthread_exit, as a
// cancellation ends it) ends there: the worker, which keeps every failure
// for the caller, lets that unwinding pass (stopped, it would end the
// process), and the call goes on without an answer. Run in a child, which
// is what a stopped unwinding ends.
BOOST_FIXTURE_TEST_CASE(AWorkerEndedInsideTheHostsCallbackEndsAlone, TwoUrlFixture) {
  HostCallbacks host;
  host.ForwardDownloads(
      [](const std::string&, std::string&, bool) -> bool { ::pthread_exit(nullptr); });
  form.useWorkers = true;
  const pid_t child = SpawnChild([this] { return Execute(form, 1) ? 1 : 0; });
  BOOST_TEST(WaitExit(child) == 0);
}

// A host callback that asks for the cancellation of the worker it runs on
// (a host that cancels the thread it finds itself on) does not cut the
// worker's run: the worker's whole life runs with its cancellation held
// off, so each download comes back and the answer reaches the caller.
BOOST_FIXTURE_TEST_CASE(AWorkerCancelledInsideTheHostsCallbackFinishesItsWork, TwoUrlFixture) {
  HostCallbacks host;
  const std::string answer = Answer(form, "result_ok", "yes");
  host.ForwardDownloads([&answer](const std::string& url, std::string& reply, bool) {
    ::pthread_cancel(::pthread_self());
    ::pthread_testcancel();
    if (url.find("one.test") == std::string::npos) return false;
    reply = answer;
    return true;
  });
  form.useWorkers = true;
  BOOST_TEST(Execute(form, 1));
  BOOST_TEST(text == "yes");
}

// A form's own check that asks for the cancellation of the dialog thread
// still ends the wait with its answer, and a caller whose cancellation was
// asked for before it waits finishes the wait and ends as cancelled at its
// first cancellation point after it: the dialog thread's whole life and the
// caller's wait run with cancellation held off. Run in a child, which a
// cancellation acting in the wait's join would end (the thread object left
// joinable).
BOOST_FIXTURE_TEST_CASE(ADialogWaitOnCancelledThreadsEndsWithTheAnswer, FormFixture) {
  class CancellingForm : public TestForm {
   public:
    bool checkResponse() override {
      ::pthread_cancel(::pthread_self());
      ::pthread_testcancel();
      response = "answer";
      return true;
    }
  };
  const pid_t child = SpawnChild([] {
    ::alarm(20);
    CancellingForm form;
    Wrenlib::Net::WebFormWaitDialogBase dialog;
    std::optional<bool> answered;
    const ThreadRun run = RunOnAThread([&] { answered = form.executeDialog(dialog); });
    if (!run.returned || !run.cancelled) return 1;
    return answered == std::optional<bool>(true) && form.response == "answer" ? 0 : 2;
  });
  BOOST_TEST(WaitExit(child) == 0);
}

BOOST_FIXTURE_TEST_CASE(WithoutADialogTheAnswerIsCheckedOnce, TwoUrlFixture) {
  HostCallbacks host;
  services.SetOnline(true);
  clipboard.Leave("before");
  const auto start = std::chrono::steady_clock::now();
  BOOST_TEST(!Execute(form, 4));
  BOOST_TEST((std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(500)));
  BOOST_TEST(browserType == Wrenlib::Net::eExternalBrowser);
  BOOST_TEST(text == "error: ");
  const std::vector<std::string> polls = PollUrls(form);
  BOOST_TEST(formData.pollUrl == polls[0]);
  BOOST_TEST(services.Opened() == FormUrls(form, form.data)[0]);
  const std::vector<std::string> downloads = CallsOf("Download");
  BOOST_TEST_REQUIRE(downloads.size() == 1u);
  BOOST_TEST(downloads[0].compare(0, 9 + polls[0].size() + 6, "Download " + polls[0] + "&pkey=") ==
             0);
  BOOST_TEST(downloads[0].size() == 9 + polls[0].size() + 6 + 22 + 2);
  std::string held;
  BOOST_TEST(clipboard.Held(&held));
  BOOST_TEST(held == "before");
}

BOOST_FIXTURE_TEST_CASE(ThePollAnswersBehindTheWaitDialog, TwoUrlFixture) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  HostCallbacks host;
  services.SetOnline(true);
  form.setDataForExternalBrowser("pwd=serial&build=7&ex=true");
  const std::string page = Page(Answer(form, "result_ok", "yes"));
  std::vector<std::string> polls;
  host.ForwardDownloads([&](const std::string& url, std::string& reply, bool) {
    polls.push_back(url);  // the dialog thread alone downloads here
    if (polls.size() < 2) return false;
    reply = page;
    return true;
  });
  BOOST_TEST(Execute(form, 4));
  BOOST_TEST(text == "yes");
  BOOST_TEST(formData.response == Answer(form, "result_ok", "yes"));
  BOOST_TEST(services.Opened() == FormUrls(form, form.dataForExternalBrowser)[0]);
  BOOST_TEST_REQUIRE(polls.size() == 2u);
  BOOST_TEST(polls[0] != polls[1]);  // a new key every poll
  BOOST_TEST(polls[0].substr(0, polls[0].size() - 22) == formData.pollUrl + "&pkey=");
  BOOST_TEST(caller.Slots() == std::vector<int>{DialogSlot::kWaitDialogTillRegistrySet});
}

// The answer left on the clipboard by a test thread once the dialog is up;
// the clipboard's own text, outside the ANSI code page, comes back.
BOOST_FIXTURE_TEST_CASE(TheClipboardAnswersAndIsPutBack, TwoUrlFixture) {
  FakeDialogCaller caller;
  caller.CloseWaitDialogWhenValueSet();
  HostCallbacks host;  // offline: the clipboard alone is looked at
  const std::string own =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
  clipboard.Leave(own);
  std::thread user([&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (caller.Calls().empty() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An answer for another session is not taken.
    clipboard.Leave(Page("result_ok=1&session=" + Base64::encode("another")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clipboard.Leave(Page(Answer(form, "result_ok", "yes")));
  });
  BOOST_TEST(Execute(form, 4));
  user.join();
  BOOST_TEST(text == "yes");
  BOOST_TEST(CallsOf("Download").empty());
  std::string held;
  BOOST_TEST(clipboard.Held(&held));
  BOOST_TEST(held == own);
  BOOST_TEST(clipboard.Sets() == 1);
}

BOOST_FIXTURE_TEST_CASE(AClipboardWithoutTextIsLeftAlone, TwoUrlFixture) {
  HostCallbacks host;
  BOOST_TEST(!Execute(form, 4));
  BOOST_TEST(clipboard.Sets() == 0);
  std::string held;
  BOOST_TEST(!clipboard.Held(&held));
}

// The whole round trip against a web server: the host's download callback
// is built on Curl::downloadToStream, and the server answers with the
// result page that the test enciphered for the form.
BOOST_FIXTURE_TEST_CASE(RoundTripAgainstAWebServer, FormFixture) {
  LocalHttpServer server;
  TestForm formData;
  WebForm form(formData);
  form.code = Wrenlib::Net::UrlSwitch::InstallerPackages;
  form.setData("lang=eng");
  WriteFileBytes(server.root() + "/form.php",
                 Answer(form, "result_ok", std::string("{PR:3}ftp\0x", 11)));
  // The first service does not listen.
  const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  services.Set({closed + "/form.php?", server.url() + "/form.php?"});
  HostCallbacks host;
  host.ForwardDownloads([](const std::string& url, std::string& text, bool) {
    return Wrenlib::Net::Curl::downloadToStream(url, text);
  });

  BOOST_TEST(Execute(form, 1));
  BOOST_TEST((outcome == std::optional<bool>(true)));
  BOOST_TEST(text == std::string("{PR:3}ftp\0x", 11));
  const std::vector<std::string> urls = FormUrls(form, form.data);
  BOOST_TEST(form.resultUrl == urls[1]);
  const std::vector<std::string> requests = server.requests();
  BOOST_TEST(requests == std::vector<std::string>{urls[1].substr(server.url().size())});
  BOOST_TEST(NoAnswerMessages().size() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()
