// The .NET FTP uploader as the tests play it: registered for its class id
// while the object lives, it records what each object is given, keeps a
// copy of every file it is handed in a folder standing for the server, and
// answers the result the test set (0, 1, 2 ...).
//
// Usage (the test's thread must have called platform::CoInitialize):
//
//   tessaron_test::FakeUploader uploader;
//   uploader.result = 2;
//   ... code that calls TypesDll::DotNet2::FTPUploaderMultiFiles ...
//   uploader.files[0], uploader.uploads[0] == "host/crash|user|pass|ftp|0|1"
//
// Threads: one test thread at a time.
#ifndef TESTS_SUPPORT_FAKEUPLOADER_H_
#define TESTS_SUPPORT_FAKEUPLOADER_H_

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/ComObject.h"
#include "support/FakeBridges.h"
#include "support/Scratch.h"

namespace tessaron_test {

class FakeUploader {
 public:
  FakeUploader()
      : provider_(TypesDll::DotNet::kFTPUploader.clsid, [this](platform::IUnknown** object) {
          ++objects;
          *object = static_cast<TypesDll::DotNet::IFTPUploader*>(new Object(this));
          return platform::S_OK;
        }) {}

  // The native path of a file the server received.
  std::string Received(const std::string& name) const { return server_.File(name); }

  platform::LONG result = 1;
  // The upload raises std::bad_alloc, as memory running out in it does.
  bool out_of_memory = false;
  int objects = 0;
  // The paths handed over, in order, over all objects.
  std::vector<std::string> files;
  // One "remote|account|password|protocol|flag1|flag2" per upload.
  std::vector<std::string> uploads;

 private:
  static std::string Narrow(platform::BSTR text) {
    std::string out;
    for (platform::UINT i = 0; i < platform::SysStringLen(text); ++i) {
      out += static_cast<char>(text[i]);
    }
    return out;
  }

  class Object final : public platform::ComObject<TypesDll::DotNet::IFTPUploader> {
   public:
    explicit Object(FakeUploader* fake)
        : ComObject(TypesDll::DotNet::kFTPUploader.iid), fake_(fake) {}
    platform::HRESULT NotCalled7() override { return platform::E_NOTIMPL; }
    platform::HRESULT AddFile(platform::BSTR path) override {
      fake_->files.push_back(Narrow(path));
      pending_.push_back(Narrow(path));
      return platform::S_OK;
    }
    platform::HRESULT NotCalled9() override { return platform::E_NOTIMPL; }
    platform::HRESULT NotCalled10() override { return platform::E_NOTIMPL; }
    platform::HRESULT UploadFiles(platform::BSTR remote, platform::BSTR account,
                                  platform::BSTR password, platform::BSTR protocol,
                                  platform::VARIANT_BOOL flag1, platform::VARIANT_BOOL flag2,
                                  platform::LONG* result) override {
      fake_->uploads.push_back(Narrow(remote) + "|" + Narrow(account) + "|" + Narrow(password) +
                               "|" + Narrow(protocol) + "|" + std::to_string(flag1) + "|" +
                               std::to_string(flag2));
      if (fake_->out_of_memory) throw std::bad_alloc();
      for (const std::string& file : pending_) {
        const std::filesystem::path source = platform::ToNativePath(file);
        std::error_code ignored;
        std::filesystem::copy_file(source, fake_->server_.File(source.filename().string()),
                                   ignored);
      }
      *result = fake_->result;
      return platform::S_OK;
    }

   private:
    FakeUploader* fake_;
    std::vector<std::string> pending_;
  };

  ScratchDir server_;
  platform::ScopedClassProvider provider_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAKEUPLOADER_H_
