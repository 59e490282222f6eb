#include "Types/Base/ProcessSettings.h"

#include <atomic>
#include <mutex>

#include "Types/Base/Guid.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ProductIdentity.h"

namespace TypesDll {
namespace {

std::atomic<bool>& DeveloperProgram() {
  static std::atomic<bool> flag{false};
  return flag;
}

struct SessionState {
  std::mutex mutex;
  std::string id;
};

SessionState& Session() {
  static SessionState state;
  return state;
}

}  // namespace

const bool _RV_EDITION = true;

// The company name fits a string's own buffer; its wide form and the
// session id need memory, and a text that cannot be had is empty.
std::string getCompany() { return internal::kCompanyName; }

std::wstring getCompanyW() {
  return internal::OrOnException(std::wstring(),
                                 [] { return std::wstring(internal::kCompanyNameW); });
}

std::string getSessionID() {
  return internal::OrOnException(std::string(), [] {
    // Locked so that threads asking at the same time for the first time all
    // get the one id that was stored. A failed draw stores nothing, so the
    // next call draws again.
    SessionState& session = Session();
    std::lock_guard<std::mutex> lock(session.mutex);
    if (session.id.empty()) session.id = VELGUID::generate().ToCompactString();
    return session.id;
  });
}

bool CheckVersion(int major, int year, int /*unused*/) {
  return major == 1 && year == internal::kProductYear;
}

bool isDeveloperProgram() { return DeveloperProgram().load(); }

void setDeveloperProgram(bool on) { DeveloperProgram().exchange(on); }

}  // namespace TypesDll
