// Every form of TypesDll::File::save_to_file (a narrow or a wide path; bytes,
// a narrow or a wide text) and the tools library's Stream::toFile, which
// saves through them, each saving the text "SAVED" with overwrite on, for
// tests that must hold for all of them.
#ifndef TESTS_SUPPORT_SAVEFORMS_H_
#define TESTS_SUPPORT_SAVEFORMS_H_

#include <functional>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Wrenlib/Stream/Stream.h"

namespace tessaron_test {

struct SaveForm {
  const char* form;
  // Saves to the file that the narrow and the wide path both name.
  std::function<bool(const std::string& path, const std::wstring& wide_path)> save;
  // What the file then holds.
  std::string bytes;
};

inline const std::vector<SaveForm>& SaveForms() {
  using TypesDll::File;
  static const std::string narrow = "SAVED";
  static const std::wstring wide = L"SAVED";
  static const std::string units("S\0A\0V\0E\0D\0", 10);
  static const std::vector<SaveForm> forms = {
      {"narrow path, bytes",
       [](const std::string& path, const std::wstring&) {
         return File::save_to_file(path, narrow.data(), narrow.size(), true);
       },
       narrow},
      {"wide path, bytes",
       [](const std::string&, const std::wstring& path) {
         return File::save_to_file(path, narrow.data(), narrow.size(), true);
       },
       narrow},
      {"narrow path, narrow text",
       [](const std::string& path, const std::wstring&) {
         return File::save_to_file(path, narrow, true);
       },
       narrow},
      {"narrow path, wide text",
       [](const std::string& path, const std::wstring&) {
         return File::save_to_file(path, wide, true);
       },
       units},
      {"wide path, narrow text",
       [](const std::string&, const std::wstring& path) {
         return File::save_to_file(path, narrow, true);
       },
       narrow},
      {"wide path, wide text",
       [](const std::string&, const std::wstring& path) {
         return File::save_to_file(path, wide, true);
       },
       units},
      {"stream, narrow path",
       [](const std::string& path, const std::wstring&) {
         return Wrenlib::TML::Stream(narrow).toFile(path);
       },
       narrow},
      {"stream, wide path",
       [](const std::string&, const std::wstring& path) {
         return Wrenlib::TML::Stream(narrow).toFile(path);
       },
       narrow},
  };
  return forms;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SAVEFORMS_H_
