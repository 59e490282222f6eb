// The host's set-up record: which edition, version, country and build the
// host is, its language and installation serial text, and the services the
// libraries may call back (download into a text or a file, extract a zip
// file, show a page in the host's internal browser).
//
// The host builds a TypesDll::Functions record and hands it to
// TypesDll::initialize once at start-up; the record is copied into one
// process-wide copy that the getters read. Before the first initialize the
// numbers are 0, the texts empty and the callbacks empty.
//
// Threads: no lock. The host calls initialize before other threads read the
// values and nobody writes them afterwards; a later initialize replaces all
// values at once and must not race with readers.
#ifndef TYPES_BASE_INITIALIZE_H_
#define TYPES_BASE_INITIALIZE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {

// The product edition. Stored and returned unchanged, also for values not
// named here; the network client sends it as its number.
enum Product : int32_t {
  ePrdNone = 0,
  ePrdRV = 1,
  ePrdNova = 2,
};

// Downloads `url` and hands back its content in `text`; true on success.
using DownloadStreamFunction =
    std::function<bool(const std::string& url, std::string& text, bool flag)>;
// Downloads `url` into the file `filePath`; true on success.
using DownloadFileFunction =
    std::function<bool(const std::string& url, const std::string& filePath)>;
// Extracts the zip file `archive` into `target`; true on success. Stored for
// the host only.
using ExtractZipFileFunction =
    std::function<bool(const std::string& archive, const std::string& target)>;
// Shows `url` in the host's internal browser and hands back its result in
// `result`; the web-form client fixes the meaning of the further arguments.
using CallInternalBrowserFunction = std::function<bool(const std::string& url, std::string& result,
                                                       int, int, bool, int, const std::string&)>;

// The set-up record. It owns copies of its texts and callbacks; copying the
// record copies them.
struct TYPES_API Functions {
  Functions(Product product, int32_t version, int32_t country, int32_t build,
            const std::string& language, DownloadStreamFunction downloadStream,
            DownloadFileFunction downloadFile, ExtractZipFileFunction extractZipFile,
            CallInternalBrowserFunction callInternalBrowser, const std::string& serialNumber);

  Product product;
  int32_t version;
  int32_t country;
  int32_t build;
  std::string language;  // The host's language code, e.g. "eng".
  DownloadStreamFunction downloadStream;
  DownloadFileFunction downloadFile;
  ExtractZipFileFunction extractZipFile;
  CallInternalBrowserFunction callInternalBrowser;
  std::string serialNumber;  // Passed through unchanged.
};

// Replaces every stored value by the record's (an empty callback in the
// record empties the stored one). While the .NET dialog resources have not
// been initialised in the process, also calls
// DotNetDialogs::InitResourcesForWPFLibrary(""), which releases the dialog
// calls that wait for it (without a dialog assembly it logs its failure).
TYPES_API void initialize(Functions record);

TYPES_API Product getProduct();
TYPES_API int32_t getVersion();
TYPES_API int32_t getCountry();
TYPES_API int32_t getBuild();
// The stored language text itself; a later initialize overwrites it.
TYPES_API const std::string& getLanguage();
// Copies of the stored callbacks; empty function objects when none was set
// (and when a copy cannot be had for want of memory: the getters never
// throw).
TYPES_API DownloadStreamFunction getDownloadStreamFunction();
TYPES_API DownloadFileFunction getDownloadFileFunction();
TYPES_API ExtractZipFileFunction getExtractZipFileFunction();
TYPES_API CallInternalBrowserFunction getCallInternalBrowserFunction();
// A copy of the stored serial text; empty when memory lacks.
TYPES_API std::string getSerialNumber();

}  // namespace TypesDll

#endif  // TYPES_BASE_INITIALIZE_H_
