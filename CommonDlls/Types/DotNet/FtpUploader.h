// Upload of files through the FTP uploader object of the .NET assembly
// TSDOTNet2Dll.
//
// The call creates its own object on the calling thread, which must have
// initialised COM, and releases it before returning; it never throws. The
// password goes to the object only: it is neither logged nor kept.
#ifndef TYPES_DOTNET_FTPUPLOADER_H_
#define TYPES_DOTNET_FTPUPLOADER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace DotNet2 {

// Hands the object each path of `files` in order, then the remote location
// (the server with the remote folder appended), the account, the password,
// the transfer protocol and the two flags (narrow texts through the ANSI
// code page), and returns the result code the object writes (0 when it
// writes none). The object's status codes are not looked at. An object
// without the uploader interface gives 0; a COM error (class not registered,
// COM not initialised on the thread, a failed allocation) is logged as
// "A _com_error exception caught in DotNet::FTPUploaderMultiFiles()" and
// gives 0.
TYPES_API std::int32_t FTPUploaderMultiFiles(const std::vector<std::string>& files,
                                             const char* remote, const std::string& account,
                                             const std::string& password,
                                             const std::string& protocol, bool flag1, bool flag2);

}  // namespace DotNet2
}  // namespace TypesDll

#endif  // TYPES_DOTNET_FTPUPLOADER_H_
