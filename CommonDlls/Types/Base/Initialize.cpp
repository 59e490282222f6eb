#include "Types/Base/Initialize.h"

#include <utility>

#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/DialogBridge.h"
#include "Types/DotNet/internal/BridgeObjects.h"

namespace TypesDll {
namespace {

// The process-wide copy, built with the defaults on first use.
Functions& Stored() {
  static Functions stored(ePrdNone, 0, 0, 0, std::string(), nullptr, nullptr, nullptr, nullptr,
                          std::string());
  return stored;
}

}  // namespace

Functions::Functions(Product product, int32_t version, int32_t country, int32_t build,
                     const std::string& language, DownloadStreamFunction downloadStream,
                     DownloadFileFunction downloadFile, ExtractZipFileFunction extractZipFile,
                     CallInternalBrowserFunction callInternalBrowser,
                     const std::string& serialNumber)
    : product(product),
      version(version),
      country(country),
      build(build),
      language(language),
      downloadStream(std::move(downloadStream)),
      downloadFile(std::move(downloadFile)),
      extractZipFile(std::move(extractZipFile)),
      callInternalBrowser(std::move(callInternalBrowser)),
      serialNumber(serialNumber) {}

void initialize(Functions record) {
  // The host's callbacks are its own code: whatever operation calls one,
  // it runs outside that operation's guards.
  record.downloadStream = internal::AsCallerCode(std::move(record.downloadStream));
  record.downloadFile = internal::AsCallerCode(std::move(record.downloadFile));
  record.extractZipFile = internal::AsCallerCode(std::move(record.extractZipFile));
  record.callInternalBrowser = internal::AsCallerCode(std::move(record.callInternalBrowser));
  Stored() = std::move(record);
  // No .NET runtime calls the dialog assembly's resource initialisation
  // here, and the dialog calls wait for it without a time-out. The first
  // set-up makes it (it fails at once without the assembly) and so releases
  // them.
  if (!DotNet::dotNetResourcesReady) DotNetDialogs::InitResourcesForWPFLibrary(std::string());
}

Product getProduct() { return Stored().product; }
int32_t getVersion() { return Stored().version; }
int32_t getCountry() { return Stored().country; }
int32_t getBuild() { return Stored().build; }
const std::string& getLanguage() { return Stored().language; }

// The getters never fail: a copy that cannot be had for want of memory is an
// empty callback or text, as an unset one is.
DownloadStreamFunction getDownloadStreamFunction() {
  return internal::OrOnException(DownloadStreamFunction(), [] { return Stored().downloadStream; });
}
DownloadFileFunction getDownloadFileFunction() {
  return internal::OrOnException(DownloadFileFunction(), [] { return Stored().downloadFile; });
}
ExtractZipFileFunction getExtractZipFileFunction() {
  return internal::OrOnException(ExtractZipFileFunction(), [] { return Stored().extractZipFile; });
}
CallInternalBrowserFunction getCallInternalBrowserFunction() {
  return internal::OrOnException(CallInternalBrowserFunction(),
                                 [] { return Stored().callInternalBrowser; });
}
std::string getSerialNumber() {
  return internal::OrOnException(std::string(), [] { return Stored().serialNumber; });
}

}  // namespace TypesDll
