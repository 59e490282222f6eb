// The interpreter of installer command files, apart from what the commands
// do to the system: it reads the text, applies the rules of every command
// word and hands each effect (a deletion, a registry value, a download, a
// started program, a page to open, a box to show) to a CommandSink.
// Packages::ProgressCommand runs it with the sink that acts on the system;
// tests and the fuzz target run it with one that records.
//
// The format: carriage returns are removed and tabs become blanks; lines
// are split at line feeds and trimmed; "#" anywhere cuts the line; the
// command word (up to the first blank) is lower-cased, the rest is its
// argument, trimmed, in its own case. Unknown words are ignored. Texts of
// "string" commands fill "$(" n ")" placeholders of later messages.
//
// What the interpreter refuses before the sink sees it: a path argument
// that is empty after every ".." was removed ("delete_folder" would name the
// deletion folder itself), a "download_file" or "open_webpage" URL that is
// not http or https, a downloaded file name that is empty, "." or ".." or
// holds a character no Windows file name may hold, and an "execute_file"
// without a program. Whether a path stays inside its folder is the sink's
// check (it needs the file system).
//
// Cost: one pass over the text; each line costs its own length, plus the
// texts its placeholders put into a message, which are at most
// kMessageTextBudget bytes for the whole file (beyond it a placeholder
// stays as it stands). The text is read where it stands: a line is copied
// only when it holds a carriage return or a tab, and an argument where its
// command needs a text of its own (a message, a path, a URL, tokens).
//
// Threads: a call uses only its arguments; the sink runs on the caller's
// thread. Internal to Wrenlib.
#ifndef WRENLIB_NET_INTERNAL_INSTALLERCOMMANDS_H_
#define WRENLIB_NET_INTERNAL_INSTALLERCOMMANDS_H_

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace Wrenlib {
namespace Net {
namespace Installer {
namespace internal {

// The bytes that placeholders may put into the messages of one file.
constexpr std::size_t kMessageTextBudget = std::size_t{1} << 20;

// What the commands do, each path in Windows form as the command file and
// the caller's folders give it. A sink never throws on purpose; a standard
// exception it lets through is caught by the interpreter and the next line
// runs.
class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // "delete_folder": the folder tree `path`, which should lie inside
  // `folder`.
  virtual void DeleteFolder(const std::string& folder, const std::string& path) = 0;
  // "delete_file" without "*": the one file `path` inside `folder`.
  virtual void DeleteFile(const std::string& folder, const std::string& path) = 0;
  // "delete_file" with "*": the files matching `pattern` inside `folder`.
  virtual void DeleteFiles(const std::string& folder, const std::string& pattern) = 0;
  // "write_registry": value `name` of the key `key` below the host's
  // registry root, set to `value`.
  virtual void WriteRegistry(const std::string& key, const std::string& name,
                             const std::string& value) = 0;
  // Whether the host gave a download-to-file callback.
  virtual bool CanDownload() = 0;
  // "download_file": `url` into the file `path`; the outcome is not used.
  virtual void Download(const std::string& url, const std::string& path) = 0;
  // "execute_file": the program `program`, which should lie inside
  // `folder`, with the Windows command-line text `arguments`; returns when
  // the program has ended.
  virtual void Execute(const std::string& folder, const std::string& program,
                       const std::string& arguments) = 0;
  // "open_webpage": `url` in the default browser.
  virtual void OpenWebpage(const std::string& url) = 0;
  // "message" and "bubble_message": a box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // "ask_for_yes": a question with Yes and No; true for Yes.
  virtual bool Ask(const std::string& text) = 0;
};

// A sink that does nothing but record each effect as one line, "<command>
// <arguments joined by blanks>" ("delete_folder C:\\del\\x", "ask Continue?"),
// and answers questions from a script (then No). For tests and fuzzing.
class RecordingSink : public CommandSink {
 public:
  void DeleteFolder(const std::string& folder, const std::string& path) override;
  void DeleteFile(const std::string& folder, const std::string& path) override;
  void DeleteFiles(const std::string& folder, const std::string& pattern) override;
  void WriteRegistry(const std::string& key, const std::string& name,
                     const std::string& value) override;
  bool CanDownload() override { return canDownload; }
  void Download(const std::string& url, const std::string& path) override;
  void Execute(const std::string& folder, const std::string& program,
               const std::string& arguments) override;
  void OpenWebpage(const std::string& url) override;
  void ShowMessage(const std::string& text) override;
  bool Ask(const std::string& text) override;

  bool canDownload = true;
  // The answers of the questions in order; a question beyond them is No.
  std::vector<bool> answers;
  std::vector<std::string> calls;

 private:
  std::size_t asked_ = 0;
};

// The caller's side of one run.
struct RunContext {
  std::string downloadFolder;  // also the folder of started programs
  std::string deletionFolder;
  std::string language;  // the host's language code, any case
  // The lower-cased names of downloaded files are added here.
  std::set<std::string>* downloaded = nullptr;
};

// Runs the command file `text`. False when a "result_no terminate" stopped
// it after a question answered No; true otherwise.
bool RunCommands(const std::string& text, const RunContext& context, CommandSink& sink);

// The pieces of "write_registry"'s argument: blanks separate; a double
// quote starts a token that runs to the next quote, blanks included (the
// quotes dropped), and drops an unquoted token pending before it; a token
// still open at the end counts.
std::vector<std::string> RegistryTokens(const std::string& argument);

// `name` could name a file on Windows: not empty, not "." or "..", and free
// of control characters and of < > : " / \ | ? *.
bool IsPlainFileName(const std::string& name);

// Splits an "execute_file" argument by the Windows rule of a command line's
// first word: it ends at the first blank outside double quotes, and its
// quotes only switch quoting. Gives the program (quotes dropped) and the
// text after that blank, unchanged.
void SplitProgram(const std::string& argument, std::string* program, std::string* arguments);

}  // namespace internal
}  // namespace Installer
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_INSTALLERCOMMANDS_H_
