// Progress::WaitReturn and Progress::WaitDialogTillRegistrySet: a wait that
// the host puts around its own worker threads, showing the .NET wait dialog
// only when the work takes longer than a given time.
//
// A wait owns one registry value under HKEY_CURRENT_USER "Software\" + the
// company name + "\Wait\", named by a new compact GUID. The worker calls
// Terminate when it is done, which sets the value; the waiting thread reads
// it or the dialog watches it. The destructor deletes the value.
//
// Threads: DoDialog runs on the waiting thread; Terminate runs on the
// worker. They meet only through the registry store, which is safe across
// threads.
//
// Failures: registry failures are silent: an unreadable value counts as not
// set.
#ifndef WRENLIB_NET_PROGRESSWAIT_H_
#define WRENLIB_NET_PROGRESSWAIT_H_

#include <functional>
#include <string>
#include <thread>

#include "Wrenlib/WrenlibExport.h"

namespace Progress {

class WRENLIB_API WaitReturn {
 public:
  WaitReturn(std::string registryKey, std::string registryValueName, std::wstring dialogTitle,
             std::wstring dialogMessage);
  // Takes the value over: only the new object deletes it.
  WaitReturn(WaitReturn&& other) noexcept;
  WaitReturn(const WaitReturn&) = delete;
  WaitReturn& operator=(const WaitReturn&) = delete;
  WaitReturn& operator=(WaitReturn&&) = delete;
  ~WaitReturn();

  // Sets the value to true. Called by the worker when it is done.
  void Terminate();

  // Waits for `worker`. With `milliseconds` above 0, reads the value every
  // 10 ms for that long: once it is set the result is 0 and no dialog is
  // shown. Otherwise (and at once for 0 ms, set value or not) shows the wait
  // dialog until the value is set and gives its result (1 when it closed
  // through the value, 0 when it could not be shown). Blocks until the .NET
  // resources have been initialised once in the process. In every case, an
  // exception included, then calls `done` when it is set and joins
  // `worker`, also when `done` raises (std::system_error when `worker` is
  // the calling thread or not joinable). The calling thread's cancellation
  // is held off for the whole call, `done` and the join included.
  int DoDialog(std::thread& worker, unsigned milliseconds, const std::function<void()>& done);

  std::string key;
  std::string valueName;
  std::wstring title;
  std::wstring message;
};

// A wait on a new value under "Software\<company>\Wait\" with the given
// dialog texts; a value of that name left over is deleted first.
WRENLIB_API WaitReturn WaitDialogTillRegistrySet(const std::wstring& title,
                                                 const std::wstring& message);

}  // namespace Progress

#endif  // WRENLIB_NET_PROGRESSWAIT_H_
