/*
 * Runs the setup jobs that record their outcome in the current user's registry: the log-file
 * setting, the install-folder check and the version stamping of source files. RunCheckInstallDir
 * and RunAssemblyVersion each create a SetupResult and a SetupResultWriter. They then enumerate
 * files and pass each one to a per-file function that records failures in that shared state. When
 * the writer is destroyed, at a return or while an exception leaves, it stores the pass flag and
 * message under the Setup key for the job's year. LogSetupError writes to the log file whose path
 * RunLogFile stored.
 */
#include "Vorezuz/SetupJobs.h"

#include <cstdint>
#include <cstdio>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/StandardErrors.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ProductIdentity.h"
#include "Vorezuz/NetworkJobs.h"
#include "Wrenlib/Tools/VersionStamp.h"

namespace vorezuz {
namespace {

using TypesDll::File;
using TypesDll::internal::OrOnException;

// rfind from position 0 can only match at the start, so this is a prefix test.
bool BeginsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

std::string LowerFileName(const std::string& path) {
  return File::to_lower(File::get_file_name(path));
}

// The file's bytes as UTF-16LE units; an odd last byte is left out.
std::wstring Utf16Units(const std::string& bytes) {
  // Each unit takes two bytes, low byte first: bytes 0x41 0x00 give L'A', and a five-byte file
  // gives two units.
  std::wstring text(bytes.size() / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the low 16 bits of each unit are written, low byte first, so 0x20AC becomes 0xAC 0x20.
    const auto unit = static_cast<std::uint32_t>(text[i]);
    bytes[2 * i] = static_cast<char>(unit & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

// The year and build of a stamp, --build converted first. Throws the
// conversion's error for a value that is no number.
struct StampNumbers {
  int build;
  int year;
};
StampNumbers ReadStampNumbers(const Parameters& params) {
  // The build is converted before the year, so with both invalid the build's error is the one
  // thrown.
  const int build = TypesDll::Convert::Stoi(params.build);
  const int year = TypesDll::Convert::Stoi(params.year);
  return {build, year};
}

}  // namespace

std::string SetupKey(const std::string& year) {
  // For year "2026" the key ends in "Setup\2026"; an empty year gives a key ending in "Setup\".
  return TypesDll::Registry::GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true) + "Setup\\" + year;
}

std::string SetupLogKey() { return SetupKey(TypesDll::internal::kProductYearText); }

SetupResultWriter::~SetupResultWriter() {
  // Runs while an exception may be leaving the job, and inside whatever
  // operation runs the job: nothing may escape, running out of memory
  // included, whatever guards are active.
  TypesDll::internal::NothingLeaves([this] {
    // The key is built from year_ at the writer's end, so it uses the year the job was given.
    const std::string key = SetupKey(year_);
    TypesDll::Registry::WriteValue(platform::HKEY_CURRENT_USER, key, kSetupResultValue,
                                   result_.Passed(), TypesDll::Registry::getRegSamModifier());
    TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, key, kSetupResultErrorValue,
                                    result_.message, 0, 0);
  });
}

void LogSetupError(const std::string& message) {
  const std::string path = TypesDll::Registry::ReadString(
      platform::HKEY_CURRENT_USER, SetupLogKey(), kSetupLogFileValue, "", 0, false);
  // Without a stored log path the message is dropped.
  if (path.empty()) return;
  TypesDll::Log::VELError(path.c_str(), message.c_str(), 0, false, false, false);
}

int RunLogFile(const std::string& path) {
  if (path.empty()) {
    std::printf("\nLog file is missing!");
    return 1;
  }
  // The path is stored in converted form, so later LogSetupError calls read the working form.
  TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, SetupLogKey(), kSetupLogFileValue,
                                  CommandLinePath(path), 0, 0);
  return 0;
}

bool CheckInstallDirFile(const std::string& path, const Parameters& params, SetupResult& state) {
  const std::string name = LowerFileName(path);
  // Only files whose lower-cased name starts with this prefix are checked; all others pass
  // untouched.
  if (!BeginsWith(name, "tessaronqz")) return true;
  // The year may appear anywhere in the name, but the ending must match as a whole. With year
  // "2026" and edition "Pro", "tessaronqz2025_pro.bin" fails with another_year_msg and
  // "tessaronqz2026.bin" fails with another_se_msg.
  if (name.find(params.year) == std::string::npos) {
    state.Fail("another_year_msg");
    return false;
  }
  std::string ending = params.year;
  // The edition is lower-cased because the name is; the year is used as given.
  if (!params.se.empty()) ending += "_" + File::to_lower(params.se);
  ending += ".bin";
  if (name.find(ending) == std::string::npos) {
    state.Fail("another_se_msg");
    return false;
  }
  return true;
}

int RunCheckInstallDir(const std::string& folder, const Parameters& params) {
  SetupResult state;
  // Declared after state, the writer is destroyed before it. It therefore runs at every return
  // below and records the state as it then stands.
  SetupResultWriter writer(params.year, state);
  std::string path = CommandLinePath(folder);
  // A missing folder counts as passed and gives 0.
  if (!File::is_exists(path)) return 0;
  File::add_slash_to_path(path);
  File::enumerate_files(
      path + "*.bin",
      [&](const std::string& file) { return CheckInstallDirFile(file, params, state); }, false,
      File::files);
  return state.Passed() ? 0 : 1;
}

bool UpdateAssemblyInfoFile(const std::string& path, const Parameters& params, SetupResult& state) {
  // Only files whose lower-cased name starts with "assemblyinfo" are stamped; every other .cs file
  // is left alone and counts as passed.
  if (!BeginsWith(LowerFileName(path), "assemblyinfo")) return true;
  std::string text;
  if (!File::load_file(path, text)) {
    state.Fail("cannot open file: " + path);
    return false;
  }
  // The numbers are converted per file, after the file is loaded. A --year or --build that is no
  // number throws out of the enumeration.
  const StampNumbers numbers = ReadStampNumbers(params);
  std::string message;
  if (!Wrenlib::Check::modifyAssembyVersions(text, params.se, numbers.year, numbers.build,
                                             message)) {
    state.Fail(message);
    return false;
  }
  if (!File::save_to_file(path, text, true)) {
    state.Fail("cannot save file: " + path);
    return false;
  }
  return true;
}

bool UpdateRcFile(const std::string& path, const Parameters& params, SetupResult& state) {
  // The file is read, and written back, as UTF-16 units; units that do not
  // fit in the memory left fail as the read or the write of the file.
  std::string bytes;
  std::wstring text;
  // OrOnException turns a failed conversion into false, so running out of memory is reported as a
  // failed open.
  const bool loaded = File::load_file(path, bytes) && OrOnException(false, [&] {
                        text = Utf16Units(bytes);
                        return true;
                      });
  if (!loaded) {
    state.Fail("cannot open file: " + path);
    return false;
  }
  // Files without a version block are not written and count as passed.
  if (text.find(L"VS_VERSION_INFO") == std::wstring::npos) return true;
  const std::wstring edition = TypesDll::Convert::UTF8ToUTF16(params.se);
  const StampNumbers numbers = ReadStampNumbers(params);
  std::string message;
  if (!Wrenlib::Check::modifyRcVersions(text, edition, numbers.year, numbers.build, message)) {
    state.Fail(message);
    return false;
  }
  std::string stamped;
  const bool made = OrOnException(false, [&] {
    stamped = Utf16Bytes(text);
    // A file of an odd length keeps its last byte, which is no whole unit.
    if (bytes.size() % 2 != 0) stamped += bytes.back();
    return true;
  });
  // The byte-count overload writes the whole UTF-16 buffer, including its zero bytes.
  if (!made || !File::save_to_file(path, stamped.data(), stamped.size(), true)) {
    state.Fail("cannot save file: " + path);
    return false;
  }
  return true;
}

int RunAssemblyVersion(const std::string& root, const Parameters& params) {
  SetupResult state;
  SetupResultWriter writer(params.year, state);
  // Both checks come before any file is touched, and the writer still records the failure.
  if (params.year.empty()) {
    state.Fail("missing year");
    return 1;
  }
  if (params.build.empty()) {
    state.Fail("missing build");
    return 1;
  }
  std::string folder = CommandLinePath(root);
  File::add_slash_to_path(folder);
  // Subfolders are searched, .cs files first and then .rc files, and failures from both passes
  // collect in the same state.
  File::enumerate_files(
      folder + "*.cs",
      [&](const std::string& file) { return UpdateAssemblyInfoFile(file, params, state); }, true,
      File::files);
  File::enumerate_files(
      folder + "*.rc", [&](const std::string& file) { return UpdateRcFile(file, params, state); },
      true, File::files);
  return state.Passed() ? 0 : 1;
}

}  // namespace vorezuz
