#include "Wrenlib/Tools/GptClient.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/Format.h"
#include "Types/Base/Guid.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/Pipe.h"
#include "Types/Platform/Process.h"
#include "Wrenlib/Tools/PythonHandler.h"

namespace Wrenlib {
namespace AI {
namespace Gpt {
namespace {

using platform::PipeConnection;

constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\Tessaron_Pipe_AI_GPT_";
constexpr int kRetryMs = 1000;
constexpr int kBusyWaitMs = 10000;
constexpr int32_t kFallbackBufferSize = 16384;

// The handler's buffer size; a size below 1 means the usual one.
int32_t BufferSize() {
  const int32_t size = Python::Handler::GetInstance().pipeBufferSize;
  return size < 1 ? kFallbackBufferSize : size;
}

// A worker's whole run, its thread's entry: the work is the outermost
// operation on its thread, so its own guards are the boundaries of what it
// does (an exchange that runs out of memory reaches its callback as a
// failed one). What the work still lets out, an exception of the host's
// callback, ends the worker with a fixed line in the log; nothing leaves
// the thread but the unwinding of its cancellation, which ends it, and the
// handling makes no text of its own that could fail.
void RunWorker(const std::function<void()>& work) {
  bool ended = false;
  TypesDll::internal::NothingLeaves([&] {
    const TypesDll::internal::OutsideGuards outermost;
    work();
    ended = true;
  });
  if (ended) return;
  TypesDll::internal::NothingLeaves(
      [] { LogError("GPT - an exception was raised on a worker thread."); });
}

// The error of a worker that cannot be started for want of memory, made at
// load, so that its text is not made when memory has run out: a copy shares
// it. Raising the copy still allocates the exception object, which the
// runtime takes from its emergency pool when the heap has none to give.
const std::system_error kWorkerNotStarted(
    std::make_error_code(std::errc::resource_unavailable_try_again), "GPT worker not started");

// Runs `start`, which starts a worker, as the whole of a command on the
// caller's thread. The command's only report is its callback, which runs
// on the worker, so a command whose worker does not start must tell its
// caller: a thread that cannot be started raises the thread library's
// std::system_error, and running out of memory before the worker runs is a
// worker that cannot be started too (kWorkerNotStarted).
template <typename Start>
void StartCommand(Start&& start) {
  using ThreadStart = TypesDll::internal::CarriedPastGuard<std::system_error>;
  const bool started =
      TypesDll::internal::OrOnExceptionCarrying<std::system_error>(false, [&](ThreadStart& thread) {
        thread.Run(start);
        return true;
      });
  if (!started) throw kWorkerNotStarted;
}

}  // namespace

GPT gpt;

GPT::GPT() = default;

GPT::~GPT() {
  // Joins the workers and closes the pipe: a cancellation acting in either
  // would end the process here, so the whole end runs with it held off.
  TypesDll::internal::NothingLeaves([this] {
    stopping_ = true;
    { std::lock_guard<std::mutex> lock(stop_mutex_); }
    stop_signal_.notify_all();
    if (auto connection = Connection()) connection->Shutdown();
    // A callback may still start a command while this waits: take turns
    // until no thread is left. Threads started now see the stop flag and
    // end.
    for (;;) {
      std::list<Worker> taken;
      {
        std::lock_guard<std::mutex> lock(workers_mutex_);
        taken.swap(workers_);
      }
      if (taken.empty()) break;
      for (Worker& worker : taken) {
        if (!worker.thread.joinable()) continue;
        if (worker.thread.get_id() == std::this_thread::get_id()) {
          worker.thread.detach();
        } else {
          worker.thread.join();
        }
      }
    }
    ReplaceConnection(nullptr);
  });
}

bool GPT::InitServer(const std::wstring& scriptPath, const std::wstring& argument) {
  // A server that cannot be started for want of memory is one that did not
  // start.
  return TypesDll::internal::OrOnException(false, [&] {
    if (IsPipeClientInitialized()) {
      LogError("InitServer - already initialized.");
      return false;
    }
    pipe_name_ = kPipePrefix + TypesDll::VELGUID::generate().ToCompactWString();
    // The interpreter runs natively and takes the script as a native path.
    const std::string script = platform::ToNativePath(scriptPath);
    Python::Handler& handler = Python::Handler::GetInstance();
    const std::wstring arguments =
        platform::QuoteWindowsArgument(platform::Utf8ToUtf16(script.data(), script.size())) +
        L" PipeServer " + pipe_name_ + L" " + std::to_wstring(BufferSize()) + L" " +
        platform::QuoteWindowsArgument(argument);
    if (script.empty() || !handler.RunPython(arguments)) {
      LogError("InitServer - failed.");
      return false;
    }
    return true;
  });
}

void GPT::InitClient(ConnectCallback callback) {
  StartCommand([&] {
    StartThread([this, name = pipe_name_, callback = std::move(callback)] {
      // A connection that fails for want of memory is a failed one.
      const bool connected =
          TypesDll::internal::OrOnException(false, [&] { return initInternal(name); });
      if (callback) callback(connected);
    });
  });
}

bool GPT::initInternal(const std::wstring& pipeName) {
  if (pipeName.empty()) return false;
  for (;;) {
    if (stopping_) return false;
    std::unique_ptr<PipeConnection> opened;
    int error = 0;
    const PipeConnection::Open result = PipeConnection::Connect(pipeName, &opened, &error);
    std::shared_ptr<PipeConnection> connection(std::move(opened));
    ReplaceConnection(connection);
    // Stopping began meanwhile and may have missed the new connection.
    if (stopping_) {
      if (connection) connection->Shutdown();
      return false;
    }
    switch (result) {
      case PipeConnection::Open::kOpened:
        if (!connection->SetMessageReadMode(&error)) {
          LogError("InitClient::initInternal - SetNamedPipeHandleState failed.");
          return false;
        }
        return true;
      case PipeConnection::Open::kNotFound:
        // The server has not made its pipe yet.
        if (!SleepUnlessStopped(kRetryMs)) return false;
        break;
      case PipeConnection::Open::kBusy:
        if (!PipeConnection::WaitAvailable(pipeName, kBusyWaitMs, [this] { return !stopping_; })) {
          if (!stopping_) LogError("Could not open pipe: 10 second wait timed out.");
          return false;
        }
        break;
      case PipeConnection::Open::kFailed:
        LogError(TypesDll::String::format(L"Could not open pipe: {0}", error));
        return false;
    }
  }
}

void GPT::SetLanguage(const std::wstring& language, ReplyCallback callback) {
  SendCmdToServer(L"$setGPTLang", language, std::move(callback));
}

void GPT::InitGPT(const std::wstring& argument, ReplyCallback callback) {
  SendCmdToServer(L"$initGPT", argument, std::move(callback));
}

void GPT::Complete(const std::wstring& prompt, ReplyCallback callback) {
  SendCmdToServer(L"$askGPT", prompt, std::move(callback));
}

void GPT::SendCmdToServer(const wchar_t* command, const std::wstring& argument,
                          ReplyCallback callback) {
  StartCommand([&] {
    StartThread([this, command, argument, callback = std::move(callback)] {
      sendInternal(command, argument, callback);
    });
  });
}

void GPT::sendInternal(const wchar_t* command, const std::wstring& argument,
                       const ReplyCallback& callback) {
  // An exchange that fails for want of memory, the making of its request
  // included, is a failed one: the callback hears of it as of any other,
  // with an empty reply.
  std::wstring reply;
  const bool ok = TypesDll::internal::OrOnException(
      false, [&] { return transactInternal(command + (L" " + argument), &reply); });
  if (callback) callback(ok, reply);
}

bool GPT::transactInternal(const std::wstring& request, std::wstring* reply) {
  reply->clear();
  std::lock_guard<std::mutex> lock(exchange_);
  if (stopping_) return false;
  // No message is longer than the pipe's limit, so a larger buffer would
  // never fill.
  std::vector<char> buffer(
      std::min<std::size_t>(static_cast<std::size_t>(BufferSize()), platform::kMaxPipeMessage));
  const std::shared_ptr<PipeConnection> connection = Connection();
  // Converted through the forms that let running out of memory through: a
  // request or a reply that could not be had is no empty one.
  const std::string bytes = TypesDll::Convert::internal::EncodeUtf8(request.c_str());
  int error = 0;
  if (!connection || !connection->WriteMessage(bytes.data(), bytes.size(), &error)) {
    LogError("WriteFile to pipe failed.");
    return false;
  }
  std::string message;
  try {
    for (;;) {
      std::size_t got = 0;
      const PipeConnection::Read read =
          connection->ReadMessage(buffer.data(), buffer.size(), &got, &error);
      if (read == PipeConnection::Read::kFailed) {
        LogError(TypesDll::String::format(L"ReadFile from pipe failed. {0} {1}",
                                          static_cast<uint64_t>(got), error));
        return false;
      }
      message.append(buffer.data(), got);
      if (read == PipeConnection::Read::kComplete) break;
    }
  } catch (...) {
    // A reply given up part way (memory ran out) leaves the rest of it in
    // the pipe, which the next exchange would read as its own reply: the
    // connection goes instead, and later commands fail at the write.
    ReplaceConnection(nullptr);
    throw;
  }
  message.resize(std::min(message.size(), message.find('\0')));
  *reply = TypesDll::Convert::internal::DecodeNarrow(message.c_str());
  return true;
}

bool GPT::IsPipeClientInitialized() const { return Connection() != nullptr; }

std::wstring GPT::CensorAPIKey(const std::wstring& /*key*/) { return L"****"; }

bool GPT::APIKeySeemsValid(const std::wstring& /*key*/) { return true; }

void GPT::StartThread(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(workers_mutex_);
  JoinFinishedLocked();
  workers_.emplace_back();
  const auto worker = std::prev(workers_.end());
  try {
    worker->thread = std::thread([this, worker, work = std::move(work)] {
      RunWorker(work);
      TypesDll::internal::NothingLeaves([&] {
        std::lock_guard<std::mutex> done(workers_mutex_);
        worker->finished = true;
      });
    });
  } catch (...) {
    workers_.erase(worker);
    throw;
  }
}

void GPT::JoinFinishedLocked() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished) {
      it->thread.join();  // past its last use of this object
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool GPT::SleepUnlessStopped(int ms) {
  std::unique_lock<std::mutex> lock(stop_mutex_);
  return !stop_signal_.wait_for(lock, std::chrono::milliseconds(ms),
                                [this] { return stopping_.load(); });
}

std::shared_ptr<PipeConnection> GPT::Connection() const { return std::atomic_load(&connection_); }

void GPT::ReplaceConnection(std::shared_ptr<PipeConnection> connection) {
  const std::shared_ptr<PipeConnection> old =
      std::atomic_exchange(&connection_, std::move(connection));
  // An exchange still using it keeps the object until it returns.
  if (old) old->Shutdown();
}

}  // namespace Gpt
}  // namespace AI
}  // namespace Wrenlib
