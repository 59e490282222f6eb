// Holds off the calling thread's cancellation (pthread_cancel) for the life
// of the object. A cancellation asked for meanwhile stays pending and acts
// at the thread's first cancellation point once it is let go (the deferred
// kind; a thread that made itself asynchronously cancellable is the
// caller's own affair), so that it never acts inside a C library that
// holds a lock of its own (SQLite, libcurl), nor in a destructor that
// closes a descriptor (the unwinding would end the process there), nor
// between acquiring a descriptor or a lock and handing it to its owner.
// The state found is given back, so that objects nest.
//
// Costs two atomic updates of the thread's own state; nothing is
// allocated. Header-only, so that every library of the system shares the
// one form.
#ifndef TYPES_PLATFORM_INTERNAL_CANCELLATIONHELDOFF_H_
#define TYPES_PLATFORM_INTERNAL_CANCELLATIONHELDOFF_H_

#include <pthread.h>

namespace platform {

class CancellationHeldOff {
 public:
  // Holds it off when `hold` is set; otherwise does nothing.
  explicit CancellationHeldOff(bool hold = true) noexcept : held_(hold) {
    if (held_) (void)::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state_);
  }
  ~CancellationHeldOff() {
    if (held_) (void)::pthread_setcancelstate(state_, nullptr);
  }
  CancellationHeldOff(const CancellationHeldOff&) = delete;
  CancellationHeldOff& operator=(const CancellationHeldOff&) = delete;

 private:
  const bool held_;
  int state_ = PTHREAD_CANCEL_ENABLE;
};

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_CANCELLATIONHELDOFF_H_
