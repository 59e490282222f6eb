// The remote-drive test: drive roots map through the path mapper and the
// file-system type of the folder decides; the type query is replaced here.
#include "Types/Platform/internal/DriveType.h"

#include <boost/test/unit_test.hpp>
#include <cwchar>
#include <string>
#include <vector>

#include "Types/Platform/PathMapper.h"

namespace {

// Maps D: to a folder the probe reports as NFS and E: to a local one, and
// records every folder the probe is asked about.
struct ProbeFixture {
  std::vector<std::string> asked;
  ProbeFixture() {
    platform::ResetPathMapper();
    platform::SetDriveRoot(L'D', "/mnt/nfs");
    platform::SetDriveRoot(L'E', "/mnt/local");
    platform::SetFileSystemTypeProbe([this](const std::string& native, std::int64_t* type) {
      asked.push_back(native);
      if (native.rfind("/mnt/nfs", 0) == 0)
        *type = 0x6969;
      else if (native.rfind("/mnt/local", 0) == 0)
        *type = 0xEF53;  // ext4
      else
        return false;
      return true;
    });
  }
  ~ProbeFixture() {
    platform::SetFileSystemTypeProbe(nullptr);
    platform::ResetPathMapper();
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(DriveRootsAskTheirFolder, ProbeFixture) {
  const struct {
    const wchar_t* root;
    bool remote;
  } rows[] = {
      {L"D:\\", true}, {L"d:/", true},  {L"E:\\", false},  {L"F:\\", false},  // F: is not mapped
      {L"D:", false},  {L"D:x", false}, {L"\\\\s", false}, {L"D:\\x", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("root " << platform::FromNativePath(
                           std::string(row.root, row.root + std::wcslen(row.root)))) {
      BOOST_TEST(platform::IsRemoteDrive(row.root) == row.remote);
    }
  }
  // Only well-formed roots of mapped drives reach the probe.
  BOOST_TEST(asked == (std::vector<std::string>{"/mnt/nfs/", "/mnt/nfs/", "/mnt/local/"}));
}

BOOST_AUTO_TEST_CASE(NetworkFileSystemTypes) {
  // statfs gives a signed long, so CIFS can arrive sign-extended.
  const std::int64_t cifs_signed = static_cast<std::int32_t>(0xFF534D42u);
  for (std::int64_t type : {std::int64_t{0x6969}, std::int64_t{0x517B}, std::int64_t{0xFF534D42},
                            std::int64_t{0xFE534D42}, std::int64_t{0x01021997}, cifs_signed}) {
    BOOST_TEST(platform::IsNetworkFileSystemType(type), "type " << std::hex << type);
  }
  for (std::int64_t type : {std::int64_t{0xEF53}, std::int64_t{0x01021994} /* tmpfs */,
                            std::int64_t{0x9123683E} /* btrfs */, std::int64_t{0}}) {
    BOOST_TEST(!platform::IsNetworkFileSystemType(type), "type " << std::hex << type);
  }
  // Without a probe the real file system answers: the root is local here.
  platform::ResetPathMapper();
  BOOST_TEST(!platform::IsRemoteDrive(L"C:\\"));
}
