#include "Types/Base/Initialize.h"

#include <boost/test/unit_test.hpp>
#include <memory>
#include <string>

// The stored record is process-wide, so the cases run in this order: the
// defaults are checked before anything is stored.

namespace {

using TypesDll::Functions;

// A record whose download callback counts its calls in a shared counter and
// in a counter of its own (which each copy of the callback has separately).
Functions CountingRecord(const std::shared_ptr<int>& shared_calls, const std::string& language) {
  int own_calls = 0;
  auto download = [shared_calls, own_calls](const std::string& url, std::string& text,
                                            bool) mutable {
    ++*shared_calls;
    ++own_calls;
    text = url + "#" + std::to_string(own_calls);
    return true;
  };
  auto download_file = [](const std::string&, const std::string&) { return true; };
  auto extract = [](const std::string&, const std::string&) { return false; };
  auto browser = [](const std::string& url, std::string& result, int, int, bool, int,
                    const std::string&) {
    result = "shown " + url;
    return true;
  };
  return Functions(TypesDll::ePrdRV, 40, 37, 999, language, download, download_file, extract,
                   browser, "SN-1");
}

}  // namespace

BOOST_AUTO_TEST_SUITE(InitializeTest)

BOOST_AUTO_TEST_CASE(DefaultsBeforeInitialize) {
  BOOST_TEST(TypesDll::getProduct() == TypesDll::ePrdNone);
  BOOST_TEST(TypesDll::getVersion() == 0);
  BOOST_TEST(TypesDll::getCountry() == 0);
  BOOST_TEST(TypesDll::getBuild() == 0);
  BOOST_TEST(TypesDll::getLanguage().empty());
  BOOST_TEST(TypesDll::getSerialNumber().empty());
  BOOST_TEST(!TypesDll::getDownloadStreamFunction());
  BOOST_TEST(!TypesDll::getDownloadFileFunction());
  BOOST_TEST(!TypesDll::getExtractZipFileFunction());
  BOOST_TEST(!TypesDll::getCallInternalBrowserFunction());
}

BOOST_AUTO_TEST_CASE(InitializeStoresACopyOfEveryField) {
  auto calls = std::make_shared<int>(0);
  Functions record = CountingRecord(calls, "eng");
  TypesDll::initialize(record);

  // Changing the caller's record afterwards changes nothing stored.
  record.language = "deu";
  record.serialNumber = "changed";
  record.version = 1;
  record.downloadStream = nullptr;

  BOOST_TEST(TypesDll::getProduct() == TypesDll::ePrdRV);
  BOOST_TEST(TypesDll::getVersion() == 40);
  BOOST_TEST(TypesDll::getCountry() == 37);
  BOOST_TEST(TypesDll::getBuild() == 999);
  BOOST_TEST(TypesDll::getLanguage() == "eng");
  BOOST_TEST(TypesDll::getSerialNumber() == "SN-1");

  auto file = TypesDll::getDownloadFileFunction();
  BOOST_TEST(static_cast<bool>(file));
  BOOST_TEST(file("u", "p"));
  BOOST_TEST(!TypesDll::getExtractZipFileFunction()("a", "b"));
  std::string result;
  BOOST_TEST(TypesDll::getCallInternalBrowserFunction()("page", result, 0, 0, false, 0, ""));
  BOOST_TEST(result == "shown page");
}

BOOST_AUTO_TEST_CASE(GettersReturnCopies) {
  // Each getter call copies the stored callback: its own state starts anew
  // from the stored one, while what it shares (by pointer) is shared.
  auto calls = std::make_shared<int>(0);
  TypesDll::initialize(CountingRecord(calls, "eng"));

  std::string text;
  auto first = TypesDll::getDownloadStreamFunction();
  BOOST_TEST(first("a", text, false));
  BOOST_TEST(text == "a#1");
  BOOST_TEST(first("a", text, false));
  BOOST_TEST(text == "a#2");
  auto second = TypesDll::getDownloadStreamFunction();
  BOOST_TEST(second("b", text, false));
  BOOST_TEST(text == "b#1");
  BOOST_TEST(*calls == 3);

  // Emptying the copy leaves the stored callback.
  first = nullptr;
  BOOST_TEST(static_cast<bool>(TypesDll::getDownloadStreamFunction()));

  std::string serial = TypesDll::getSerialNumber();
  serial += "x";
  BOOST_TEST(TypesDll::getSerialNumber() == "SN-1");
}

BOOST_AUTO_TEST_CASE(LaterInitializeReplacesEverything) {
  auto calls = std::make_shared<int>(0);
  TypesDll::initialize(CountingRecord(calls, "eng"));
  const std::string& language = TypesDll::getLanguage();

  TypesDll::initialize(Functions(static_cast<TypesDll::Product>(17), -1, 0, 5, "fra", nullptr,
                                 nullptr, nullptr, nullptr, ""));
  BOOST_TEST(TypesDll::getProduct() == 17);  // stored unchanged, named or not
  BOOST_TEST(TypesDll::getVersion() == -1);
  BOOST_TEST(TypesDll::getCountry() == 0);
  BOOST_TEST(TypesDll::getBuild() == 5);
  BOOST_TEST(TypesDll::getSerialNumber().empty());
  // The reference handed out earlier shows the new text.
  BOOST_TEST(language == "fra");
  // Empty callbacks in the record empty the stored ones.
  BOOST_TEST(!TypesDll::getDownloadStreamFunction());
  BOOST_TEST(!TypesDll::getDownloadFileFunction());
  BOOST_TEST(!TypesDll::getExtractZipFileFunction());
  BOOST_TEST(!TypesDll::getCallInternalBrowserFunction());
}

BOOST_AUTO_TEST_SUITE_END()
