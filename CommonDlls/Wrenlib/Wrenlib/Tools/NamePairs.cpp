#include "Wrenlib/Tools/NamePairs.h"

#include <cstring>
#include <cwchar>
#include <limits>
#include <type_traits>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/FileID.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Crypt/Hash.h"
#include "Wrenlib/Tools/internal/NamePairs.h"

namespace Wrenlib {
namespace Translat {
namespace {

using TypesDll::VELFileID;
using TypesDll::internal::OrOnException;

// The smallest record: four zero counts, two hashes and the flag.
constexpr std::uint64_t kMinRecordBytes = 4 * 4 + 4 + 4 + 1;

std::size_t Length(const char* text) { return std::strlen(text); }
std::size_t Length(const wchar_t* text) { return std::wcslen(text); }
void Trim(char* text) { TypesDll::String::strtrim(text, text); }
void Trim(wchar_t* text) { TypesDll::String::wstrtrim(text, text); }

// A new shared copy of `text` (null: empty), trimmed when asked.
template <typename Char>
std::shared_ptr<Char[]> Copy(const Char* text, bool trim) {
  const std::size_t length = text != nullptr ? Length(text) : 0;
  std::shared_ptr<Char[]> copy(new Char[length + 1]);
  if (length != 0) std::memcpy(copy.get(), text, length * sizeof(Char));
  copy[length] = 0;
  if (trim) Trim(copy.get());
  return copy;
}

template <typename Char>
std::shared_ptr<Char[]> Copy(const std::basic_string<Char>& text) {
  return Copy(text.c_str(), false);
}

// One name of a pair: its wide and narrow texts and its hash.
struct Name {
  std::shared_ptr<wchar_t[]>& wide;
  std::shared_ptr<char[]>& narrow;
  std::int32_t& hash;

  // Hands the new texts over, with the hash of the wide one, by swaps,
  // which cannot fail: a name is set wholly or not at all.
  void Take(std::shared_ptr<wchar_t[]>& new_wide, std::shared_ptr<char[]>& new_narrow) const {
    const std::int32_t new_hash = Crypt::Hash::calc_lower(new_wide.get());
    wide.swap(new_wide);
    narrow.swap(new_narrow);
    hash = new_hash;
  }
};

// The setters make the new texts apart and then hand them over. The pair
// is their only report: a name that runs out of memory on the way stays as
// it was.
void SetName(const wchar_t* text, bool trim, const Name& name) {
  OrOnException([&] {
    std::shared_ptr<wchar_t[]> wide = Copy(text, trim);
    std::shared_ptr<char[]> narrow = Copy(TypesDll::Convert::internal::EncodeAnsi(wide.get()));
    name.Take(wide, narrow);
  });
}

void SetName(const char* text, bool trim, const Name& name) {
  OrOnException([&] {
    std::shared_ptr<char[]> narrow = Copy(text, trim);
    std::shared_ptr<wchar_t[]> wide = Copy(TypesDll::Convert::internal::DecodeNarrow(narrow.get()));
    name.Take(wide, narrow);
  });
}

// Calls `transfer` with each field of the record in its order. Every field
// is attempted; the result is true only when every transfer succeeded.
template <typename Pair, typename Transfer>
bool ForEachField(Pair& pair, Transfer transfer) {
  bool ok = transfer(pair.m_engW);
  ok = transfer(pair.m_natW) && ok;
  ok = transfer(pair.m_eng) && ok;
  ok = transfer(pair.m_nat) && ok;
  ok = transfer(pair.m_engHash) && ok;
  ok = transfer(pair.m_natHash) && ok;
  ok = transfer(pair.m_flag) && ok;
  return ok;
}

bool HasZero(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

void NamePairW::SetEng(const wchar_t* text) { SetName(text, true, {m_engW, m_eng, m_engHash}); }
void NamePairW::SetEng(const char* text) { SetName(text, true, {m_engW, m_eng, m_engHash}); }
void NamePairW::SetNat(const wchar_t* text) { SetName(text, false, {m_natW, m_nat, m_natHash}); }
void NamePairW::SetNat(const char* text) { SetName(text, false, {m_natW, m_nat, m_natHash}); }

void NamePairW::clear() {
  m_engW.reset();
  m_natW.reset();
  m_eng.reset();
  m_nat.reset();
  m_engHash = 0;
  m_natHash = 0;
}

// The list operations report every failure through their bool result,
// memory running out included: the handle's transfers and the save give
// false for it, and reading a whole list runs under the guard.

bool NamePairW::WriteBin(VELFileID& file) const {
  return ForEachField(*this, [&](const auto& field) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(field)>>) {
      return file.Write(&field, sizeof field);
    } else {
      return file.Write(field);
    }
  });
}

bool NamePairW::ReadBin(VELFileID& file) {
  return ForEachField(*this, [&](auto& field) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(field)>>) {
      return file.Read(&field, sizeof field);
    } else {
      return file.Read(field);
    }
  });
}

bool readList(VELFileID& file, NamePairW*& list, int& count) {
  const std::int64_t size = file.GetAndSetPositionTo(2);
  std::uint64_t stored = 0;
  bool ok = size >= 0 && file.SetPosition(0) && file.Read(&stored, sizeof stored);
  // The count is checked against what the rest of the file can hold before
  // anything is allocated for it.
  if (ok) {
    const std::uint64_t room = (static_cast<std::uint64_t>(size) - sizeof stored) / kMinRecordBytes;
    ok = stored <= room && stored <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  }
  std::unique_ptr<NamePairW[]> pairs;
  if (ok && stored != 0) {
    pairs.reset(new NamePairW[stored]);
    for (std::uint64_t i = 0; ok && i < stored; ++i) ok = pairs[i].ReadBin(file);
  }
  if (!ok) {
    list = nullptr;
    return false;
  }
  if (pairs) list = pairs.release();
  count = static_cast<int>(stored);
  return true;
}

bool readList(const std::string& path, NamePairW*& list, int& count) {
  // A list too long for the memory left fails as a damaged one does.
  return OrOnException(false, [&] {
    VELFileID file;
    if (HasZero(path) || !file.Open(path.c_str(), VELFileID::eRead)) return false;
    // Closed on every way out, an exception's included.
    const TypesDll::internal::ClosedAtEnd closing(file);
    return readList(file, list, count);
  });
}

bool saveList(const std::string& path, const NamePairW* list, int count) {
  if (count < 0 || (count > 0 && list == nullptr) || HasZero(path)) return false;
  // The list is put together in memory and then replaces the file in one
  // step, so a failure never leaves a partial list behind.
  std::vector<std::uint8_t> bytes;
  VELFileID file;
  file.Create(nullptr, nullptr, true, &bytes);
  const std::uint64_t stored = static_cast<std::uint64_t>(count);
  bool ok = file.Write(&stored, sizeof stored);
  for (int i = 0; ok && i < count; ++i) ok = list[i].WriteBin(file);
  file.Close();
  return ok && TypesDll::File::save_to_file(path, bytes.data(), bytes.size(), true);
}

}  // namespace Translat
}  // namespace Wrenlib
