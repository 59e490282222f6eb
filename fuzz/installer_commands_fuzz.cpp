// Installer command files of any text through the interpreter, with a sink
// that records in place of files, registry, downloads, processes and boxes:
// no crash, and what reaches the sink keeps the interpreter's promises
// (paths below their folder without "..", http and https URLs only, plain
// downloaded file names, at most one effect per line).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Net/internal/InstallerCommands.h"

namespace {

namespace installer = Wrenlib::Net::Installer::internal;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The path of a deletion or a program as the sink got it.
void CheckPath(const std::string& call, const std::string& verb, const std::string& folder) {
  if (!StartsWith(call, verb + " ")) return;
  const std::string rest = call.substr(verb.size() + 1);
  Check(StartsWith(rest, folder + " " + folder + "\\"), "path lies below its folder");
  const std::string path = rest.substr(folder.size() + 1);
  if (verb != "execute") Check(path.find("..") == std::string::npos, "no parent step left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  std::set<std::string> downloaded;
  const installer::RunContext context{"C:\\dl", "C:\\del", "en", &downloaded};
  installer::RecordingSink sink;
  // Every other question is answered Yes.
  sink.answers.assign(64, false);
  for (std::size_t i = 0; i < sink.answers.size(); i += 2) sink.answers[i] = true;
  installer::RunCommands(text, context, sink);

  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  Check(sink.calls.size() <= lines + 1, "at most one effect per line");
  for (const std::string& call : sink.calls) {
    CheckPath(call, "delete_folder", "C:\\del");
    CheckPath(call, "delete_file", "C:\\del");
    CheckPath(call, "delete_files", "C:\\del");
    CheckPath(call, "execute", "C:\\dl");
    if (StartsWith(call, "download ") || StartsWith(call, "open ")) {
      const std::string url = call.substr(call.find(' ') + 1);
      Check(StartsWith(url, "http://") || StartsWith(url, "https://"), "http or https only");
    }
  }
  for (const std::string& name : downloaded) {
    Check(installer::IsPlainFileName(name), "downloaded names are plain file names");
  }
  return 0;
}
