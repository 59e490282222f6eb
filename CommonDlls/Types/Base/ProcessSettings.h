// Small process-wide settings beside the host's set-up record: the maker's
// company name, the per-process session id, the version check, the
// developer-program flag and the exported edition flag.
//
// Threads: every function may be called from any thread.
#ifndef TYPES_BASE_PROCESSSETTINGS_H_
#define TYPES_BASE_PROCESSSETTINGS_H_

#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {

// True in this build and never changed; exported for the host.
extern TYPES_API const bool _RV_EDITION;

// The maker's company name "Velorin" (the company word of the registry
// roots).
TYPES_API std::string getCompany();
TYPES_API std::wstring getCompanyW();

// The session id: the compact form of an identifier drawn once per process,
// 22 characters, the same for the life of the process. Concurrent first
// calls agree on one id. While the GUID generator fails the id stays empty
// (an empty text is returned) and the next call tries again; memory lacking
// gives an empty text too.
TYPES_API std::string getSessionID();

// True when `major` is 1 and `year` is 2026, the product year; `unused` is
// not examined.
TYPES_API bool CheckVersion(int major, int year, int unused);

// The developer-program flag (initially false). It raises the text-log size
// limits and lets developer-only strings take text.
TYPES_API bool isDeveloperProgram();
TYPES_API void setDeveloperProgram(bool on);

}  // namespace TypesDll

#endif  // TYPES_BASE_PROCESSSETTINGS_H_
