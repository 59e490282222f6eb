#include "Types/Base/FileID.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "Types/Base/MessageStore.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/LiesIn.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace TypesDll {

using internal::OrOnException;

std::function<void(bool)> VELFileID::_fnSetIoBinErr;
VELFileID actFileId;

namespace {

constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

int OpenFlags(VELFileID::eMode mode) { return mode == VELFileID::eRead ? O_RDONLY : O_RDWR; }

int Whence(std::int32_t origin) {
  switch (origin) {
    case 0:
      return SEEK_SET;
    case 1:
      return SEEK_CUR;
    case 2:
      return SEEK_END;
    default:
      return -1;  // lseek refuses it, as the C library refuses an unknown origin
  }
}

bool IsKnownMode(VELFileID::eMode mode) {
  return mode == VELFileID::eRead || mode == VELFileID::eReadWrite || mode == VELFileID::eCreate;
}

// The guard of every transfer: one that lets an exception out (memory
// running out for a text read or the bytes of a wide text written, a vector
// that cannot grow) fails as any transfer does, with the error flag set. A
// transfer that gives false has set the flag already. It also holds the
// thread's cancellation off while the file is read or written
// (OrOnException.h), the byte reads' too, which allocate nothing. The
// narrow text writes are two byte writes, each under it.
template <typename Body>
bool Transfer(bool& error, Body&& body) {
  const bool ok = OrOnException(false, std::forward<Body>(body));
  if (!ok) error = true;
  return ok;
}

}  // namespace

bool VELFileID::IsClosed() const { return _nFileID == -1 && !_bMemory && _pVector == nullptr; }

void VELFileID::ResetFields() {
  _nFileID = -1;
  _bError = false;
  _bMemory = false;
  _bVerify = false;
  _pMemory = nullptr;
  _nMemorySize = 0;
  _nPosition = 0;
  _pVector = nullptr;
}

void VELFileID::ClearErrorAndTellHost() {
  _bError = false;
  if (_fnSetIoBinErr) _fnSetIoBinErr(false);
}

bool VELFileID::Create(const char* path, char* backupName, bool truncate,
                       std::vector<std::uint8_t>* vector) {
  return OrOnException(false, [&] {
    // Read before the backup name is written: it may be the same buffer.
    const std::string target = path != nullptr ? path : "";
    if (backupName != nullptr) backupName[0] = 0;
    if (!IsClosed()) Close();
    ClearErrorAndTellHost();
    ResetFields();
    _pVector = vector;
    if (vector != nullptr) {
      if (truncate) vector->clear();
      if (vector->capacity() < 10000) vector->reserve(100000);
      _nPosition = static_cast<std::uint32_t>(vector->size());
    }
    if (!target.empty()) {
      // The native path is made before the file moves, so that nothing is
      // left to allocate between the move and the opening.
      const std::string native = platform::ToNativePath(target);
      if (backupName != nullptr && path_rules::Exists(target)) {
        const std::string moved = path_rules::CreateBackup(target);
        std::memcpy(backupName, moved.c_str(), moved.size() + 1);
      }
      if (!native.empty()) {
        _nFileID =
            ::open(native.c_str(), O_RDWR | O_CREAT | (truncate ? O_TRUNC : 0) | kOpenFlags, 0666);
      }
    }
    if (vector != nullptr) {
      _bVerify = _nFileID != -1;
    } else if (_nFileID == -1) {
      return false;
    }
    ClearErrorAndTellHost();
    return true;
  });
}

bool VELFileID::Create(const wchar_t* path, wchar_t* backupName, bool truncate) {
  return OrOnException(false, [&] {
    // Read before the backup name is written: it may be the same buffer.
    const std::wstring wide = path != nullptr ? path : L"";
    if (backupName != nullptr) backupName[0] = 0;
    if (!IsClosed()) Close();
    ClearErrorAndTellHost();
    ResetFields();
    if (wide.empty()) return false;
    const std::string native = platform::ToNativePath(wide);
    if (backupName != nullptr && path_rules::Exists(wide)) {
      const std::wstring moved = path_rules::CreateBackup(wide);
      std::wmemcpy(backupName, moved.c_str(), moved.size() + 1);
    }
    if (native.empty()) return false;
    _nFileID =
        ::open(native.c_str(), O_RDWR | O_CREAT | (truncate ? O_TRUNC : 0) | kOpenFlags, 0666);
    if (_nFileID == -1) return false;
    ClearErrorAndTellHost();
    return true;
  });
}

bool VELFileID::OpenNative(const std::string& native, eMode mode, int& error) {
  if (native.empty()) return false;
  int flags = OpenFlags(mode) | kOpenFlags;
  if (mode == eCreate) flags |= O_CREAT;
  _nFileID = ::open(native.c_str(), flags, 0666);
  if (_nFileID == -1) error = errno;
  return _nFileID != -1;
}

bool VELFileID::Open(const char* path, eMode mode, std::uint32_t size, const void* block) {
  int error = 0;
  return OrOnException(false, [&] { return OpenUnguarded(path, mode, size, block, error); });
}

bool VELFileID::OpenUnguarded(const char* path, eMode mode, std::uint32_t size, const void* block,
                              int& error) {
  if (!IsClosed()) Close();
  ClearErrorAndTellHost();
  ResetFields();
  const bool hasPath = path != nullptr && *path != 0;
  if (block != nullptr && size != 0) {
    _bMemory = true;
    _pMemory = static_cast<const std::uint8_t*>(block);
    _nMemorySize = size;
    _nPosition = 0;
    if (!hasPath) return true;
  }
  if (!IsKnownMode(mode)) {
    LogErrorForVelorin(Log::eThemeFileIO, "B5E89FDB-5E2A-4C69-8A10-A7E5DF59D315", 128,
                       static_cast<const char*>(nullptr));
    return false;
  }
  bool opened = false;
  if (hasPath) {
    // The native path is made before the file is deleted, so that nothing
    // is left to allocate between the deletion and the opening.
    const std::string narrow(path);
    const std::string native = platform::ToNativePath(narrow);
    if (mode == eCreate && path_rules::Exists(narrow)) path_rules::DeleteFile(narrow);
    opened = OpenNative(native, mode, error);
  }
  if (_bMemory) {
    _bVerify = opened;
    return true;
  }
  return opened;
}

bool VELFileID::Open(const wchar_t* path, eMode mode) {
  return OrOnException(false, [&] {
    if (!IsClosed()) Close();
    ClearErrorAndTellHost();
    ResetFields();
    if (!IsKnownMode(mode)) {
      LogErrorForVelorin(Log::eThemeFileIO, "B5E89FDB-5E2A-4C69-8A10-A7E5DF59D316", 128,
                         static_cast<const char*>(nullptr));
      return false;
    }
    if (path == nullptr || *path == 0) return false;
    const std::wstring wide(path);
    const std::string native = platform::ToNativePath(wide);
    if (mode == eCreate && path_rules::Exists(wide)) path_rules::DeleteFile(wide);
    int error = 0;
    return OpenNative(native, mode, error);
  });
}

bool VELFileID::Close() {
  return OrOnException(false, [&] {
    const bool wasClosed = IsClosed();
    const bool result = _nFileID == -1 ? !wasClosed : ::close(_nFileID) == 0;
    ResetFields();
    if (wasClosed) LogError(std::string("VELFileID::Close - _nFileID is -1 !"));
    return result;
  });
}

bool VELFileID::ReadFile(void* dst, std::uint64_t count, int& error) {
  auto* out = static_cast<std::uint8_t*>(dst);
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(_nFileID, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  return done == count;
}

bool VELFileID::WriteFile(const void* src, std::uint64_t count) {
  return platform::WriteAll(_nFileID, static_cast<const char*>(src), count);
}

bool VELFileID::FileAgrees(void* dst, const std::uint8_t* expected, std::uint64_t count) {
  // The block decides: the error of a file read that fails says nothing.
  int error = 0;
  // Apart from the block, the file's bytes go to the destination, as a read
  // from the file puts them.
  if (!internal::LiesIn(dst, expected, count) && !internal::LiesIn(expected, dst, count)) {
    return !ReadFile(dst, count, error) || std::memcmp(dst, expected, count) == 0;
  }
  // Over the block, they would change it before it is compared: they are
  // compared piece by piece through a buffer of their own.
  std::uint8_t piece[4096];
  bool differs = false;
  for (std::uint64_t done = 0; done < count;) {
    const std::uint64_t size = std::min<std::uint64_t>(sizeof piece, count - done);
    if (!ReadFile(piece, size, error)) return true;  // a shortfall: the block decides
    differs = differs || std::memcmp(piece, expected + done, size) != 0;
    done += size;
  }
  return !differs;
}

bool VELFileID::Read(void* dst, std::int32_t count) {
  return Transfer(_bError, [&] {
    int error = 0;
    return ReadBytes(dst, count, error);
  });
}

bool VELFileID::ReadBytes(void* dst, std::int32_t count, int& error) {
  if (count == 0) return true;
  if (count < 0) _bError = true;
  if (_bError) return false;
  const auto bytes = static_cast<std::uint64_t>(count);
  if (_pVector != nullptr) {
    if (!_bVerify) {
      _bError = true;
      return false;
    }
    _bError = !ReadFile(dst, bytes, error);
    return !_bError;
  }
  if (!_bMemory) {
    _bError = !ReadFile(dst, bytes, error);
    return !_bError;
  }
  // The memory state: the block decides; a file beside it must agree.
  // `dst` may lie in the block: the bytes are moved, not copied.
  bool failed = static_cast<std::uint64_t>(_nPosition) + bytes > _nMemorySize;
  if (!failed && _bVerify) failed = !FileAgrees(dst, _pMemory + _nPosition, bytes);
  if (!failed) {
    std::memmove(dst, _pMemory + _nPosition, bytes);
    _nPosition += static_cast<std::uint32_t>(bytes);
  }
  _bError = failed;
  return !failed;
}

bool VELFileID::Write(const void* src, std::uint64_t count) {
  return Transfer(_bError, [&] {
    if (count == 0) return true;
    if (_bError) return false;
    if (_bMemory) {
      _bError = !_bVerify || !WriteFile(src, count);
      return !_bError;
    }
    if (_pVector == nullptr) {
      _bError = !WriteFile(src, count);
      return !_bError;
    }
    // The vector state: the vector decides; a file beside it must stay in
    // step. `src` may lie in the vector itself (a record copied within it):
    // growing the vector moves it, and the two places may overlap.
    const auto* const bytes = static_cast<const std::uint8_t*>(src);
    const bool inside = internal::LiesIn(bytes, _pVector->data(), _pVector->size());
    const std::size_t offset = inside ? static_cast<std::size_t>(bytes - _pVector->data()) : 0;
    bool failed = _nPosition > _pVector->size() || count > kMaxU32 || _nPosition + count > kMaxU32;
    if (!failed && _bVerify && WriteFile(src, count)) {
      const off_t at = ::lseek(_nFileID, 0, SEEK_CUR);
      failed = at < 0 || static_cast<std::uint64_t>(at) != _nPosition + count;
    }
    if (failed) {
      _bError = true;
      return false;
    }
    if (_pVector->size() < _nPosition + count) _pVector->resize(_nPosition + count);
    std::memmove(_pVector->data() + _nPosition, inside ? _pVector->data() + offset : bytes, count);
    _nPosition += static_cast<std::uint32_t>(count);
    _bError = false;
    return true;
  });
}

std::int64_t VELFileID::BytesLeft() const {
  if (_bMemory) return static_cast<std::int64_t>(_nMemorySize) - _nPosition;
  struct stat status {};
  if (_nFileID == -1 || ::fstat(_nFileID, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  const off_t at = ::lseek(_nFileID, 0, SEEK_CUR);
  if (at < 0) return -1;
  return at >= status.st_size ? 0 : static_cast<std::int64_t>(status.st_size - at);
}

bool VELFileID::ReadCount(std::uint32_t& count, std::uint64_t unitBytes) {
  std::uint32_t stored = 0;
  if (!Read(&stored, sizeof stored)) return false;
  const std::uint64_t bytes = static_cast<std::uint64_t>(stored) * unitBytes;
  const std::int64_t left = BytesLeft();
  // A count beyond what the source holds, or beyond the signed byte count of
  // one read, is damage: nothing is allocated for it.
  if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
      (left >= 0 && bytes > static_cast<std::uint64_t>(left))) {
    _bError = true;
    return false;
  }
  count = stored;
  return true;
}

bool VELFileID::ReadWideUnits(wchar_t* dst, std::uint32_t count) {
  std::string bytes(static_cast<std::size_t>(count) * 2, '\0');
  if (!Read(bytes.data(), static_cast<std::int32_t>(bytes.size()))) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    dst[i] = static_cast<wchar_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                  (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return true;
}

namespace {

// The UTF-16 units of `text`, 2 bytes each, little-endian.
std::string WideBytes(const wchar_t* text, std::uint32_t count) {
  std::string bytes(static_cast<std::size_t>(count) * 2, '\0');
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto unit = static_cast<std::uint32_t>(text[i]);
    bytes[2 * i] = static_cast<char>(unit & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

}  // namespace

bool VELFileID::Write(const std::string& text) {
  const auto count = static_cast<std::uint32_t>(text.size());
  if (!Write(&count, sizeof count)) return false;
  return count == 0 || Write(text.data(), count);
}

bool VELFileID::Write(const std::wstring& text) {
  return Transfer(_bError, [&] {
    const auto count = static_cast<std::uint32_t>(text.size());
    if (!Write(&count, sizeof count)) return false;
    if (count == 0) return true;
    const std::string bytes = WideBytes(text.data(), count);
    return Write(bytes.data(), bytes.size());
  });
}

bool VELFileID::Write(const std::shared_ptr<char[]>& text) {
  const std::uint32_t count =
      text ? static_cast<std::uint32_t>(std::strlen(text.get())) : std::uint32_t{0};
  if (!Write(&count, sizeof count)) return false;
  return count == 0 || Write(text.get(), count);
}

bool VELFileID::Write(const std::shared_ptr<wchar_t[]>& text) {
  return Transfer(_bError, [&] {
    const std::uint32_t count =
        text ? static_cast<std::uint32_t>(std::wcslen(text.get())) : std::uint32_t{0};
    if (!Write(&count, sizeof count)) return false;
    if (count == 0) return true;
    const std::string bytes = WideBytes(text.get(), count);
    return Write(bytes.data(), bytes.size());
  });
}

// A text read goes into new storage, which the text takes over once it is
// read: the text may hold the very block the handle reads from, which must
// not change before it is read.

bool VELFileID::Read(std::string& text) {
  return Transfer(_bError, [&] {
    std::uint32_t count = 0;
    if (!ReadCount(count, 1)) return false;
    std::string read(count, '\0');
    const bool ok = Read(read.data(), static_cast<std::int32_t>(count));
    text.swap(read);
    return ok;
  });
}

bool VELFileID::Read(std::wstring& text) {
  return Transfer(_bError, [&] {
    std::uint32_t count = 0;
    if (!ReadCount(count, 2)) return false;
    std::wstring read(count, L'\0');
    const bool ok = ReadWideUnits(read.data(), count);
    text.swap(read);
    return ok;
  });
}

bool VELFileID::Read(std::shared_ptr<char[]>& text) {
  return Transfer(_bError, [&] {
    std::uint32_t count = 0;
    if (!ReadCount(count, 1)) return false;
    std::shared_ptr<char[]> read(new char[count + std::size_t{1}]());
    const bool ok = Read(read.get(), static_cast<std::int32_t>(count));
    text = std::move(read);
    return ok;
  });
}

bool VELFileID::Read(std::shared_ptr<wchar_t[]>& text) {
  return Transfer(_bError, [&] {
    std::uint32_t count = 0;
    if (!ReadCount(count, 2)) return false;
    std::shared_ptr<wchar_t[]> read(new wchar_t[count + std::size_t{1}]());
    const bool ok = ReadWideUnits(read.get(), count);
    text = std::move(read);
    return ok;
  });
}

std::int64_t VELFileID::GetAndSetPositionTo(std::int32_t origin) {
  if (_bError) return -1;
  const bool memoryOrVector = _bMemory || _pVector != nullptr;
  if (!memoryOrVector || _bVerify) {
    const off_t at = ::lseek(_nFileID, 0, Whence(origin));
    if (at < 0) _bError = true;
    if (!memoryOrVector) return at < 0 ? -1 : static_cast<std::int64_t>(at);
  }
  const std::uint64_t limit = _bMemory ? _nMemorySize : _pVector->size();
  std::uint64_t target = 0;
  if (origin == 2) {
    target = limit;
  } else if (origin == 0) {
    target = 0;
  } else if (origin == 1) {
    target = _nPosition;
  } else {
    _bError = true;
    return -1;
  }
  if (target > limit || target > kMaxU32) {
    _bError = true;
    return -1;
  }
  _nPosition = static_cast<std::uint32_t>(target);
  _bError = false;
  return static_cast<std::int64_t>(_nPosition);
}

std::int64_t VELFileID::GetCurrentPosition() const {
  // Asking for the current position moves nothing; only a failing file seek
  // changes the error flag, as any position query does.
  return const_cast<VELFileID*>(this)->GetAndSetPositionTo(1);
}

bool VELFileID::SetPosition(std::int64_t position) {
  const bool memoryOrVector = _bMemory || _pVector != nullptr;
  if (!memoryOrVector || _bVerify) {
    if (::lseek(_nFileID, static_cast<off_t>(position), SEEK_SET) < 0) _bError = true;
  }
  if (memoryOrVector) {
    if (position < 0 || static_cast<std::uint64_t>(position) > kMaxU32) {
      _bError = true;
    } else {
      _nPosition = static_cast<std::uint32_t>(position);
      _bError = false;
    }
  }
  return !_bError;
}

VELFileID& VELFileID::operator=(std::int32_t descriptor) {
  ResetFields();
  _nFileID = descriptor;
  return *this;
}

void VELFileID::saveTo(VELFileID& other) const {
  other._nFileID = _nFileID;
  other._bError = _bError;
  other._bMemory = _bMemory;
  other._bVerify = _bVerify;
  other._pMemory = _pMemory;
  other._nMemorySize = _nMemorySize;
  other._nPosition = _nPosition;
  other._pVector = _pVector;
}

}  // namespace TypesDll
