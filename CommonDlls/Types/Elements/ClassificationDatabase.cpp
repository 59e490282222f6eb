#include "Types/Elements/ClassificationDatabase.h"

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/ForEachToken.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/TreeTeardown.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Elements/internal/ClassificationDatabase.h"
#include "Types/Elements/internal/XmlDocument.h"
#include "Types/Platform/PathMapper.h"

namespace TypesDll {
namespace ItemClassification {

using Database::Data;
using Database::DataEntry;
using Database::Rule;
using DatabaseList = std::vector<Database::File>;

namespace {

[[noreturn]] void ThrowNotFound() { throw std::runtime_error("not found"); }

// The first entry of the subtree in pre-order whose code is `code`; null
// when there is none. In prefix mode a subtree whose non-empty code does not
// occur within `code` is given up.
const DataEntry* FindIn(const DataEntry& entry, const std::string& code, bool prefix) {
  if (entry.code == code) return &entry;
  if (prefix && !entry.code.empty() && code.find(entry.code) == std::string::npos) return nullptr;
  for (const DataEntry& child : entry.children) {
    if (const DataEntry* found = FindIn(child, code, prefix)) return found;
  }
  return nullptr;
}

// Files a new entry below the deepest entry that one of the prefixes names,
// descending one prefix at a time; prefixes not longer than `start` are
// already behind.
void FileEntry(DataEntry& at, const std::string& code, uint64_t start,
               const std::string& description, const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes) {
    if (prefix.size() <= start) continue;
    const DataEntry* found = FindIn(at, prefix, true);
    if (found == nullptr || found == &at) continue;
    FileEntry(const_cast<DataEntry&>(*found), code, prefix.size(), description, prefixes);
    return;
  }
  at.children.emplace_back(code, description);
}

// The prefixes of a code split into `pieces`, each piece but the first
// joined by the separator that ended the piece before it (left out while the
// prefix so far is empty).
std::vector<std::string> Prefixes(const std::vector<std::string>& pieces,
                                  const std::string& separators_after) {
  std::vector<std::string> prefixes;
  prefixes.reserve(pieces.size());
  std::string prefix;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && !prefix.empty()) prefix += separators_after[i - 1];
    prefix += pieces[i];
    prefixes.push_back(prefix);
  }
  return prefixes;
}

// A 32-bit decimal integer with an optional sign and optional blanks around
// it, as the attributes of a date must be.
bool ParseInt(const std::string& text, int32_t& value) {
  std::size_t i = 0;
  auto space = [&text](std::size_t at) {
    return at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n');
  };
  while (space(i)) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t digits = i;
  int64_t number = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number = number * 10 + (text[i++] - '0');
    if (number > int64_t{1} << 31) return false;
  }
  if (i == digits) return false;
  while (space(i)) ++i;
  if (i != text.size()) return false;
  if (negative) number = -number;
  if (number > INT32_MAX) return false;
  value = static_cast<int32_t>(number);
  return true;
}

DataEntry ReadNode(const Xml::Element& node) {
  const std::string* code = node.attribute("Code");
  const std::string* description = node.attribute("Description");
  DataEntry entry(code ? *code : std::string(), description ? *description : std::string());
  for (const Xml::Element& child : node.children) {
    if (child.name == "Node") entry.children.push_back(ReadNode(child));
  }
  return entry;
}

// Fills `rule` from a "Group"; false when a required element or attribute
// is missing or a date attribute is not an integer.
bool ReadGroup(const Xml::Element& group, Rule& rule) {
  auto text = [&group](const char* key, std::string& out) {
    const Xml::Element* element = group.child(key);
    if (element == nullptr) return false;
    out = element->text;
    return true;
  };
  ClassificationReference& reference = rule.relReference.reference;
  Classification& classification = reference.classification;
  if (!text("Name", rule.name) || !text("Description", rule.description) ||
      !text("RelAssociatesClassificationName", rule.relReference.name) ||
      !text("ClassificationReferenceLocation", reference.location) ||
      !text("ClassificationSource", classification.source) ||
      !text("ClassificationName", classification.name) ||
      !text("ClassificationEdition", classification.edition)) {
    return false;
  }
  for (const Xml::Element& child : group.children) {
    if (child.name == "ClassificationDate") {
      const std::string* day = child.attribute("Day");
      const std::string* month = child.attribute("Month");
      const std::string* year = child.attribute("Year");
      Date date;
      if (!day || !month || !year || !ParseInt(*day, date.day) || !ParseInt(*month, date.month) ||
          !ParseInt(*year, date.year)) {
        return false;
      }
      classification.date = date;
    } else if (child.name == "Type") {
      for (const Xml::Element& name : child.children) {
        if (name.name == "ClassName") rule.classNames.push_back(name.text);
      }
    } else if (child.name == "DataSet") {
      for (const Xml::Element& part : child.children) {
        if (part.name == "HeaderName") {
          const std::string* code = part.attribute("Code");
          const std::string* description = part.attribute("Description");
          if (!code || !description) return false;
          rule.data.headerCode = *code;
          rule.data.headerDescription = *description;
        } else if (part.name == "ListOfNodes") {
          for (const Xml::Element& node : part.children) {
            if (node.name == "Node") rule.data.root.children.push_back(ReadNode(node));
          }
        }
      }
    }
  }
  return true;
}

Xml::Element TextElement(const char* name, const std::string& text) {
  Xml::Element element;
  element.name = name;
  element.text = text;
  return element;
}

Xml::Element NodeElement(const DataEntry& entry) {
  Xml::Element node;
  node.name = "Node";
  node.attributes = {{"Code", entry.code}, {"Description", entry.description}};
  for (const DataEntry& child : entry.children) node.children.push_back(NodeElement(child));
  return node;
}

Xml::Element GroupElement(const Rule& rule) {
  const ClassificationReference& reference = rule.relReference.reference;
  const Classification& classification = reference.classification;
  Xml::Element group;
  group.name = "Group";
  auto& out = group.children;
  out.push_back(TextElement("RelAssociatesClassificationName", rule.relReference.name));
  out.push_back(TextElement("ClassificationReferenceLocation", reference.location));
  out.push_back(TextElement("ClassificationSource", classification.source));
  out.push_back(TextElement("ClassificationName", classification.name));
  out.push_back(TextElement("ClassificationEdition", classification.edition));
  Xml::Element date;
  date.name = "ClassificationDate";
  date.attributes = {{"Day", std::to_string(classification.date.day)},
                     {"Month", std::to_string(classification.date.month)},
                     {"Year", std::to_string(classification.date.year)}};
  out.push_back(std::move(date));
  out.push_back(TextElement("Name", rule.name));
  out.push_back(TextElement("Description", rule.description));
  Xml::Element type;
  type.name = "Type";
  for (const std::string& name : rule.classNames) {
    type.children.push_back(TextElement("ClassName", name));
  }
  out.push_back(std::move(type));
  Xml::Element header;
  header.name = "HeaderName";
  header.attributes = {{"Code", rule.data.headerCode},
                       {"Description", rule.data.headerDescription}};
  Xml::Element nodes;
  nodes.name = "ListOfNodes";
  for (const DataEntry& child : rule.data.root.children) {
    nodes.children.push_back(NodeElement(child));
  }
  Xml::Element data_set;
  data_set.name = "DataSet";
  data_set.children.push_back(std::move(header));
  data_set.children.push_back(std::move(nodes));
  out.push_back(std::move(data_set));
  return group;
}

// Letters, digits, "-" and "_": a language code that can become part of a
// file name without naming another folder or file.
bool IsPlainToken(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// The process-wide list and the mutex that guards its creation and release.
struct DatabaseState {
  std::mutex lock;
  std::shared_ptr<DatabaseList> list;
  // The list getClassifications handed out while no load got an answer to
  // every read: kept alive for the reference it gave until the lists are
  // released, and kept for nothing else.
  std::shared_ptr<DatabaseList> handedOut;
};

DatabaseState& State() {
  static DatabaseState state;
  return state;
}

// The list, loaded on first use; the caller's owner keeps it alive. It is
// loaded apart and published whole, under the lock throughout: a load that
// runs out of memory (anywhere, also inside a database's own load or a
// folder's listing, whose guards let it through to the caller's) publishes
// nothing, and the next request loads again, instead of keeping a list
// without a folder, a database or a translation for the rest of the
// process. So does a load in which a read got no answer (NoAnswer.h: the
// registry for the folders, a folder's listing, a database or translation
// file): the list it read is this call's alone.
std::shared_ptr<DatabaseList> Databases() {
  DatabaseState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.list) return state.list;
  auto loaded = std::make_shared<DatabaseList>();
  const bool answered = ::TypesDll::internal::OrWithoutAnswer(false, [&loaded] {
    // The folders as UTF-8, so that every path built from them follows the
    // one rule by which narrow paths reach the file system, whatever
    // characters the folder and the file names hold.
    const std::string language = getLanguage();
    for (Folders folder : {COMMONCLASSIFICATIONSDIR, USERCLASSIFICATIONSDIR}) {
      internal::loadClassificationFolder(
          Convert::UTF16ToUTF8(::TypesDll::internal::KnownFolderW(folder, L"")), *loaded, language);
    }
    return true;
  });
  if (answered) state.list = loaded;
  return loaded;
}

// Fills `reference` from the first database and group with an entry of
// exactly `code`, and `association` (when given) with the group's
// association name, under the one guard: running out of memory gives
// false with both as they were. The list is held alive for the look-up.
bool Resolve(const std::string& code, ClassificationReference& reference,
             std::string* association) {
  return ::TypesDll::internal::OrOnException(false, [&] {
    const std::shared_ptr<DatabaseList> owner = Databases();
    for (const Database::File& database : *owner) {
      for (const Rule& group : database.groups) {
        const DataEntry* entry = FindIn(group.data.root, code, false);
        if (entry == nullptr) continue;
        // Made apart and moved in once nothing is left that can fail.
        ClassificationReference found = group.relReference.reference;
        found.identification = entry->code;
        found.name = entry->description;
        std::string name = association != nullptr ? group.relReference.name : std::string();
        reference = std::move(found);
        if (association != nullptr) association->swap(name);
        return true;
      }
    }
    return false;
  });
}

}  // namespace

namespace Database {

DataEntry::DataEntry(std::string code, std::string description)
    : code(std::move(code)), description(std::move(description)) {}

DataEntry::~DataEntry() {
  ::TypesDll::internal::TakeApartTree(children, [](DataEntry& entry) { return &entry.children; });
}

// Both assignments build the new value apart before they swap it in:
// `other` may lie in the children that the swap hands over to the local, and
// would go with them. The old children go with the local, without recursing.
// Given itself, the copy does nothing, so its nodes stay where they are.
DataEntry& DataEntry::operator=(const DataEntry& other) {
  if (this == &other) return *this;
  DataEntry copy(other);
  swap(copy);
  return *this;
}

DataEntry& DataEntry::operator=(DataEntry&& other) noexcept {
  DataEntry taken(std::move(other));
  swap(taken);
  return *this;
}

void DataEntry::swap(DataEntry& other) noexcept {
  code.swap(other.code);
  description.swap(other.description);
  children.swap(other.children);
}

bool DataEntry::empty() const { return code.empty() && description.empty(); }

std::string DataEntry::getVisibleName() const { return code + " " + description; }

DataEntry& DataEntry::findEntry(const std::string& code, bool prefix) {
  return const_cast<DataEntry&>(static_cast<const DataEntry&>(*this).findEntry(code, prefix));
}

const DataEntry& DataEntry::findEntry(const std::string& code, bool prefix) const {
  const DataEntry* found = FindIn(*this, code, prefix);
  if (found == nullptr) ThrowNotFound();
  return *found;
}

void DataEntry::forEach(std::function<void(DataEntry&)> function) {
  function(*this);
  // By index: the function may add children.
  for (std::size_t i = 0; i < children.size(); ++i) children[i].forEach(function);
}

void DataEntry::addEntry(const std::string& code, uint64_t start, const std::string& description,
                         boost::optional<char> separator) {
  if (!separator) return;
  std::vector<std::string> pieces;
  String::ForEachToken(
      *separator, [&pieces](const char* piece) { pieces.emplace_back(piece); }, code);
  const std::string after(pieces.empty() ? 0 : pieces.size() - 1, *separator);
  FileEntry(*this, code, start, description, Prefixes(pieces, after));
}

void DataEntry::addEntry(const std::string& code, uint64_t start, const std::string& description,
                         const std::string& separators) {
  if (separators.empty()) return;
  std::vector<std::string> pieces(1);
  std::string after;
  for (char c : code) {
    if (separators.find(c) != std::string::npos) {
      after += c;
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  FileEntry(*this, code, start, description, Prefixes(pieces, after));
}

void Data::addEntry(const std::string& code, const std::string& description,
                    boost::optional<char> separator) {
  root.addEntry(code, 0, description, separator);
}

void Data::addEntry(const std::string& code, const std::string& description,
                    const std::string& separators) {
  root.addEntry(code, 0, description, separators);
}

DataEntry& Rule::findEntry(const std::string& code) { return data.root.findEntry(code, false); }

void File::clear() {
  name.clear();
  groups.clear();
}

bool File::empty() const { return groups.empty(); }

bool File::load(const std::string& path) {
  // Read into a database of its own, handed over at the end: `path` may be
  // one of this database's texts. A load that breaks off (a database too
  // large for the memory left) keeps no group.
  File loaded;
  const bool ok = ::TypesDll::internal::OrOnException(
      false, [&] { return internal::LoadDatabaseFile(path, loaded); });
  if (!ok) loaded.groups.clear();
  name.swap(loaded.name);
  groups.swap(loaded.groups);
  return ok;
}

// The whole text is made before the file is touched: a save that fails for
// want of memory leaves the file as it was.
bool File::save(const std::string& path) const {
  return ::TypesDll::internal::OrOnException(false, [&] {
    return ::TypesDll::File::save_to_file(path, internal::SaveDatabaseText(*this), true);
  });
}

DataEntry& File::findEntry(const std::string& code, Rule*& rule) {
  for (Rule& group : groups) {
    if (const DataEntry* found = FindIn(group.data.root, code, false)) {
      rule = &group;
      return const_cast<DataEntry&>(*found);
    }
  }
  ThrowNotFound();
}

}  // namespace Database

std::vector<Database::File>& getClassifications() {
  const ::TypesDll::internal::PassesOutOfMemory passes;
  std::shared_ptr<DatabaseList> loaded = Databases();
  DatabaseState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.list) return *state.list;
  // A list loaded without an answer to every read: the reference must stay
  // valid until the release, so the first such list is kept for it and
  // also serves each later call that gets no answer either.
  if (!state.handedOut) state.handedOut = std::move(loaded);
  return *state.handedOut;
}

void clearAllClassificationDatabases() {
  std::shared_ptr<DatabaseList> released;
  std::shared_ptr<DatabaseList> handed_out;
  {
    DatabaseState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    released.swap(state.list);
    handed_out.swap(state.handedOut);
  }
  // The databases are freed here, outside the lock, unless a look-up still
  // holds them.
}

bool getRelClassificationReferenceByCode(const std::string& code,
                                         ClassificationReference& reference) {
  return Resolve(code, reference, nullptr);
}

bool getRelClassificationReferenceByCode(const std::string& code,
                                         RelClassificationReference& reference) {
  return Resolve(code, reference.reference, &reference.name);
}

namespace internal {

bool LoadDatabaseText(const std::string& text, Database::File& database) {
  database.clear();
  Xml::Element root;
  if (!Xml::Parse(text, root) || root.name != "Classification") return false;
  if (const std::string* name = root.attribute("Name")) database.name = *name;
  for (const Xml::Element& child : root.children) {
    if (child.name != "Group") continue;
    Rule rule;
    if (!ReadGroup(child, rule)) break;
    database.groups.push_back(std::move(rule));
  }
  return !database.groups.empty();
}

std::string SaveDatabaseText(const Database::File& database) {
  Xml::Element root;
  root.name = "Classification";
  root.attributes = {{"Name", database.name}};
  for (const Rule& rule : database.groups) root.children.push_back(GroupElement(rule));
  // Line ends as a text-mode file of the system has them.
  return Xml::Write(root, "\r\n");
}

void loadClassificationFolder(const std::string& folder, std::vector<Database::File>& list,
                              const std::string& language) {
  if (folder.empty()) return;
  std::string pattern = folder;
  if (pattern.back() != '\\') pattern += '\\';
  pattern += "*.xml";
  const bool translate = IsPlainToken(language);
  // Walked through the form that runs the visit as the library's own code:
  // the exported walk runs its callback as the caller's, outside the guards
  // of the load, where a database that runs out of memory would read as one
  // that does not load and be skipped.
  ::TypesDll::path_rules::EnumerateFilesAnswered(
      pattern,
      [&](const std::string& path) {
        Database::File database;
        if (!LoadDatabaseFile(path, database)) return true;
        if (translate) {
          std::string translations = path;
          ::TypesDll::File::cut_extension(translations);
          loadClassificationTranslations(translations + "." + language, database);
        }
        list.push_back(std::move(database));
        return true;
      },
      false, ::TypesDll::File::files);
}

bool LoadDatabaseFile(const std::string& path, Database::File& database) {
  std::string text;
  return ::TypesDll::internal::LoadTextAnswered(platform::ToNativePath(path), text, 0) &&
         LoadDatabaseText(text, database);
}

// A file too large for the memory left is one that cannot be read: the
// descriptions stay as they are (those translated before memory ran out
// keep their translation). A read that got no answer is carried past the
// guard to the list's load.
void loadClassificationTranslations(const std::string& path, Database::File& database) {
  using ::TypesDll::internal::NoAnswer;
  ::TypesDll::internal::OrOnExceptionCarrying<NoAnswer>(false, [&](auto& unanswered) {
    std::string text;
    if (!unanswered.Run([&] {
          return ::TypesDll::internal::LoadTextAnswered(platform::ToNativePath(path), text, 0);
        })) {
      return false;
    }
    std::unordered_map<std::string, std::string> translations;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      const bool ended = end != std::string::npos;
      if (!ended) end = text.size();
      std::string line = text.substr(start, end - start);
      // A text-mode read drops the "\r" of each "\r\n".
      if (ended && !line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos) {
        translations.emplace(line.substr(0, tab), line.substr(tab + 1));
      }
      start = end + 1;
    }
    if (translations.empty()) return false;
    for (Rule& group : database.groups) {
      group.data.root.forEach([&translations](DataEntry& entry) {
        auto found = translations.find(entry.code);
        if (found != translations.end()) entry.description = found->second;
      });
    }
    return true;
  });
}

}  // namespace internal

}  // namespace ItemClassification
}  // namespace TypesDll
