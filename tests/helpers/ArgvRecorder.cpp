// A program that tests start to see what a started process receives. It
// writes its arguments (each followed by a zero byte) to "<R>.args" and one
// line "fd target" per open descriptor to "<R>.fds", where R is the value of
// TESSARON_ARGV_RECORD; each file appears whole (written, then renamed).
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("TESSARON_ARGV_RECORD");
  if (record == nullptr) return 2;

  // Descriptors first, before this program opens any of its own.
  std::string fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 3;
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == own) continue;
    char target[4096];
    const ssize_t size =
        readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target, sizeof target);
    fds += std::string(entry->d_name) + " " +
           (size > 0 ? std::string(target, static_cast<size_t>(size)) : std::string("?")) + "\n";
  }
  closedir(dir);

  std::string args;
  for (int i = 0; i < argc; ++i) {
    args += argv[i];
    args.push_back('\0');
  }
  const std::string base = record;
  if (!WriteWhole(base + ".fds", fds) || !WriteWhole(base + ".args", args)) return 4;
  return argc > 1 && std::string(argv[1]) == "--exit7" ? 7 : 0;
}
