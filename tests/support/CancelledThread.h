// Work run on a thread of its own whose cancellation (pthread_cancel) is
// asked for before the work begins: the cancellation acts at the thread's
// first cancellation point that is not held off, inside the work or at the
// cancellation point that follows it (pthread_testcancel).
//
// Header-only, so that the helper programs use it as the test programs do.
#ifndef TESTS_SUPPORT_CANCELLEDTHREAD_H_
#define TESTS_SUPPORT_CANCELLEDTHREAD_H_

#include <pthread.h>

#include <functional>
#include <mutex>

namespace tessaron_test {

// What became of the work and of its thread.
struct ThreadRun {
  bool returned = false;   // the work came back
  bool cancelled = false;  // the thread then ended as cancelled
};

namespace detail {

struct SharedRun {
  explicit SharedRun(const std::function<void()>& w) : work(w) {}
  const std::function<void()>& work;
  std::mutex gate;  // held until the cancellation has been asked for
  bool returned = false;
};

// The work of RunOnAThread, in a function of its own that returns before
// the cancellation point, so that the thread's entry, which the
// cancellation unwinds, has no local of its own: the address sanitizer
// does not clear the marks of the frames a cancellation unwinds, and the
// thread's end would find them on its stack.
[[gnu::noinline]] inline void RunWork(SharedRun* shared) {
  { const std::lock_guard<std::mutex> pass(shared->gate); }
  shared->work();
  shared->returned = true;
}

}  // namespace detail

// Runs `work` on a new thread, then the thread's first cancellation point
// after it; with `cancel`, the thread's cancellation is asked for before
// the work begins (without it, the work may ask for it itself). Returns
// once the thread has been joined (nothing of it when the thread could not
// be made).
inline ThreadRun RunOnAThread(const std::function<void()>& work, bool cancel = true) {
  detail::SharedRun shared(work);
  std::unique_lock<std::mutex> hold(shared.gate);
  pthread_t thread;
  if (::pthread_create(
          &thread, nullptr,
          [](void* arg) -> void* {
            detail::RunWork(static_cast<detail::SharedRun*>(arg));
            ::pthread_testcancel();  // the first cancellation point after the work
            return nullptr;
          },
          &shared) != 0) {
    return ThreadRun();
  }
  if (cancel) ::pthread_cancel(thread);
  hold.unlock();
  void* result = nullptr;
  ThreadRun run;
  if (::pthread_join(thread, &result) != 0) return run;
  run.returned = shared.returned;
  run.cancelled = result == PTHREAD_CANCELED;
  return run;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_CANCELLEDTHREAD_H_
