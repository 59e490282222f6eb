// Where the Python interpreter of the AI features is, how large one pipe
// message buffer is, and whether the AI package counts as installed.
//
// The settings come from the file "TSPython\tsPyCfg.xml" in the common
// support folder: XML kept as raw UTF-16LE units without a byte-order mark,
// whatever its declaration names, with the elements PyGeneral (pyVersion,
// pyInstallerURL, pyEXE) and PipeServer (pipeBufferSize). The installation
// marker is the value "TSAIInstalled" under HKEY_LOCAL_MACHINE
// "SOFTWARE\Velorin\Tessaron.QZ2026" (64-bit view).
//
// Thread safety: one lock guards the creation of the instance and the whole
// of Init, which takes it before the folder table's. Installed, RunPython,
// WriteSampleConfig and the members take no lock: the host runs Init before
// it starts AI features on other threads.
#ifndef WRENLIB_TOOLS_PYTHONHANDLER_H_
#define WRENLIB_TOOLS_PYTHONHANDLER_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Python {

class WRENLIB_API Handler {
 public:
  // State bits of `flags`.
  static constexpr uint32_t kRegistryMarker = 0x2;      // "TSAIInstalled" counts
  static constexpr uint32_t kSettingsRead = 0x4;        // all four settings were read
  static constexpr uint32_t kInterpreterPresent = 0x8;  // pyEXE names an existing file
  static constexpr uint32_t kInitialised = 0x10;        // Init ran to its end
  static constexpr uint32_t kInitFailed = 0x20;         // settings missing or unreadable

  // The process's instance, created with the defaults on the first call.
  static Handler& GetInstance();

  // An instance with the defaults (the process uses GetInstance; tests make
  // their own).
  Handler();

  // Reads the settings file once: later calls repeat the first answer. True
  // when all four settings were read. A missing file gives false and sets
  // the failed bit. A text that is not XML (or nests too deep, or holds a
  // zero unit) throws boost::property_tree::xml_parser_error and leaves the
  // instance uninitialised, so a later call tries again; so does running
  // out of memory, which passes to the caller as std::bad_alloc. A call
  // that gets no answer for the common folder, the marker or the file (a
  // busy store, no descriptor free, an I/O error) gives false and leaves the
  // instance uninitialised too.
  bool Init();

  // The registry marker, the settings and the interpreter are all there.
  bool Installed() const;

  // Starts the interpreter pyEXE, quoted, followed by a blank and
  // `argument` (a Windows command-line tail, passed as it stands); does not
  // wait. False when it could not be started, or when pyEXE holds a double
  // quote, which the program's place on a command line cannot carry.
  bool RunPython(const std::wstring& argument) const;

  // Writes the current settings, and "PyGeneral.tsPyPkgVersion" = "x.x"
  // first, to configPath (XML indented by 3 blanks, declaring "utf-8",
  // stored as UTF-16LE). Writes nothing while configPath is empty (Init has
  // not found the file); reports nothing and throws nothing (a sample that
  // cannot be made for want of memory is not written).
  void WriteSampleConfig() const;

  // Reads the four settings from configPath in the order pyVersion,
  // pyInstallerURL, pyEXE, pipeBufferSize; those read before a missing or
  // bad one keep their new values. False when the file cannot be loaded or
  // a setting is missing or bad; throws as Init does for a text that is not
  // XML and for running out of memory.
  bool ReadConfig();

  std::wstring pyVersion;
  std::wstring pyInstallerURL;
  std::wstring pyEXE;
  int32_t pipeBufferSize;
  uint32_t flags = 0;
  std::wstring configPath;
};

}  // namespace Python
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_PYTHONHANDLER_H_
