// Connection errors: why two connectors may not be joined or a system could
// not be rebuilt, each with the connectors concerned, collected in a list
// that the host shows to the user.
//
// Error is one entry; Error::FilterParameters selects entries by level and
// type; Errors is the list. While a check runs, the caller registers an
// Errors::RecipientConnectors with the list; when the recipient goes away,
// its connectors are added to every entry made in between.
//
// Every user-visible word comes from the host's text tables by number
// (TypesDll::String::fromMsgW, fromDlgW); the list is shown through the hook
// StaticFunctions::_fnShowMessage. Nothing here logs, and nothing throws
// but std::bad_alloc when memory runs out.
//
// Not locked: one thread at a time per list.
#ifndef TYPES_MEP_ERRORS_H_
#define TYPES_MEP_ERRORS_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Types/MEP/ConnectorID.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API Error {
 public:
  // Which entries are shown or copied. An empty set imposes nothing;
  // exclusions win over inclusions.
  struct FilterParameters {
    bool unique = false;  // entries of equal key count once
    std::set<int> levelsToInclude;
    std::set<int> typesToInclude;
    std::set<int> levelsToExclude;
    std::set<int> typesToExclude;
  };

  Error() = default;
  // An entry with its key already built.
  Error(const std::wstring& text_value, int32_t level_value, int32_t type_value,
        const std::vector<ConnectorID>& connectors_value = {});

  // Whether the filter lets this entry through (levels first, then types).
  bool isMatching(const FilterParameters& filter) const;
  // The text for the user: the host's prefix of the level and ": ", the
  // host's message of the type filled with the text (type 3 shows its
  // message alone), and the connectors as " <item:port&item:port>".
  std::wstring toString() const;

  std::wstring key;   // identity for de-duplication, see setKey
  std::wstring text;  // the detail; for a failed rule the two names joined by " <-> "
  int32_t level = 0;  // 0 is an error; other levels are not counted as errors
  // What failed: 0 free text, 1 domains, 2 system types, 4 profiles (the
  // rules make 1, 2 and 4; the host makes 0, 3 and 5).
  int32_t type = 0;
  std::vector<ConnectorID> connectors;

 private:
  friend class Errors;
  // Level, type and number of connectors in decimal, each connector's model
  // and item in decimal, then the text, without separators.
  void setKey();
};

class TYPES_API Errors {
 public:
  // Registered with a list for as long as it lives. When it goes away while
  // it is the newest recipient of its list, its connectors are appended, in
  // order, to every entry added since it was made. One that goes away under
  // a newer recipient only leaves the list's stack. Outliving its list is
  // harmless.
  class TYPES_API RecipientConnectors {
   public:
    RecipientConnectors(Errors& errors_value, const std::vector<ConnectorID>& connectors_value);
    ~RecipientConnectors();
    RecipientConnectors(const RecipientConnectors&) = delete;
    RecipientConnectors& operator=(const RecipientConnectors&) = delete;

    size_t count = 0;          // entries the list held at registration
    Errors* errors = nullptr;  // the list; null once the list is gone
    std::vector<ConnectorID> connectors;
  };

  Errors() = default;
  // Copies the entries only: recipients belong to the list they were
  // registered with.
  Errors(const Errors& other);
  Errors& operator=(const Errors& other);
  // Recipients still registered are told that the list is gone.
  ~Errors();

  // Whether some entry has level 0, and how many do.
  bool hasErrors() const;
  int errorCount() const;
  // Copies of the entries that `filter` lets through, in list order; with
  // `unique` each key once (the first entry of it) and ordered by key.
  std::vector<Error> getFilteredList(const Error::FilterParameters& filter) const;
  // Hands the list to the host's display: without arguments under an empty
  // title with unique set and no other filter. Nothing while the hook is
  // unset.
  void show() const;
  void show(const std::wstring& title, const Error::FilterParameters& filter) const;
  // Appends `id` to the connectors of the last entry and rebuilds its key;
  // nothing on an empty list.
  void addConnectorToLastEntry(const ConnectorID& id);

  // In the order added.
  std::vector<Error> entries;

 private:
  friend class RecipientConnectors;
  void addRecepientObject(RecipientConnectors* recipient);
  void removeRecepientObject(RecipientConnectors* recipient);

  // A stack: only the newest recipient adds its connectors.
  std::vector<RecipientConnectors*> recipients;
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_ERRORS_H_
