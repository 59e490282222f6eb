/*
 * Creates one uploader object, hands it every path in turn, then the remote location, account,
 * password, protocol and both flags as BSTRs, and returns the result code the object writes; the
 * shared guard turns a COM error into a logged 0.
 */
#include "Types/DotNet/FtpUploader.h"

#include "Types/DotNet/internal/BridgeObjects.h"

namespace TypesDll {
namespace DotNet2 {

std::int32_t FTPUploaderMultiFiles(const std::vector<std::string>& files, const char* remote,
                                   const std::string& account, const std::string& password,
                                   const std::string& protocol, bool flag1, bool flag2) {
  using namespace DotNet;
  return GuardBridgeCall(
      ComErrorSite{"DotNet::", "FTPUploaderMultiFiles"}, std::int32_t{0}, [&]() -> std::int32_t {
        ComPtr<IFTPUploader> uploader = CreateBridgeObject<IFTPUploader>(kFTPUploader);
        if (!uploader) return 0;
        for (const std::string& file : files) {
          const Bstr path = AnsiBstr(file);
          // Each path's BSTR is freed at the end of its own iteration. The status of AddFile is
          // not checked, so a path the object refuses does not stop the upload.
          uploader->AddFile(path.get());
        }
        const Bstr remoteText = AnsiBstr(remote);
        const Bstr accountText = AnsiBstr(account);
        const Bstr passwordText = AnsiBstr(password);
        const Bstr protocolText = AnsiBstr(protocol);
        // This starts at 0, so an upload that writes no code returns 0.
        platform::LONG result = 0;
        uploader->UploadFiles(remoteText.get(), accountText.get(), passwordText.get(),
                              protocolText.get(), ToVariantBool(flag1), ToVariantBool(flag2),
                              &result);
        return result;
      });
}

}  // namespace DotNet2
}  // namespace TypesDll
