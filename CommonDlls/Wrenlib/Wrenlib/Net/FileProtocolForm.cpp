#include "Wrenlib/Net/FileProtocolForm.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Types/Base/Initialize.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/WebFormDataBase.h"
#include "Wrenlib/Net/internal/FileProtocol.h"
#include "Wrenlib/Net/internal/FileProtocolForm.h"
#include "Wrenlib/Net/internal/SecretSettings.h"
#include "Wrenlib/Net/internal/ServiceDiscovery.h"
#include "Wrenlib/Net/internal/WebFormKeys.h"

namespace Wrenlib {
namespace CRM {
namespace FileProtocol {

namespace {

constexpr char kResultLine[] = "WebForm::execute() - result";
constexpr char kReceivedLine[] = "WebForm::execute() - received";

// Replaces by "***" each non-empty value of the variable `name` that stands
// at the start of `answer` or after "?" or "&", where the form reads it.
void MaskVariable(std::string &answer, const std::string &name) {
  const std::string pattern = name + "=";
  for (std::size_t at = answer.find(pattern); at != std::string::npos;
       at = answer.find(pattern, at + pattern.size())) {
    if (at != 0 && answer[at - 1] != '?' && answer[at - 1] != '&') continue;
    const std::size_t start = at + pattern.size();
    std::size_t end = answer.find('&', start);
    if (end == std::string::npos) end = answer.size();
    if (end > start) answer.replace(start, end - start, "***");
  }
}

class FileProtocolForm final : public Wrenlib::Net::WebFormDataBase {
 public:
  bool waitForResponse(std::string &text) override {
    return WebFormDataBase::waitForResponse(text);
  }
  std::string getFormName() override { return "GetFileProtocol"; }
};

}  // namespace

bool Launch(const QueryData &data, QueryResponse &response,
            std::vector<std::pair<std::string, std::string>> &log,
            Wrenlib::Net::BrowserType &browserType, Wrenlib::Net::LinkCollector *links) {
  using namespace Wrenlib::Net;
  response.clear();
  FileProtocolForm form;
  WebForm webForm(form);
  webForm.code = UrlSwitch::FileProtocolForm;
  UrlParameters parameters;
  parameters.emplace_back("pwd", data.pwd);
  parameters.emplace_back("build", data.build);
  webForm.setData(parameters.str());
  parameters.emplace_back("ex", true);
  webForm.setDataForExternalBrowser(parameters.str());

  std::optional<bool> outcome;
  std::string answer;
  const bool result =
      webForm.execute(outcome, answer, eDownload, browserType, links, -1, -1, true, -1);
  // The result line holds the deciphered answer, the received line the same
  // answer enciphered next to its session, which every installation's form
  // key deciphers: the password stays out of both.
  log = webForm.log;
  for (std::pair<std::string, std::string> &line : log) {
    if (line.first == kResultLine) line.second = detail::MaskPassword(line.second);
    if (line.first == kReceivedLine) {
      MaskVariable(line.second, WebFormKeys::kResultOk);
      MaskVariable(line.second, WebFormKeys::kResultCancel);
    }
  }
  if (result) response.fromStream(Wrenlib::TML::Stream(std::move(answer)));
  return result;
}

}  // namespace FileProtocol
}  // namespace CRM

namespace Net {
namespace ServiceDiscovery {

namespace {

struct Kept {
  std::mutex lock;
  CRM::FileProtocol::QueryResponse answer;
  bool fetched = false;
};

Kept &kept() {
  static Kept instance;
  return instance;
}

}  // namespace

std::string getFileProtocol(const std::string &serial, std::string &server, std::string &user,
                            std::string &password, bool force) {
  using TypesDll::internal::OrWithoutAnswer;
  // A form that ran out of memory is no failed one, whose fallback would
  // be kept.
  const TypesDll::internal::PassesOutOfMemory passes;
  Kept &k = kept();
  std::lock_guard<std::mutex> hold(k.lock);
  // Fetched aside: a fetch cut short leaves the kept answer as it was, and
  // one without an answer serves only this call.
  CRM::FileProtocol::QueryResponse answer;
  bool unkept = false;
  if (force || !k.fetched) {
    // The form goes to the discovered service URLs. While the discovery
    // gets no answer for its settings there are none: the form is not
    // sent, and the fallback serves this call alone.
    bool answered = OrWithoutAnswer(false, [] {
      detail::MakeSwitchedDiscovery();
      return true;
    });
    CRM::FileProtocol::QueryData data;
    data.pwd = serial;
    data.build = TypesDll::getBuild();
    std::vector<std::pair<std::string, std::string>> lines;
    BrowserType browserType = eDownload;
    if (!answered || !CRM::FileProtocol::Launch(data, answer, lines, browserType, nullptr)) {
      // The installation's fallback, kept only as the store answers it:
      // without an answer this call gets none.
      const bool read = OrWithoutAnswer(false, [&answer] {
        answer.protocol = Secrets::ReadAnswered(Secrets::kFallbackProtocol);
        answer.server = Secrets::ReadAnswered(Secrets::kFallbackServer);
        answer.account = Secrets::ReadAnswered(Secrets::kFallbackAccount);
        answer.password = Secrets::ReadAnswered(Secrets::kFallbackPassword);
        return true;
      });
      if (!read) answer.clear();
      answered = answered && read;
    }
    if (answered) {
      k.answer = std::move(answer);
      // A failed fetch is not retried until asked to.
      k.fetched = true;
    } else {
      unkept = true;
    }
  }
  const CRM::FileProtocol::QueryResponse &given = unkept ? answer : k.answer;
  server = given.server;
  if (given.account) user = *given.account;
  if (given.password) password = *given.password;
  return given.protocol;
}

namespace detail {

void ResetFileProtocolForTesting() {
  Kept &k = kept();
  std::lock_guard<std::mutex> hold(k.lock);
  k.answer.clear();
  k.fetched = false;
}

}  // namespace detail
}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib
