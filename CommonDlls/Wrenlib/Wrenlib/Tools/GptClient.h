// The client of the AI assistant's pipe server: a Python script, started
// through the Python runtime handler, that serves one named pipe in message
// mode. Each request is one UTF-8 message (a command word, a blank and the
// argument) and is answered by exactly one UTF-8 message.
//
// Threads: InitClient connects on a thread of its own and every command
// runs on a thread of its own; callbacks run on those threads, never on the
// caller's, after the exchange lock has been released (so a callback may
// send the next command). An exception a callback throws ends its thread's
// work and is logged as a fixed line. The object owns its threads: its
// destruction stops the connection retries, shuts the pipe down so a
// blocked exchange ends, and waits for every thread (and so for callbacks
// still running).
//
// The pipe name, demo flag and user texts are set from one thread before
// commands are sent; the pipe connection is read and replaced atomically.
#ifndef WRENLIB_TOOLS_GPTCLIENT_H_
#define WRENLIB_TOOLS_GPTCLIENT_H_

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Wrenlib/WrenlibExport.h"

namespace platform {
class PipeConnection;
}

namespace Wrenlib {
namespace AI {
namespace Gpt {

class WRENLIB_API GPT {
 public:
  using ConnectCallback = std::function<void(bool)>;
  using ReplyCallback = std::function<void(bool, const std::wstring&)>;

  GPT();
  ~GPT();
  GPT(const GPT&) = delete;
  GPT& operator=(const GPT&) = delete;

  // Starts the pipe-server script `scriptPath` (a Windows-form path) with
  // the interpreter of the Python handler under a new pipe name:
  //   "<script>" PipeServer \\.\pipe\Tessaron_Pipe_AI_GPT_<id> <size> "<argument>"
  // (script and argument quoted by the Windows rules). False, logged, while
  // a connection is held or when the server cannot be started; false also
  // when memory runs out (the new pipe name may then be stored already).
  bool InitServer(const std::wstring& scriptPath, const std::wstring& argument);

  // Connects to the pipe of the last InitServer on a new thread, then calls
  // `callback` (unless empty) there with the result. While the pipe does not
  // exist yet it tries again every second, without limit; while it is busy
  // it waits up to 10 seconds for it. False at once without a pipe name,
  // and when memory runs out on the way. Throws std::system_error when the
  // thread cannot be started, running out of memory before it runs
  // included (code resource_unavailable_try_again); the callback is then
  // not called.
  void InitClient(ConnectCallback callback);

  // One exchange each on a new thread, then `callback` (unless empty) with
  // the result and the reply (empty on failure, running out of memory
  // included). The requests are "$setGPTLang <language>", "$initGPT
  // <argument>" and "$askGPT <prompt>". Throws std::system_error when the
  // thread cannot be started, as InitClient does.
  void SetLanguage(const std::wstring& language, ReplyCallback callback);
  void InitGPT(const std::wstring& argument, ReplyCallback callback);
  void Complete(const std::wstring& prompt, ReplyCallback callback);

  // A connection is held.
  bool IsPipeClientInitialized() const;

  void SetDemo(bool demo) { demo_ = demo; }
  void SetUser(const std::string& first, const std::string& second) {
    user_first_ = first;
    user_second_ = second;
  }
  // "****" for every key.
  static std::wstring CensorAPIKey(const std::wstring& key);
  // True for every key.
  static bool APIKeySeemsValid(const std::wstring& key);

  // The pipe name of the last InitServer (empty before).
  const std::wstring& pipeName() const { return pipe_name_; }

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  bool initInternal(const std::wstring& pipeName);
  void SendCmdToServer(const wchar_t* command, const std::wstring& argument,
                       ReplyCallback callback);
  // Sends `command`, a blank and `argument` and calls `callback` with the
  // result, on the command's thread.
  void sendInternal(const wchar_t* command, const std::wstring& argument,
                    const ReplyCallback& callback);
  bool transactInternal(const std::wstring& request, std::wstring* reply);

  // Runs `work` on a new thread that this object joins.
  void StartThread(std::function<void()> work);
  void JoinFinishedLocked();
  // Sleeps `ms` unless the object stops first; false when it stops.
  bool SleepUnlessStopped(int ms);
  std::shared_ptr<platform::PipeConnection> Connection() const;
  // Stores `connection`, shutting the one it replaces down first.
  void ReplaceConnection(std::shared_ptr<platform::PipeConnection> connection);

  std::shared_ptr<platform::PipeConnection> connection_;  // atomic access only
  std::wstring pipe_name_;
  std::mutex exchange_;
  bool demo_ = false;
  std::string user_first_;
  std::string user_second_;

  std::atomic<bool> stopping_{false};
  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  std::mutex workers_mutex_;
  std::list<Worker> workers_;
};

// The process's client; its pipe is shut down and its threads joined when
// the library unloads.
WRENLIB_API extern GPT gpt;

}  // namespace Gpt
}  // namespace AI
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_GPTCLIENT_H_
