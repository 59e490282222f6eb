/*
 * Builds connection-error entries, filters them and hands the list to the host's display. Each
 * Error keeps a key built from its fields that unique filtering groups by, so any change to its
 * connectors must rebuild it. Errors holds the entries and a stack of recipients. Each recipient
 * records the entry count when made, and when the newest goes away its connectors are appended to
 * every entry added since.
 */
#include "Types/MEP/Errors.h"

#include <algorithm>
#include <map>

#include "Types/Base/Format.h"
#include "Types/Base/HostTexts.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/MEP/StaticFunctions.h"

namespace TypesDll {
namespace MEP {

namespace {

// The host's dialog text that opens an entry of `level`; 0 for none.
int LevelPrefixText(int32_t level) {
  // Levels other than 0, 1 and 2 give 0, so toString writes neither a prefix nor the ": " after
  // it.
  switch (level) {
    case 0:
      return 886;
    case 1:
      return 97;
    case 2:
      return 98;
    default:
      return 0;
  }
}

// The host's message text of an entry of `type`; 0 for none.
int TypeMessage(int32_t type) {
  // Type 0 and types above 5 give 0. toString gives type 0 the pattern "{0}" itself, while another
  // unknown type gets no pattern and its text is left out.
  switch (type) {
    case 1:
      return 1455;
    case 2:
      return 1376;
    case 3:
      return 1463;
    case 4:
      return 1462;
    case 5:
      return 1466;
    default:
      return 0;
  }
}

}  // namespace

Error::Error(const std::wstring& text_value, int32_t level_value, int32_t type_value,
             const std::vector<ConnectorID>& connectors_value)
    : text(text_value), level(level_value), type(type_value), connectors(connectors_value) {
  setKey();
}

void Error::setKey() {
  // Example: level 0, type 1, one connector of model 2 and item 15, text "x" gives "0"+"1"+"1",
  // then "2"+"15", then "x", which is "011215x". Ports are not part of the key.
  key = std::to_wstring(level) + std::to_wstring(type) + std::to_wstring(connectors.size());
  for (const ConnectorID& id : connectors) {
    key += std::to_wstring(id.model);
    key += std::to_wstring(id.item);
  }
  key += text;
}

bool Error::isMatching(const FilterParameters& filter) const {
  // A non-empty exclusion set decides the level alone and the inclusion set is then not read: with
  // levelsToExclude {1} and levelsToInclude {0}, level 2 passes.
  if (!filter.levelsToExclude.empty()) {
    if (filter.levelsToExclude.count(level) != 0) return false;
  } else if (!filter.levelsToInclude.empty() && filter.levelsToInclude.count(level) == 0) {
    return false;
  }
  if (!filter.typesToExclude.empty()) return filter.typesToExclude.count(type) == 0;
  if (!filter.typesToInclude.empty()) return filter.typesToInclude.count(type) != 0;
  return true;
}

std::wstring Error::toString() const {
  // A pattern that cannot be filled for want of memory is no empty message:
  // running out passes to the caller.
  const ::TypesDll::internal::PassesOutOfMemory passes;
  std::wstring result;
  if (const int prefix = LevelPrefixText(level)) result = String::fromDlgW(prefix, 0);
  if (!result.empty()) result += L": ";

  std::wstring pattern;
  if (type == 0) {
    pattern = L"{0}";
  } else if (type == 3) {
    // Shown as the host words it; the entry's own text stays hidden.
    result += String::fromMsgW(TypeMessage(type));
  } else if (const int message = TypeMessage(type)) {
    pattern = String::fromMsgW(message);
  }
  if (!pattern.empty()) result += String::format(pattern, String::any(text));

  if (!connectors.empty()) {
    result += L" <";
    for (const ConnectorID& id : connectors) {
      result += std::to_wstring(id.item) + L":" + std::to_wstring(id.port) + L"&";
    }
    // The loop leaves a trailing '&', which is replaced here: items 5 port 1 and 7 port 2 give "
    // <5:1&7:2>". The list is not empty, so back() exists.
    result.back() = L'>';
  }
  return result;
}

Errors::RecipientConnectors::RecipientConnectors(Errors& errors_value,
                                                 const std::vector<ConnectorID>& connectors_value)
    : connectors(connectors_value) {
  errors_value.addRecepientObject(this);
}

Errors::RecipientConnectors::~RecipientConnectors() {
  // Null when the list was destroyed first or has already removed this recipient.
  if (errors != nullptr) errors->removeRecepientObject(this);
}

// Recipients are not copied: the copy's destructor would otherwise null their back-pointer while
// the first list still holds them.
Errors::Errors(const Errors& other) : entries(other.entries) {}

Errors& Errors::operator=(const Errors& other) {
  entries = other.entries;
  return *this;
}

Errors::~Errors() {
  // Without this, a recipient that outlives its list would call removeRecepientObject on freed
  // memory.
  for (RecipientConnectors* recipient : recipients) recipient->errors = nullptr;
}

bool Errors::hasErrors() const {
  return std::any_of(entries.begin(), entries.end(),
                     [](const Error& entry) { return entry.level == 0; });
}

int Errors::errorCount() const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [](const Error& entry) { return entry.level == 0; }));
}

std::vector<Error> Errors::getFilteredList(const Error::FilterParameters& filter) const {
  std::vector<Error> result;
  if (!filter.unique) {
    for (const Error& entry : entries) {
      if (entry.isMatching(filter)) result.push_back(entry);
    }
    return result;
  }
  // emplace keeps the first entry of each key, and the result follows the map's ascending key
  // order, not list order.
  std::map<std::wstring, const Error*> byKey;  // the first entry of each key
  for (const Error& entry : entries) {
    if (entry.isMatching(filter)) byKey.emplace(entry.key, &entry);
  }
  result.reserve(byKey.size());
  for (const auto& kept : byKey) result.push_back(*kept.second);
  return result;
}

void Errors::show() const {
  Error::FilterParameters filter;
  filter.unique = true;
  show(std::wstring(), filter);
}

void Errors::show(const std::wstring& title, const Error::FilterParameters& filter) const {
  if (StaticFunctions::_fnShowMessage != nullptr)
    StaticFunctions::_fnShowMessage(title, filter, *this);
}

void Errors::addConnectorToLastEntry(const ConnectorID& id) {
  if (entries.empty()) return;
  entries.back().connectors.push_back(id);
  entries.back().setKey();
}

void Errors::addRecepientObject(RecipientConnectors* recipient) {
  // count is the index of the first entry that this recipient will extend.
  recipient->count = entries.size();
  recipient->errors = this;
  recipients.push_back(recipient);
}

void Errors::removeRecepientObject(RecipientConnectors* recipient) {
  if (recipients.empty()) return;
  if (recipients.back() != recipient) {
    // Not the newest: its connectors are not added, but the stack must not
    // keep a pointer to a recipient that is going away.
    recipients.erase(std::remove(recipients.begin(), recipients.end(), recipient),
                     recipients.end());
    recipient->errors = nullptr;
    return;
  }
  // With count 2 and five entries, entries 2, 3 and 4 get the connectors; if the list has shrunk
  // below count, none do.
  for (size_t i = recipient->count; i < entries.size(); ++i) {
    Error& entry = entries[i];
    entry.connectors.insert(entry.connectors.end(), recipient->connectors.begin(),
                            recipient->connectors.end());
    entry.setKey();
  }
  recipients.pop_back();
  recipient->errors = nullptr;
}

}  // namespace MEP
}  // namespace TypesDll
