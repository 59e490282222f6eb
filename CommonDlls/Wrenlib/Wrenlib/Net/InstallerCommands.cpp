#include "Wrenlib/Net/internal/InstallerCommands.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "Types/Base/NumberText.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Wrenlib/Net/Url.h"

namespace Wrenlib {
namespace Net {
namespace Installer {
namespace internal {
namespace {

// Texts of "string" commands: number, then lower-case language code, then
// text. std::string orders its keys by unsigned bytes, so the first
// language of a number is the first in byte order.
using Texts = std::map<int, std::map<std::string, std::string>>;

// Replaces, left to right, every `find` in `text` by `replacement`, which is
// not longer, in place: the same text as TypesDll::String::Replace gives,
// without a second copy.
void ReplaceInPlace(std::string& text, std::string_view find, std::string_view replacement) {
  using Traits = std::string::traits_type;
  std::size_t pos = text.find(find.data(), 0, find.size());
  std::size_t write = pos;
  while (pos != std::string::npos) {
    Traits::copy(&text[write], replacement.data(), replacement.size());
    write += replacement.size();
    const std::size_t from = pos + find.size();
    pos = text.find(find.data(), from, find.size());
    const std::size_t end = pos == std::string::npos ? text.size() : pos;
    Traits::move(&text[write], text.data() + from, end - from);
    write += end - from;
  }
  if (write != std::string::npos) text.resize(write);
}

// A literal backslash and n become a line feed.
std::string LineFeeds(std::string_view argument) {
  std::string text(argument);
  ReplaceInPlace(text, "\\n", "\n");
  return text;
}

std::string RemoveParentSteps(std::string_view argument) {
  std::string path(argument);
  ReplaceInPlace(path, "..", "");
  return path;
}

// Through the backslash rule that lets running out of memory through: a
// name glued to its folder would name an entry beside the folder.
std::string InFolder(std::string folder, const std::string& name) {
  TypesDll::path_rules::AddSlash(folder);
  return folder + name;
}

// `text` without the blanks at its ends, as TypesDll::String::trim.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string_view();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "string [n] lang;text|lang;text...".
void DefineTexts(std::string_view argument, Texts& texts) {
  const std::string joined = LineFeeds(argument);
  const std::string_view text = Trim(joined);
  const std::size_t close = text.find(']');
  if (text.empty() || text[0] != '[' || close == std::string_view::npos) return;
  const int number = TypesDll::Convert::StringToInt(std::string(text.substr(1, close - 1)));
  // Views order as the strings would: byte by byte, unsigned.
  std::set<std::string_view> pieces;
  std::size_t from = close + 1;
  for (;;) {
    const std::size_t bar = text.find('|', from);
    pieces.insert(text.substr(from, bar == std::string_view::npos ? bar : bar - from));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  for (const std::string_view piece : pieces) {
    const std::size_t semicolon = piece.find(';');
    if (semicolon == std::string_view::npos) continue;
    const std::string language(
        Trim(TypesDll::String::to_lower(std::string(piece.substr(0, semicolon)))));
    texts[number][language] = std::string(Trim(piece.substr(semicolon + 1)));
  }
}

// The message of "message", "bubble_message" and "ask_for_yes": line feeds,
// then every "$(n)" from the texts in the host's language, else in the
// first language of n; a number without texts stays as "$(n)". The texts
// put into the messages of one file are charged to `budget`: a text that no
// longer fits leaves its placeholder standing, so a short file cannot grow
// into huge messages (each placeholder would otherwise copy a whole text).
std::string PrepareMessage(std::string_view argument, const Texts& texts,
                           const std::string& language, std::size_t& budget) {
  std::string message = LineFeeds(argument);
  if (message.find("$(") == std::string::npos) return message;
  return TypesDll::String::Replace(
      message, "$(", ")", [&](const std::string& inner) -> std::string {
        const int number = TypesDll::Convert::StringToInt(inner);
        const auto entry = texts.find(number);
        if (entry != texts.end()) {
          const auto own = entry->second.find(language);
          const std::string& text =
              own != entry->second.end() ? own->second : entry->second.begin()->second;
          if (text.size() <= budget) {
            budget -= text.size();
            return text;
          }
        }
        return "$(" + std::to_string(number) + ")";
      });
}

// The longest command word; a longer word is none.
constexpr std::size_t kLongestWord = sizeof "bubble_message" - 1;

// Runs one prepared line; false when it stops the file.
class Interpreter {
 public:
  Interpreter(const RunContext& context, CommandSink& sink)
      : context_(context), sink_(sink), language_(TypesDll::String::to_lower(context.language)) {}

  bool Run(const std::string& word, std::string_view argument) {
    if (word == "string") {
      DefineTexts(argument, texts_);
    } else if (word == "delete_folder") {
      const std::string relative = RemoveParentSteps(argument);
      if (!relative.empty()) {
        sink_.DeleteFolder(context_.deletionFolder, InFolder(context_.deletionFolder, relative));
      }
    } else if (word == "write_registry") {
      const std::vector<std::string> tokens = RegistryTokens(std::string(argument));
      if (tokens.size() >= 3) sink_.WriteRegistry(tokens[0], tokens[1], tokens[2]);
    } else if (word == "delete_file") {
      const std::string relative = RemoveParentSteps(argument);
      const std::string path = InFolder(context_.deletionFolder, relative);
      if (relative.find('*') != std::string::npos) {
        sink_.DeleteFiles(context_.deletionFolder, path);
      } else {
        sink_.DeleteFile(context_.deletionFolder, path);
      }
    } else if (word == "download_file") {
      Download(std::string(argument));
    } else if (word == "execute_file") {
      std::string program;
      std::string arguments;
      SplitProgram(RemoveParentSteps(argument), &program, &arguments);
      if (!program.empty()) {
        sink_.Execute(context_.downloadFolder, InFolder(context_.downloadFolder, program),
                      arguments);
      }
    } else if (word == "open_webpage") {
      const std::string url(argument);
      if (URL::isValid(url)) sink_.OpenWebpage(url);
    } else if (word == "message" || word == "bubble_message") {
      sink_.ShowMessage(PrepareMessage(argument, texts_, language_, budget_));
    } else if (word == "ask_for_yes") {
      answered_ = true;
      // Until the box has answered, a failed question counts as No.
      yes_ = false;
      yes_ = sink_.Ask(PrepareMessage(argument, texts_, language_, budget_));
    } else if (word == "result_no") {
      if (answered_ && !yes_ && argument == "terminate") return false;
    }
    return true;
  }

 private:
  void Download(const std::string& url) {
    if (!sink_.CanDownload() || url.empty()) return;
    const std::size_t slash = url.rfind('/');
    if (slash == std::string::npos || !URL::isValid(url)) return;
    const std::string name = url.substr(slash + 1);
    if (!IsPlainFileName(name)) return;
    sink_.Download(url, InFolder(context_.downloadFolder, name));
    if (context_.downloaded != nullptr) {
      context_.downloaded->insert(TypesDll::String::to_lower(name));
    }
  }

  const RunContext& context_;
  CommandSink& sink_;
  const std::string language_;
  Texts texts_;
  std::size_t budget_ = kMessageTextBudget;
  bool answered_ = false;
  bool yes_ = false;
};

}  // namespace

bool RunCommands(const std::string& text, const RunContext& context, CommandSink& sink) {
  Interpreter interpreter(context, sink);
  // A line is read where it stands; only one that holds a carriage return
  // or a tab is copied, without the one and with a blank for the other.
  std::string cleaned;
  std::string word;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + from, end - from);
    from = end + 1;
    // A command's failure is its own, also one of copying its line: the
    // next line runs. Only the file's own stop ends the run.
    const bool stopped = TypesDll::internal::OrOnException(false, [&] {
      // find_first_of tries each character against the set: two plain
      // scans are far cheaper.
      if (line.find('\r') != std::string_view::npos || line.find('\t') != std::string_view::npos) {
        cleaned.assign(line);
        cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\r'), cleaned.end());
        std::replace(cleaned.begin(), cleaned.end(), '\t', ' ');
        line = cleaned;
      }
      line = Trim(line);
      if (line.empty()) return false;
      line = line.substr(0, line.find('#'));
      const std::size_t blank = line.find(' ');
      const std::string_view command = line.substr(0, blank);
      // Lower-casing keeps the length: a word longer than every command is
      // none of them.
      if (command.size() > kLongestWord) return false;
      word = TypesDll::String::to_lower(std::string(command));
      const std::string_view argument =
          blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank + 1));
      return !interpreter.Run(word, argument);
    });
    if (stopped) return false;
  }
  return true;
}

std::vector<std::string> RegistryTokens(const std::string& argument) {
  std::vector<std::string> tokens;
  std::string current;
  bool open = false;
  bool quoted = false;
  for (char c : argument) {
    if (quoted) {
      if (c == '"') {
        tokens.push_back(current);
        current.clear();
        open = quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      current.clear();
      open = quoted = true;
    } else if (c == ' ') {
      if (open) tokens.push_back(current);
      current.clear();
      open = false;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) tokens.push_back(current);
  return tokens;
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20) return false;
    if (std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

void SplitProgram(const std::string& argument, std::string* program, std::string* arguments) {
  program->clear();
  arguments->clear();
  bool quoted = false;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      *arguments = argument.substr(i + 1);
      return;
    } else {
      *program += c;
    }
  }
}

void RecordingSink::DeleteFolder(const std::string& folder, const std::string& path) {
  calls.push_back("delete_folder " + folder + " " + path);
}
void RecordingSink::DeleteFile(const std::string& folder, const std::string& path) {
  calls.push_back("delete_file " + folder + " " + path);
}
void RecordingSink::DeleteFiles(const std::string& folder, const std::string& pattern) {
  calls.push_back("delete_files " + folder + " " + pattern);
}
void RecordingSink::WriteRegistry(const std::string& key, const std::string& name,
                                  const std::string& value) {
  calls.push_back("write_registry " + key + " " + name + " " + value);
}
void RecordingSink::Download(const std::string& url, const std::string& path) {
  calls.push_back("download " + url + " " + path);
}
void RecordingSink::Execute(const std::string& folder, const std::string& program,
                            const std::string& arguments) {
  calls.push_back("execute " + folder + " " + program + " " + arguments);
}
void RecordingSink::OpenWebpage(const std::string& url) { calls.push_back("open " + url); }
void RecordingSink::ShowMessage(const std::string& text) { calls.push_back("message " + text); }
bool RecordingSink::Ask(const std::string& text) {
  calls.push_back("ask " + text);
  return asked_ < answers.size() && answers[asked_++];
}

}  // namespace internal
}  // namespace Installer
}  // namespace Net
}  // namespace Wrenlib
