/*
 * Each job first checks its folder with FolderExists and returns 1 before any tool runs. It then
 * turns the typed path into UTF-16 by way of CommandLinePath and calls one Wrenlib::Check tool.
 * Tool text is always passed as a "%s" argument, directly or through PrintChecksum, so a '%' in a
 * report prints literally. Once the folder check passes, the exit code is 0, whatever the tool
 * reports.
 */
#include "Vorezuz/CheckJobs.h"

#include <cstdio>
#include <set>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/StringList.h"
#include "Vorezuz/NetworkJobs.h"
#include "Wrenlib/Tools/Checksums.h"
#include "Wrenlib/Tools/DependencyCopy.h"
#include "Wrenlib/Tools/TextureChecks.h"

namespace vorezuz {
namespace {

// Printed in place of an empty report, so "nothing found" still gives the caller output it can
// match.
constexpr char kNoErrorFound[] = "###noerrorfound###";

// True when the folder typed as `value` exists; else prints `message` (a
// format with one "%s") with the value as typed.
bool FolderExists(const std::string& value, const char* message) {
  // The existence test uses the converted path, while the message shows `value` exactly as typed.
  if (TypesDll::File::is_exists(CommandLinePath(value))) return true;
  std::printf(message, value.c_str());
  return false;
}

bool FolderExists(const std::string& value) {
  return FolderExists(value, "\nThe folder is not valid: %s");
}

// Conversion runs in two steps: CommandLinePath first, then UTF-8 to UTF-16 for the wide tool
// interfaces.
std::wstring WideFolder(const std::string& value) {
  return TypesDll::Convert::UTF8ToUTF16(CommandLinePath(value));
}

// `ok` only picks the prefix; the exit code stays 0 either way.
void PrintChecksum(bool ok, const std::string& text) {
  std::printf(ok ? "ok: %s" : "error: %s", text.c_str());
}

}  // namespace

int RunTextureCheck(TextureCheck check, const Parameters& params) {
  if (!FolderExists(params.folder)) return 1;
  // Both folders are checked before anything is converted, so a bad bfolder alone still returns 1
  // and no check runs.
  if (!FolderExists(params.bfolder, "\nThe bfolder is not valid: %s")) return 1;
  const std::wstring folder = WideFolder(params.folder);
  const std::wstring bumpFolder = WideFolder(params.bfolder);
  std::set<std::wstring> missing;
  if (check == TextureCheck::kMaterials) {
    Wrenlib::Check::checkMaterialTextures(folder, bumpFolder, missing);
  } else {
    Wrenlib::Check::checkAndCorrectTemplateTextures(folder, bumpFolder, missing);
  }
  // Missing textures are reported, not failed: this path and the one below both exit 0.
  if (missing.empty()) return 0;
  // Narrow output throughout: glibc refuses wide output on a stream that
  // narrow output has already set to byte orientation.
  std::printf(check == TextureCheck::kMaterials
                  ? "Missing textures from materials\n"
                  : "Missing textures from template installation set\n");
  // std::set yields the names in sorted order of their UTF-16 units, with duplicates already
  // merged.
  for (const std::wstring& name : missing) {
    std::printf("    %s\n", TypesDll::Convert::UTF16ToUTF8(name).c_str());
  }
  return 0;
}

int RunTemplateChecksum(const Parameters& params) {
  if (!FolderExists(params.folder)) return 1;
  std::string result;
  const bool ok = Wrenlib::Check::createTemplatesChecksum(WideFolder(params.folder), result);
  PrintChecksum(ok, result);
  return 0;
}

int RunDuplicatedSets(const Parameters& params) {
  if (!FolderExists(params.folder)) return 1;
  std::string report;
  if (!Wrenlib::Check::checkDuplicatedDefaultSets(WideFolder(params.folder), report)) {
    // A failed check prints this text with no newline and still returns 0.
    std::printf("check error");
  } else {
    std::printf("%s", report.empty() ? kNoErrorFound : report.c_str());
  }
  return 0;
}

int RunDependencyReport(const Parameters& params) {
  if (!FolderExists(params.source_folder, "\nThe source_folder is not valid: %s")) return 1;
  Wrenlib::Check::cdf_params cdf;
  cdf.sourceFolder = WideFolder(params.source_folder);
  // With copying off, the tool only compares and reports.
  cdf.copyFiles = false;
  std::string report;
  if (!Wrenlib::Check::copyDependentFiles(cdf, report)) {
    // On failure any partial report is replaced by the signature text.
    report = Wrenlib::Check::getErrorSignature();
  } else if (report.empty()) {
    report = kNoErrorFound;
  }
  if (params.outfile.empty()) {
    std::printf("%s", report.c_str());
    return 0;
  }
  // A failed save is only reported in the message; the exit code stays 0.
  const bool saved = TypesDll::File::save_to_file(CommandLinePath(params.outfile), report, true);
  std::printf(saved ? "result saved to %s" : "failed to save to %s", params.outfile.c_str());
  return 0;
}

int RunChecksum(const std::string& extensions, const Parameters& params) {
  if (!FolderExists(params.folder)) return 1;
  std::set<std::wstring> selected;
  // Entries split on ';' go into a set, so a repeated extension counts once.
  TypesDll::String::List(L';').ParseStringlist(selected,
                                               TypesDll::Convert::ASCIIToUTF16(extensions));
  std::string result;
  const bool ok = Wrenlib::Check::createChecksum(WideFolder(params.folder), selected, result);
  PrintChecksum(ok, result);
  return 0;
}

}  // namespace vorezuz
