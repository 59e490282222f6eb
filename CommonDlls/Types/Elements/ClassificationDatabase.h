// Classification databases: the entries of a classification system (codes
// with descriptions, as a tree) and what a reference to the system needs,
// kept as XML files in the two "Classifications\" folders.
//
// The first look-up loads every database of the common folder and then of
// the user's folder once, translates each with the file named after the
// database and the user's language, and keeps the list for the process; a
// code then becomes a filled ClassificationReference. The same classes build
// databases in memory (entries filed by separator characters) and write them
// back as XML.
//
// XML form (root "Classification" with attribute "Name"; per "Group" the
// texts "Name", "Description", "RelAssociatesClassificationName",
// "ClassificationReferenceLocation", "ClassificationSource",
// "ClassificationName" and "ClassificationEdition", the optional
// "ClassificationDate" with attributes "Day", "Month" and "Year", "Type" with
// "ClassName" texts and "DataSet" with "HeaderName" (attributes "Code",
// "Description") and "ListOfNodes" of nested "Node" elements (attributes
// "Code", "Description")). Texts are the bytes of the file as they stand and
// compare byte for byte. The reader resolves no document type or external
// entity and refuses nesting beyond 256 levels.
//
// Failures: load and save give false, look-ups by code give false, also
// when memory runs out; getClassifications lets std::bad_alloc out. A load
// of the list that runs out of memory keeps nothing: the next request loads
// again. The findEntry members throw std::runtime_error("not found") (a
// std::exception).
//
// Threads: one mutex guards the creation and the release of the process-wide
// list; loading runs on the first caller's thread under it. The look-ups by
// code hold the list alive while they read it, so releasing it meanwhile is
// safe for them. The reference that getClassifications hands out is not
// held: the caller must not use it after clearAllClassificationDatabases.
#ifndef TYPES_ELEMENTS_CLASSIFICATIONDATABASE_H_
#define TYPES_ELEMENTS_CLASSIFICATIONDATABASE_H_

#include <boost/optional.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Types/Elements/ItemClassification.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace ItemClassification {
namespace Database {

// One node of the code tree. Copying copies the whole subtree; destroying it
// (and the move assignment, which destroys the old subtree) neither
// recurses with the tree's depth nor allocates.
class TYPES_API DataEntry {
 public:
  DataEntry() = default;
  DataEntry(std::string code, std::string description);
  DataEntry(const DataEntry& other) = default;
  DataEntry(DataEntry&& other) noexcept = default;
  // `other` may lie in this entry's own subtree. A failed copy leaves this
  // entry as it was.
  DataEntry& operator=(const DataEntry& other);
  DataEntry& operator=(DataEntry&& other) noexcept;
  ~DataEntry();

  // Exchanges code, description and children with `other`.
  void swap(DataEntry& other) noexcept;

  // Code and description both empty (children not looked at).
  bool empty() const;
  // code + " " + description.
  std::string getVisibleName() const;

  // The first entry of this subtree, in pre-order, whose code is `code`.
  // With `prefix`, a subtree whose non-empty code does not occur within
  // `code` is given up without searching it. Throws "not found".
  DataEntry& findEntry(const std::string& code, bool prefix);
  const DataEntry& findEntry(const std::string& code, bool prefix) const;

  // Calls `function` on this entry and then on every descendant in
  // pre-order, handing each child's call a copy of the function as it is
  // then. An empty function throws std::bad_function_call.
  void forEach(std::function<void(DataEntry&)> function);

  // Files a new entry (`code`, `description`) below the existing entries
  // whose codes are prefixes of `code` ending at a separator, from the
  // shortest such prefix to the longer ones; prefixes not longer than
  // `start` are passed over. With one separator character the pieces are
  // those of String::ForEachToken; with a separator text every character of
  // it ends a piece. Without a separator (empty optional or empty text)
  // nothing happens.
  void addEntry(const std::string& code, uint64_t start, const std::string& description,
                boost::optional<char> separator);
  void addEntry(const std::string& code, uint64_t start, const std::string& description,
                const std::string& separators);

  std::string code;         // attribute "Code" of a "Node"
  std::string description;  // attribute "Description" of a "Node"
  std::vector<DataEntry> children;
};

// The data set of a group.
class TYPES_API Data {
 public:
  // root.addEntry with start length 0.
  void addEntry(const std::string& code, const std::string& description,
                boost::optional<char> separator);
  void addEntry(const std::string& code, const std::string& description,
                const std::string& separators);

  std::string headerCode;         // attribute "Code" of "HeaderName"
  std::string headerDescription;  // attribute "Description" of "HeaderName"
  DataEntry root;                 // its children: the "Node"s of "ListOfNodes"
};

// One "Group" of a database.
class TYPES_API Rule {
 public:
  // root.findEntry(code, false) of the group's data.
  DataEntry& findEntry(const std::string& code);

  std::string name;                     // "Name"
  std::string description;              // "Description"
  std::vector<std::string> classNames;  // "ClassName"s of "Type"
  Data data;                            // "DataSet"
  // The association name and the reference's location and classification;
  // the reference's identification and name stay empty here.
  RelClassificationReference relReference;
};

// One database.
class TYPES_API File {
 public:
  void clear();
  // No groups.
  bool empty() const;
  // Reads the database at `path` (cleared first). A group that lacks a
  // required element or attribute, or whose date is not made of integers,
  // ends the reading there; the groups before it stay. True when at least
  // one group was read. `path` may be one of the database's texts. Never
  // throws: a database that cannot be held in the memory left gives false
  // and no groups.
  bool load(const std::string& path);
  // Writes the database as XML (tab-indented, every element and attribute
  // written even when empty), replacing the file atomically. False on any
  // failure, running out of memory included.
  bool save(const std::string& path) const;
  // Rule::findEntry on each group in order; the first group that has the
  // code wins and `rule` points to it. Throws "not found".
  DataEntry& findEntry(const std::string& code, Rule*& rule);

  std::string name;  // attribute "Name" of "Classification"
  std::vector<Rule> groups;
};

}  // namespace Database

// The process-wide list of databases, loaded on the first call: the common
// "Classifications\" folder (Folders 5), then the user's (Folders 6). It is
// kept once every read of its load got an answer; a call whose load got
// none (a busy registry, no descriptor free, an I/O error) has the list the
// first such call could read, and the next call loads again. The reference such a call gets
// stays valid until the release, as the kept list's does.
TYPES_API std::vector<Database::File>& getClassifications();
// Releases the list; the next call loads the folders again.
TYPES_API void clearAllClassificationDatabases();

// The first database and group, in list order, with an entry of exactly
// `code`: `reference` becomes the group's reference with identification the
// entry's code and name its description. False, `reference` unchanged, when
// no database has the code or memory runs out. The second form also sets
// the association name.
TYPES_API bool getRelClassificationReferenceByCode(const std::string& code,
                                                   ClassificationReference& reference);
TYPES_API bool getRelClassificationReferenceByCode(const std::string& code,
                                                   RelClassificationReference& reference);

}  // namespace ItemClassification
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_CLASSIFICATIONDATABASE_H_
