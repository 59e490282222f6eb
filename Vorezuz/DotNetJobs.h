// The jobs of Vorezuz that check the .NET side of an installation: the
// self test of the second .NET assembly ("test_dll"), the version check of
// the dialog assembly ("test_dialogsdll") and the detection of the .NET
// Desktop Runtime ("dotnet"). Each prints its result on standard output and
// gives the run's exit code: 0 passed, 1 not.
//
// The first two initialise COM on the calling thread for the length of the
// job only. Where no assembly is registered (as on Linux, unless a test
// registers a fake object) they report "failed!".
#ifndef VOREZUZ_DOTNETJOBS_H_
#define VOREZUZ_DOTNETJOBS_H_

#include <string>

namespace vorezuz {

// Prints "TSDOTNet2Dll.dll inititialization " and "OK" or "failed!".
int RunTestDll();

// Prints "TSDOTNETDialogsDll2026.dll inititialization " and "OK" or
// "failed!". A message the check gives back goes to the setup log, never to
// the output.
int RunTestDialogsDll();

// Prints "Installed" when a .NET Desktop Runtime whose version begins with
// `version` is registered, else "Not installed".
int RunDotNet(const std::string& version);

}  // namespace vorezuz

#endif  // VOREZUZ_DOTNETJOBS_H_
