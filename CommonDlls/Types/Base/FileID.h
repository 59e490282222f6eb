// TypesDll::VELFileID: a small handle for binary records.
//
// It reads and writes raw bytes and length-prefixed texts through a file
// descriptor (the file state), reads them from a memory block the caller
// owns (the memory state), or appends them to a byte vector the caller owns
// (the vector state). A file may be open beside the block or the vector
// (`_bVerify`): then every transfer also goes to the file, and reads must
// find the block's bytes in the file.
//
// Record forms (little-endian, no terminators, no padding):
//   raw bytes            the bytes as given
//   narrow text          32-bit unsigned byte count, then the bytes
//   wide text            32-bit unsigned count of UTF-16 units, then the
//                        units, 2 bytes each
//   shared C texts       as the narrow or wide text, counted up to the
//                        terminator (0 for a null pointer)
// A count read is checked against the bytes the file or block still holds
// before anything is allocated: a damaged count fails the read and changes
// nothing.
//
// Errors are sticky: a failed transfer sets the error flag and every later
// transfer of a size other than 0 fails until the handle is opened again or,
// in the memory and vector states, until the position is set again. No
// transfer failure is logged; the caller learns of it from the results. No
// operation lets an exception out: a transfer that runs out of memory (for a
// text read, for the bytes of a wide text written, for a vector that must
// grow) fails as any transfer does; Create, Open and Close give false.
//
// Narrow paths follow the one UTF-8 rule of narrow path names (the path
// mapper's); wide paths are UTF-16.
//
// Ownership: the handle owns only its descriptor, and only Close closes it
// (a handle abandoned, assigned over or copied by saveTo leaves it open).
// One thread at a time uses a handle.
#ifndef TYPES_BASE_FILEID_H_
#define TYPES_BASE_FILEID_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace TypesDll {

namespace internal {
struct FileIDAccess;
}  // namespace internal

class TYPES_API VELFileID {
 public:
  // The opening modes of Open. Any other value is refused.
  enum eMode : std::int32_t {
    eRead = 0,       // binary, read only
    eReadWrite = 1,  // binary, read and write; the file must exist
    eCreate = 2,     // binary, read and write; an existing file is deleted first
  };

  // Filled by the host (empty: absent); called with false after the old
  // handle is closed at the start of every Open and Create, and at the end
  // of a successful Create. Read without a lock.
  static std::function<void(bool)> _fnSetIoBinErr;

  // A closed handle.
  VELFileID() = default;

  // Creates (or truncates) a file, writing a backup first: when `backupName`
  // is given it is set to "" and, when the file exists, the file is moved to
  // its backup name (File::create_backup_file) and that name (or the path
  // itself when the move failed) is copied into the buffer with its
  // terminator; the buffer must be large enough. With `vector` the handle
  // appends to it (emptied first when `truncate`; a capacity below 10000
  // grows to 100000) and the file, when `path` is given and opens, is kept
  // beside it; the result is then true whatever the file does. Without a
  // vector the result is whether the file opened. `path` and `backupName`
  // may be one buffer.
  bool Create(const char* path, char* backupName, bool truncate,
              std::vector<std::uint8_t>* vector = nullptr);
  bool Create(const wchar_t* path, wchar_t* backupName, bool truncate);

  // Opens `path` in `mode`. With a block (`block` not null and `size` not
  // 0) the handle reads from the block, a file beside it is opened when
  // `path` is not empty, and the result is true. Without a block the result
  // is whether the file opened. A mode other than 0, 1 and 2 is refused with
  // a diagnostic message (theme 64, code 128) and gives false; a block given
  // with it stays attached.
  bool Open(const char* path, eMode mode, std::uint32_t size = 0, const void* block = nullptr);
  bool Open(const wchar_t* path, eMode mode);

  // Closes the descriptor and returns to the closed state. A handle that
  // was closed already writes "VELFileID::Close - _nFileID is -1 !" to the
  // text log and gives false; one in the memory or vector state without a
  // file gives true. Otherwise the result of closing the descriptor.
  bool Close();

  // Reads `count` bytes to `dst`. A count of 0 gives true at once; a
  // negative count sets the error flag. In the memory state `dst` may lie in
  // the block itself.
  bool Read(void* dst, std::int32_t count);
  // Writes `count` bytes from `src`. A count of 0 gives true at once. In the
  // vector state `src` may lie in the vector itself.
  bool Write(const void* src, std::uint64_t count);

  // Length-prefixed texts. A write gives false when a part fails. A read
  // gives false, the text unchanged, when the count cannot be read or is
  // more than the bytes left; else the text is resized to the count and the
  // characters read into it. The text read into may be the memory block
  // itself: the block is read before the text changes.
  bool Write(const std::string& text);
  bool Write(const std::wstring& text);
  bool Write(const std::shared_ptr<char[]>& text);
  bool Write(const std::shared_ptr<wchar_t[]>& text);
  bool Read(std::string& text);
  bool Read(std::wstring& text);
  // Replaces the pointer with a new array of count + 1 characters, the last
  // one a terminator, and reads the characters into it.
  bool Read(std::shared_ptr<char[]>& text);
  bool Read(std::shared_ptr<wchar_t[]>& text);

  // Moves the position to `origin` (0 start, 1 current, 2 end) and gives the
  // new position, -1 on failure or while the error flag is set.
  std::int64_t GetAndSetPositionTo(std::int32_t origin);
  std::int64_t GetCurrentPosition() const;
  // Moves the position to `position` from the start; the result is the
  // opposite of the error flag. In the memory and vector states the
  // position is not tested against the size, and the flag is cleared.
  bool SetPosition(std::int64_t position);

  // Takes over `descriptor` in the file state (the closed state for -1),
  // clearing everything else. The descriptor held before is not closed.
  VELFileID& operator=(std::int32_t descriptor);
  // Copies every field into `other`, which then shares the descriptor, the
  // block and the vector.
  void saveTo(VELFileID& other) const;

 protected:
  std::int32_t _nFileID = -1;
  bool _bError = false;
  bool _bMemory = false;
  bool _bVerify = false;
  const std::uint8_t* _pMemory = nullptr;
  std::uint32_t _nMemorySize = 0;
  std::uint32_t _nPosition = 0;
  std::vector<std::uint8_t>* _pVector = nullptr;

 private:
  friend struct internal::FileIDAccess;
  // The body of Open (narrow form), which lets running out of memory out.
  // `error` gets the errno of an open of the file that failed, and is left
  // as it was where no file was opened (no path, or one that maps to none).
  bool OpenUnguarded(const char* path, eMode mode, std::uint32_t size, const void* block,
                     int& error);
  bool IsClosed() const;
  void ResetFields();
  void ClearErrorAndTellHost();
  bool OpenNative(const std::string& native, eMode mode, int& error);
  // The body of Read: `error` gets the errno of a read of the file that
  // failed, and is left as it was where the read failed otherwise (the file
  // ended, the error flag was set, the block decided).
  bool ReadBytes(void* dst, std::int32_t count, int& error);
  // Reads from the descriptor until `count` bytes arrived; false on a
  // shortfall, `error` as ReadBytes gives it.
  bool ReadFile(void* dst, std::uint64_t count, int& error);
  bool WriteFile(const void* src, std::uint64_t count);
  // Reads `count` bytes from the descriptor; false only when they all
  // arrived and differ from `expected`. `dst` gets them unless it overlaps
  // `expected`, the block they are compared with.
  bool FileAgrees(void* dst, const std::uint8_t* expected, std::uint64_t count);
  // The bytes a read can still deliver: the block's rest in the memory
  // state, else the file's size beyond its position; -1 when unknown (a
  // pipe or device).
  std::int64_t BytesLeft() const;
  // Reads a 32-bit count and checks that `count * unitBytes` bytes are left.
  bool ReadCount(std::uint32_t& count, std::uint64_t unitBytes);
  bool ReadWideUnits(wchar_t* dst, std::uint32_t count);
};

// A closed handle for the host; the system does not use it.
extern TYPES_API VELFileID actFileId;

}  // namespace TypesDll

#endif  // TYPES_BASE_FILEID_H_
