// Wrenlib::Net::WebFormWaitDialogBase: the wait dialog of a web form, shown
// while the answer is awaited and closed through a registry value.
//
// Each dialog owns one value, named by a new compact GUID, directly under
// HKEY_CURRENT_USER "Software\" + the company name. terminate sets it; the
// .NET wait dialog that doModal shows watches it and closes once it is set.
// The destructor deletes the value.
//
// Threads: the caller's thread shows the dialog; any other thread may
// terminate it or ask isTerminated. The flag is atomic and the registry
// store is safe across threads and processes.
//
// Failures: registry failures are silent: an unreadable value counts as not
// set, an unwritable one leaves the dialog open until the user closes it.
#ifndef WRENLIB_NET_WEBFORMWAITDIALOG_H_
#define WRENLIB_NET_WEBFORMWAITDIALOG_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

class WRENLIB_API WebFormWaitDialogBase {
 public:
  // The message shown in the dialog.
  static const wchar_t kMessage[];
  // Its title.
  static const wchar_t kTitle[];

  WebFormWaitDialogBase();
  ~WebFormWaitDialogBase();
  WebFormWaitDialogBase(const WebFormWaitDialogBase&) = delete;
  WebFormWaitDialogBase& operator=(const WebFormWaitDialogBase&) = delete;

  // Marks the wait done and sets the registry value to true, which closes an
  // open dialog.
  void terminate();
  // True once terminate ran here, or once the registry value reads true
  // (another thread or process may have set it).
  bool isTerminated() const;
  // Shows the wait dialog until the value is set and gives its result (1
  // when it closed through the value, 0 when it could not be shown). Blocks
  // until the .NET resources have been initialised once in the process.
  std::uint64_t doModal();

  std::atomic<bool> terminated{false};
  // Text numbers for the owner's use; the dialog itself does not read them.
  std::int32_t messageNumber1 = 0;
  std::int32_t messageNumber2 = 0;
  std::string key;
  std::string valueName;
};

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_WEBFORMWAITDIALOG_H_
