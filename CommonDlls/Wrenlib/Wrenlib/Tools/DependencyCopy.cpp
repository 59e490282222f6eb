#include "Wrenlib/Tools/DependencyCopy.h"

#include <set>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Tools/internal/DependencyCopy.h"
#include "Wrenlib/Tools/internal/FileTree.h"

namespace Wrenlib {
namespace Check {
namespace {

using TypesDll::File;
using TypesDll::Convert::UTF16ToUTF8;

void AppendError(std::string& report, const std::string& message) {
  report += "\n" + getErrorSignature() + " " + message;
}

// The deployment folder named by a deploy file: its text without the line
// ends and blanks an editor leaves at the end, followed by a backslash so
// that relative paths can be appended. An empty text stays empty.
std::wstring DeploymentFolder(const std::string& text) {
  std::wstring folder = TypesDll::Convert::UTF8ToUTF16(text);
  std::size_t end = folder.find_last_not_of(L"\r\n \t");
  folder.erase(end == std::wstring::npos ? 0 : end + 1);
  if (!folder.empty()) File::add_slash_to_path(folder);
  return folder;
}

// Libraries and documentation of the framework itself ship with it and are
// not deployed with the project.
bool IsFrameworkFile(const std::wstring& path) {
  std::wstring name = File::to_lower(File::get_file_name(path));
  std::wstring extension = File::to_lower(File::get_extension(path));
  return name.compare(0, 7, L"system.") == 0 && (extension == L"dll" || extension == L"xml");
}

bool HasFileVersion(const std::wstring& path) {
  std::wstring extension = File::to_lower(File::get_extension(path));
  return extension == L"dll" || extension == L"exe";
}

void HandleBuiltFile(const std::wstring& built, const std::wstring& buildFolder,
                     const std::wstring& deploymentFolder, bool copyFiles, std::string& report) {
  const std::wstring deployed = deploymentFolder + built.substr(buildFolder.size());
  if (File::is_exists(deployed) && HasFileVersion(built)) {
    const std::string deployedVersion = File::get_version(deployed);
    const std::string builtVersion = File::get_version(built);
    if (deployedVersion != builtVersion) {
      AppendError(report, "Version missmatch in file " + UTF16ToUTF8(built) + " " +
                              deployedVersion + " -> " + builtVersion);
    }
  }
  if (!copyFiles || !isNotPdbFile(built) || IsFrameworkFile(built)) return;
  File::create_directories(File::get_file_path(deployed));
  if (platform::CopyFileNative(platform::ToNativePath(built), platform::ToNativePath(deployed),
                               false)) {
    report += "\n\t\tcopy " + UTF16ToUTF8(built) + " to " + UTF16ToUTF8(deployed) + "... ok";
  } else {
    AppendError(report,
                "Copy file failed: from " + UTF16ToUTF8(built) + "to " + UTF16ToUTF8(deployed));
  }
}

// One file of the source tree; sets `found` as soon as it is known to be a
// project with a readable deploy file.
void HandleProjectCandidate(const std::wstring& path, bool copyFiles, std::string& report,
                            bool& found) {
  if (File::to_lower(File::get_file_name(path)) != L"packages.config") return;
  const std::wstring projectFolder = File::get_file_path(path);
  const std::wstring deployFile = FindEntryNoCase(projectFolder, L".NetAssemblyDeployFile.txt");
  std::string text;
  if (deployFile.empty() || !File::load_file(deployFile, text)) return;
  const std::wstring deploymentFolder = DeploymentFolder(text);
  File::create_directories(deploymentFolder);
  found = true;

  std::wstring buildFolder = RealPathNoCase(projectFolder + L"bin\\Release");
  if (!File::is_exists(buildFolder)) {
    const std::wstring x64 = projectFolder + L"bin\\x64\\Release";
    buildFolder = RealPathNoCase(x64);
    if (!File::is_exists(buildFolder)) {
      AppendError(report, "Dll folder not found " + UTF16ToUTF8(x64));
      return;
    }
  }
  File::add_slash_to_path(buildFolder);
  ForEachFileBelow(buildFolder, [&](const std::wstring& built) {
    HandleBuiltFile(built, buildFolder, deploymentFolder, copyFiles, report);
  });
}

}  // namespace

const std::string& getErrorSignature() {
  static const std::string signature = "###error###";
  return signature;
}

bool isNotPdbFile(const std::wstring& path) {
  static const std::set<std::wstring> excluded = {L"pdb"};
  return excluded.count(TypesDll::String::to_lower(File::get_extension(path))) == 0;
}

bool copyDependentFiles(const cdf_params& params, std::string& report) {
  // Only the absence of any project gives false. Running out of memory ends
  // the walk where it stands, without an entry (there is no room to write
  // one): the result still tells whether a project was found before.
  bool found = false;
  TypesDll::internal::OrOnException([&] {
    ForEachFileBelow(params.sourceFolder, [&](const std::wstring& path) {
      HandleProjectCandidate(path, params.copyFiles, report, found);
    });
    if (found) return;
    AppendError(report, "packages.config not found in folder: " + UTF16ToUTF8(params.sourceFolder));
  });
  return found;
}

}  // namespace Check
}  // namespace Wrenlib
