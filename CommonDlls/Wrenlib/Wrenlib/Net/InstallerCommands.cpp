#include "Wrenlib/Net/internal/InstallerCommands.h"

#include <cstdint>
#include <exception>
#include <map>
#include <string_view>

#include "Types/Base/File.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/StringHelpers.h"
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

// A literal backslash and n become a line feed.
std::string LineFeeds(std::string text) {
  TypesDll::String::Replace(text, "\\n", "\n");
  return text;
}

std::string RemoveParentSteps(std::string path) {
  TypesDll::String::Replace(path, "..", "");
  return path;
}

std::string InFolder(std::string folder, const std::string& name) {
  TypesDll::File::add_slash_to_path(folder);
  return folder + name;
}

// "string [n] lang;text|lang;text...".
void DefineTexts(const std::string& argument, Texts& texts) {
  const std::string text = TypesDll::String::trim(LineFeeds(argument));
  const std::size_t close = text.find(']');
  if (text.empty() || text[0] != '[' || close == std::string::npos) return;
  const int number = TypesDll::Convert::StringToInt(text.substr(1, close - 1));
  std::set<std::string> pieces;
  std::size_t from = close + 1;
  for (;;) {
    const std::size_t bar = text.find('|', from);
    pieces.insert(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  for (const std::string& piece : pieces) {
    const std::size_t semicolon = piece.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string language =
        TypesDll::String::trim(TypesDll::String::to_lower(piece.substr(0, semicolon)));
    texts[number][language] = TypesDll::String::trim(piece.substr(semicolon + 1));
  }
}

// The message of "message", "bubble_message" and "ask_for_yes": line feeds,
// then every "$(n)" from the texts in the host's language, else in the
// first language of n; a number without texts stays as "$(n)". The texts
// put into the messages of one file are charged to `budget`: a text that no
// longer fits leaves its placeholder standing, so a short file cannot grow
// into huge messages (each placeholder would otherwise copy a whole text).
std::string PrepareMessage(const std::string& argument, const Texts& texts,
                           const std::string& language, std::size_t& budget) {
  return TypesDll::String::Replace(
      LineFeeds(argument), "$(", ")", [&](const std::string& inner) -> std::string {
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

// Runs one prepared line; false when it stops the file.
class Interpreter {
 public:
  Interpreter(const RunContext& context, CommandSink& sink)
      : context_(context), sink_(sink), language_(TypesDll::String::to_lower(context.language)) {}

  bool Run(const std::string& word, const std::string& argument) {
    if (word == "string") {
      DefineTexts(argument, texts_);
    } else if (word == "delete_folder") {
      const std::string relative = RemoveParentSteps(argument);
      if (!relative.empty()) {
        sink_.DeleteFolder(context_.deletionFolder, InFolder(context_.deletionFolder, relative));
      }
    } else if (word == "write_registry") {
      const std::vector<std::string> tokens = RegistryTokens(argument);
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
      Download(argument);
    } else if (word == "execute_file") {
      std::string program;
      std::string arguments;
      SplitProgram(RemoveParentSteps(argument), &program, &arguments);
      if (!program.empty()) {
        sink_.Execute(context_.downloadFolder, InFolder(context_.downloadFolder, program),
                      arguments);
      }
    } else if (word == "open_webpage") {
      if (URL::isValid(argument)) sink_.OpenWebpage(argument);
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
  std::string prepared;
  prepared.reserve(text.size());
  for (char c : text) {
    if (c == '\r') continue;
    prepared += c == '\t' ? ' ' : c;
  }
  Interpreter interpreter(context, sink);
  std::size_t from = 0;
  while (from <= prepared.size()) {
    std::size_t end = prepared.find('\n', from);
    if (end == std::string::npos) end = prepared.size();
    std::string line = TypesDll::String::trim(prepared.substr(from, end - from));
    from = end + 1;
    if (line.empty()) continue;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const std::size_t blank = line.find(' ');
    const std::string word = TypesDll::String::to_lower(line.substr(0, blank));
    const std::string argument =
        blank == std::string::npos ? std::string() : TypesDll::String::trim(line.substr(blank + 1));
    // A command's failure is its own: the next line runs.
    try {
      if (!interpreter.Run(word, argument)) return false;
    } catch (const std::exception&) {
    }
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
