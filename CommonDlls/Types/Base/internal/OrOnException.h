// The one guard of every operation whose contract reports failure only
// through its result (false, 0, an empty text, an unchanged object) and so
// must let no exception out, running out of memory included. It is applied
// once, at the exported boundary of such an operation; the code below that
// boundary may throw freely and keeps no catch blocks of its own for the
// same purpose.
//
// A failure belongs to the whole operation the caller asked for. When one
// guarded operation calls another (the tools library calling a conversion
// of the base library, a store's load reading its records), the inner
// guard is not a boundary for running out of memory: std::bad_alloc passes
// it and reaches the outermost guard active on the thread, so that no
// library code ever takes an inner operation's failure result (an empty
// text, a 0, "damaged") for an answer. Every other exception still ends at
// the innermost guard as that operation's failure. The count of active
// guards lives in the base library, so the guards of every library of the
// process nest as one.
//
// An operation whose contract lets running out of memory out to its caller
// (it has no failure result of its own) holds a PassesOutOfMemory for its
// whole run instead of a guard: the guarded operations it calls are then
// inside it and pass std::bad_alloc on, so that it never takes their
// failure results for answers.
//
// Destructors and thread entries must let nothing out whatever guards are
// active: they run their fallible work through NothingLeaves, which is a
// boundary for every exception.
//
// The guard of an operation that reaches beyond memory (a file, the
// settings store, the network, the log, a process or a caller's code) holds
// the thread's cancellation off for the guarded run (CancellationHeldOff.h):
// a thread cancelled while it is inside such an operation (pthread_cancel)
// finishes the operation and ends as cancelled at its first cancellation
// point after it. Such an operation is never cut off half way: no
// descriptor, socket or lock (its own, or SQLite's and libcurl's) stays
// held, and no cancellation acts in a destructor, where its unwinding would
// end the process. A caller's code that it runs (below) runs inside it and
// so with its cancellation held off too. The guard of an operation that
// only computes on memory (a conversion, a number's text, a parse of a text
// in memory) holds nothing off, so that it keeps its cost: it has no
// cancellation point, and an operation of the first kind that it calls
// holds its own. Only the first guard on a thread that holds it off pays
// for it (two atomic updates).
//
// A thread ended by pthread_exit (in a caller's callback, say) is no
// failure of the operation it was in: every guard here, NothingLeaves
// included, lets its unwinding go on to end the thread, as it asked; a
// guard that stopped it would end the process.
//
// A caller's code that an operation runs (a callback it was given, a hook
// the host set) is not part of the operation: it runs with the operation's
// guards set aside (OutsideGuards, AsCallerCode), so that what it calls of
// the libraries keeps the contract the caller knows, failure results
// included.
//
// Header-only but for the count, so that every library of the system and
// its program share the one form.
#ifndef TYPES_BASE_INTERNAL_ORONEXCEPTION_H_
#define TYPES_BASE_INTERNAL_ORONEXCEPTION_H_

#include <cxxabi.h>

#include <functional>
#include <new>
#include <utility>

#include "Types/Platform/internal/CancellationHeldOff.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace internal {

// The number of guards active on the calling thread.
TYPES_API int& ActiveGuards() noexcept;
// Whether a guard active on the calling thread holds its cancellation off.
TYPES_API bool& CancellationHeldByGuard() noexcept;

// What a guarded operation reaches (see above).
enum class Reaches {
  kBeyondMemory,  // files, the store, the network, the log, a caller's code
  kMemoryOnly,    // nothing but memory: it only computes
};

// One level of guard for the life of the object. One for an operation that
// reaches beyond memory holds the thread's cancellation off, unless an
// outer one does already.
class GuardLevel {
 public:
  explicit GuardLevel(Reaches reaches = Reaches::kBeyondMemory) noexcept
      : depth_(ActiveGuards()),
        holds_(reaches == Reaches::kBeyondMemory && TakeHold()),
        cancellation_(holds_) {
    ++depth_;
  }
  ~GuardLevel() {
    --depth_;
    if (holds_) CancellationHeldByGuard() = false;
  }
  GuardLevel(const GuardLevel&) = delete;
  GuardLevel& operator=(const GuardLevel&) = delete;

 private:
  // Marks the hold as this level's when no outer level holds it.
  static bool TakeHold() noexcept {
    bool& held = CancellationHeldByGuard();
    if (held) return false;
    held = true;
    return true;
  }

  int& depth_;
  const bool holds_;
  // Let go after the mark above, as the last member.
  const platform::CancellationHeldOff cancellation_;
};

// Held for the whole run of an operation that passes running out of memory
// to its caller.
using PassesOutOfMemory = GuardLevel;
// The same for an operation that only computes on memory (see above).
class PassesOutOfMemoryInMemory : public GuardLevel {
 public:
  PassesOutOfMemoryInMemory() noexcept : GuardLevel(Reaches::kMemoryOnly) {}
};

// Whether a guard is active on the thread besides the innermost one: for
// code under a guard that handles exceptions itself, which must let running
// out of memory go on to that outer guard as the guard would.
inline bool OuterGuardActive() noexcept { return ActiveGuards() > 1; }

// Sets the guards active on the thread aside for the life of the object.
class OutsideGuards {
 public:
  OutsideGuards() noexcept : depth_(ActiveGuards()), saved_(depth_) { depth_ = 0; }
  ~OutsideGuards() { depth_ = saved_; }
  OutsideGuards(const OutsideGuards&) = delete;
  OutsideGuards& operator=(const OutsideGuards&) = delete;

 private:
  int& depth_;
  const int saved_;
};

// A callback that runs `call` outside the guards of whatever operation
// calls it; an empty `call` gives an empty callback.
template <typename Result, typename... Args>
std::function<Result(Args...)> AsCallerCode(std::function<Result(Args...)> call) {
  if (!call) return call;
  return [call = std::move(call)](Args... args) -> Result {
    const OutsideGuards outside;
    return call(std::forward<Args>(args)...);
  };
}

namespace detail {

// `failure` is the caller's parameter, moved out only when it is given.
template <Reaches reaches, typename Result, typename Body>
Result Guarded(Result& failure, Body&& body) {
  try {
    const GuardLevel level(reaches);
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    if (ActiveGuards() > 0) throw;
    return static_cast<Result&&>(failure);
  } catch (abi::__forced_unwind&) {
    throw;  // a thread that ends (pthread_exit) unwinds on
  } catch (...) {
    return static_cast<Result&&>(failure);
  }
}

template <Reaches reaches, typename Body>
void Guarded(Body&& body) {
  try {
    const GuardLevel level(reaches);
    std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    if (ActiveGuards() > 0) throw;
  } catch (abi::__forced_unwind&) {
    throw;  // a thread that ends (pthread_exit) unwinds on
  } catch (...) {
  }
}

}  // namespace detail

// Runs `body` and gives what it returns, or `failure` when an exception
// leaves it; running out of memory inside another guard goes on to that
// guard instead. Whatever `body` changed before the exception stays
// changed: an operation that must leave its out-parameters or its object
// untouched on failure works on locals and hands them over at its end.
template <typename Result, typename Body>
Result OrOnException(Result failure, Body&& body) {
  return detail::Guarded<Reaches::kBeyondMemory, Result>(failure, std::forward<Body>(body));
}

// The same for an operation without a result: an exception ends it where
// it was raised.
template <typename Body>
void OrOnException(Body&& body) {
  detail::Guarded<Reaches::kBeyondMemory>(std::forward<Body>(body));
}

// OrOnException for an operation that only computes on memory, whose guard
// holds nothing off (see above).
template <typename Result, typename Body>
Result OrOnExceptionInMemory(Result failure, Body&& body) {
  return detail::Guarded<Reaches::kMemoryOnly, Result>(failure, std::forward<Body>(body));
}
template <typename Body>
void OrOnExceptionInMemory(Body&& body) {
  detail::Guarded<Reaches::kMemoryOnly>(std::forward<Body>(body));
}

// As OrOnException, for an operation that reports the failure that ends
// it (a log line): `report` runs in the handler of each exception that ends
// the operation at this guard, before `failure` is given, and tells the
// exception's kind by raising it again (`throw;`) in a try block of its
// own. Running out of memory that goes on to an outer guard ends the
// operation there and is not reported here. An exception `report` raises
// ends the operation as one of the body's does.
template <typename Result, typename Body, typename Report>
Result OrOnExceptionReporting(Result failure, Body&& body, Report&& report) {
  return OrOnException(failure, [&]() -> Result {
    try {
      return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
      if (OuterGuardActive()) throw;
      report();
    } catch (abi::__forced_unwind&) {
      throw;  // a thread that ends (pthread_exit) unwinds on
    } catch (...) {
      report();
    }
    return failure;
  });
}

// Runs `body` and ends it where an exception is raised, whatever guards are
// active: for a destructor or a thread's entry, which may let nothing out.
// The handling allocates nothing. Not noexcept, so that the unwinding of a
// thread that ends (pthread_exit in a caller's callback) passes: it ends a
// thread's entry as the thread, and an operation that logs or keeps a
// record (whose failure it stops here) as that operation; in a destructor
// it ends the process. A thread's cancellation is held off meanwhile (see
// above), also in a destructor.
template <typename Body>
void NothingLeaves(Body&& body) {
  try {
    const GuardLevel level;
    std::forward<Body>(body)();
  } catch (abi::__forced_unwind&) {
    throw;  // a thread that ends (pthread_exit) unwinds on
  } catch (...) {
  }
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_ORONEXCEPTION_H_
