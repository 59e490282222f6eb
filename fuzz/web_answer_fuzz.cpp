// A web form's answer page, as a server or the clipboard gives it, through
// the form's unpacking and execute's reading of the outcome: no crash, no
// read past the text; the unpacked answer is the text after the first
// marker up to at most its end; an outcome is read exactly when the answer
// names one, and nothing is set when it does not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "TemporaryStore.h"
#include "Wrenlib/Net/WebForm.h"
#include "Wrenlib/Net/WebFormDataBase.h"
#include "Wrenlib/Net/internal/WebForm.h"

namespace {

class AnswerForm : public Wrenlib::Net::WebFormDataBase {
 public:
  bool waitForResponse(std::string&) override { return false; }
  std::string getFormName() override { return "Fuzz"; }
};

const std::string kMarker = "<WebFormResult>";
const std::string kUntouched = "untouched";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseTemporaryStore("/tmp/web_answer_fuzz.XXXXXX");
  const std::string page(reinterpret_cast<const char*>(data), size);
  AnswerForm form;

  std::string answer = page;
  const size_t marker = page.find(kMarker);
  const bool unpacked = form.unpackResponse(answer);
  Check(unpacked == (marker != std::string::npos), "unpacked exactly when marked");
  if (!unpacked) {
    Check(answer == page, "an unmarked page stays as it is");
  } else {
    const size_t start = marker + kMarker.size();
    Check(answer.size() <= page.size() - start, "the answer lies inside the page");
    Check(page.compare(start, answer.size(), answer) == 0, "the answer follows the marker");
  }

  // The outcome of the whole page and of the unpacked answer.
  const std::string* texts[] = {&page, &answer};
  for (const std::string* text : texts) {
    std::optional<bool> outcome;
    std::string value = kUntouched;
    const bool read = Wrenlib::Net::detail::ReadOutcome(*text, outcome, value);
    const bool ok = text->find("result_ok") != std::string::npos;
    const bool cancel = text->find("result_cancel") != std::string::npos;
    Check(read == (ok || cancel), "an outcome exactly when the answer names one");
    Check(outcome.has_value() == read, "the outcome is set when read");
    if (read) Check(*outcome == ok, "result_ok wins");
    if (!read) Check(value == kUntouched, "nothing set without an outcome");
  }
  return 0;
}
