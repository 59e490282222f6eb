// Installer packages and command files. The web service lists the installer
// packages available to the installation (Packages::Launch, through the web
// form "GetPackages"); a package's command file, a small script of file,
// registry, download, message and question commands, is run by
// Packages::ProgressCommand.
//
// Stream form (keys of Wrenlib::Net::Keywords): a package is the records
// "ID", "DS", "SF" and "V" in this order, each a text, an empty field left
// out; a package list is one "P" record per package, in order, holding the
// package as a nested stream, written even when the package is empty.
//
// Command files: see InstallerCommands.h for the format. What outside text
// may name is kept inside the caller's folders: a deleted path or a started
// program must resolve (symbolic links followed) strictly inside its folder,
// else its line does nothing; a program is started from an argument list,
// never through a shell; downloads and web pages take only http and https
// URLs, and a downloaded file name must be a plain Windows file name.
// Registry values are written only below the host's registry root (nothing
// while the host has set none). Names of files match without case, as on
// Windows. Message boxes go through the platform's message boxes, captioned
// with the host's dialog text 69; without a desktop nothing is shown and a
// question counts as answered No.
//
// Failure: ProgressCommand gives false for a file that cannot be read and
// for a stop by "result_no terminate"; a command that fails leaves only its
// effect missing and the next line runs. The readers never fail on any
// stream text.
//
// Threads: everything runs on the caller's thread; ProgressCommand blocks
// while a started program runs or a box waits for its answer.
#ifndef WRENLIB_NET_INSTALLER_H_
#define WRENLIB_NET_INSTALLER_H_

#include <set>
#include <string>
#include <vector>

#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {
namespace Installer {

// One installer package. The four texts are the host's to interpret.
class WRENLIB_API Package {
 public:
  // Reads a package record: the description and the file are emptied, the
  // identifier and the version kept until a record sets them; a later
  // record of a key wins and unknown keys are skipped. Always true.
  bool fromStream(const Wrenlib::TML::Stream& stream);
  // The package record; empty fields are left out.
  Wrenlib::TML::Stream toStream() const;

  std::string identifier;
  std::string version;
  std::string description;
  std::string file;
};

// The installer packages, in the service's order.
class WRENLIB_API Packages : public std::vector<Package> {
 public:
  // Replaces the list by the packages of the stream's "P" records, in
  // order; other records are skipped. Always true.
  bool fromStream(const Wrenlib::TML::Stream& stream);
  // The package list: one "P" record per package.
  Wrenlib::TML::Stream toStream() const;

  // Asks the service for the packages through the web form "GetPackages"
  // (function code 18, download only) with `parameters` as the request (and,
  // for the external browser, the same followed by "ex=true"). On true the
  // list holds the packages of the answer (empty for an answer without
  // packages); on false it is left as it was.
  bool Launch(const UrlParameters& parameters);

  // Runs the command file at `file` (Windows-form path): deletions below
  // `deletionFolder`, downloads into and programs from `downloadFolder`; the
  // lower-cased names of downloaded files are added to `downloaded`. False
  // when the file cannot be read or "result_no terminate" stopped it.
  static bool ProgressCommand(const std::string& file, const std::string& downloadFolder,
                              const std::string& deletionFolder, std::set<std::string>& downloaded);
};

}  // namespace Installer
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INSTALLER_H_
