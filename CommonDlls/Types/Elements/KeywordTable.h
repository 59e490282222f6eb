// Wrenlib::TML::keywords_base and Wrenlib::TML::KeywordsA: the base of every
// keyword table of the keyword-tagged element stream. A table maps each
// keyword of one record domain to its index, the keyword's position in the
// domain's list counted from 0. The classes live in Types so that both
// libraries derive their tables from one definition; Wrenlib's stream readers
// and the tables whose lists Types holds share it.
//
// A domain's table derives from KeywordsA and overrides Init only; Init
// inserts the domain's keywords with Insert. Tables are process-wide objects
// built empty at load and filled on their first GetIndex.
//
// Threads: GetIndex may be called from any thread on any table. The first
// call fills the table exactly once under the table's own lock (Init runs
// under it and must not call GetIndex on its own table); once the table is
// full, look-ups read the unchanging map without taking the lock. No other
// lock is taken inside.
//
// Failure: an unknown keyword gives -1. An exception thrown while filling
// (memory exhaustion) leaves the table empty, so the next GetIndex fills it
// again instead of answering from a partial table, and passes to the caller
// after the lock is released.
#ifndef TYPES_ELEMENTS_KEYWORDTABLE_H_
#define TYPES_ELEMENTS_KEYWORDTABLE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "Types/TypesExport.h"

namespace Wrenlib {
namespace TML {

// Over a string type S and its character type C; the system uses only the
// narrow instance keywords_base<std::string, char>, built once in Types.
template <class S, class C>
class TYPES_API keywords_base {
 public:
  keywords_base(const keywords_base&) = delete;
  keywords_base& operator=(const keywords_base&) = delete;

  // Fills the map; called by GetIndex only, under the table's lock, while
  // the map is empty.
  virtual void Init() const = 0;
  virtual C GetOpenChar() const = 0;
  virtual C GetCloseChar() const = 0;

  // The index of `key` (byte-wise, case-sensitive), or -1 when the table
  // does not hold it. The first call fills the table.
  int32_t GetIndex(const S& key) const;
  // The same for the `length` characters at `text`, for readers that look
  // keywords up where they stand in a larger text (no copy).
  int32_t GetIndex(const C* text, std::size_t length) const;

 protected:
  keywords_base();
  ~keywords_base();

  // For Init: inserts keys[0..count) in order, each with its position as its
  // index. An entry already present keeps its index (nothing is cleared).
  void Insert(const C* const* keys, std::size_t count) const;
  template <std::size_t N>
  void Insert(const C* const (&keys)[N]) const {
    Insert(keys, N);
  }

  // Keyword to index; byte-wise order. Filled once, then only read.
  mutable std::map<S, int32_t, std::less<>> map_;

 private:
  // Fills the table under the lock unless it is already full.
  void Fill() const;

  mutable std::mutex lock_;
  // Set (release) once the map is complete; a reader that sees it set
  // (acquire) searches the map without the lock.
  mutable std::atomic<bool> filled_{false};
};

extern template class keywords_base<std::string, char>;

// The narrow keyword table: records open with '{' and close their header
// with '}'. Init stays pure; each domain's table overrides it.
class TYPES_API KeywordsA : public keywords_base<std::string, char> {
 public:
  KeywordsA();
  char GetOpenChar() const override;
  char GetCloseChar() const override;
};

}  // namespace TML
}  // namespace Wrenlib

#endif  // TYPES_ELEMENTS_KEYWORDTABLE_H_
