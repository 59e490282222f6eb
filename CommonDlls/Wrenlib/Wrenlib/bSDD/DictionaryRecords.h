// Records of the data dictionary's dictionary-level replies: the list of
// dictionaries, the class list of one dictionary and the property list of one
// dictionary. Field names are the member names of the service's JSON replies.
//
// Every record is a plain value (copy and move; lists own their items). A
// fresh record has empty texts and lists, zero integers and unset optionals.
// Each `read` takes the record's node of a parsed reply (ReplyTree.h) and
// reads the members it lists, in declaration order, by the rules of
// MemberTable.h: an absent member leaves its field as it was, lists are
// appended to, never emptied first. Readers neither log nor catch: a member
// that should be a number or a bool but does not convert raises
// boost::property_tree::ptree_bad_data to the caller.
#ifndef WRENLIB_BSDD_DICTIONARYRECORDS_H_
#define WRENLIB_BSDD_DICTIONARYRECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"
#include "Wrenlib/bSDD/ReplyTree.h"

namespace bSDD {

// One item of "availableLanguages".
struct WRENLIB_API LanguageItem {
  std::wstring code;
  std::wstring name;

  void read(const ReplyTree& node);
};

// The eighteen members that describe a dictionary, shared by the records
// below. "status" is an optional text in DictionaryContract_v1 and a plain
// text in the class-list and property-list replies. Required, so that their
// absence makes the reader false: "code", "uri", "name", "version",
// "organizationCodeOwner", "organizationNameOwner", "defaultLanguageCode",
// "isLatestVersion" and "isVerified".
template <typename StatusText>
struct DictionaryDescription {
  std::wstring code;
  std::wstring uri;
  std::wstring name;
  std::wstring version;
  std::wstring organizationCodeOwner;
  std::wstring organizationNameOwner;
  std::wstring changeRequestEmail;
  std::wstring defaultLanguageCode;
  std::optional<bool> isLatestVersion;
  std::optional<bool> isVerified;
  std::wstring license;
  std::wstring licenseUrl;
  std::wstring qualityAssuranceProcedure;
  std::wstring qualityAssuranceProcedureUrl;
  StatusText status;
  std::wstring moreInfoUrl;
  std::wstring releaseDate;
  std::wstring lastUpdatedUtc;
};

// One dictionary of the list of dictionaries. `read` is false when a
// required member is absent.
struct WRENLIB_API DictionaryContract_v1 : DictionaryDescription<std::optional<std::wstring>> {
  std::vector<LanguageItem> availableLanguages;

  bool read(const ReplyTree& node);
};

// The list of dictionaries. `read` is false when "count" is present and
// differs from the number of dictionaries held after reading, those read
// into the record before included.
struct WRENLIB_API DictionaryResponseContract_v1 {
  int32_t totalCount = 0;
  int32_t offset = 0;
  int32_t count = 0;
  std::vector<DictionaryContract_v1> dictionaries;

  bool read(const ReplyTree& node);
};

// One class of a dictionary's class list with the classes nested below it,
// read by the same reader at every level. `read` is always true.
struct WRENLIB_API ClassListItemContract_v1_Classes {
  ClassListItemContract_v1_Classes() = default;
  ClassListItemContract_v1_Classes(const ClassListItemContract_v1_Classes&) = default;
  ClassListItemContract_v1_Classes(ClassListItemContract_v1_Classes&&) = default;
  // `other` may lie among this class's own nested classes. A failed copy
  // leaves this class as it was.
  ClassListItemContract_v1_Classes& operator=(const ClassListItemContract_v1_Classes& other);
  ClassListItemContract_v1_Classes& operator=(ClassListItemContract_v1_Classes&& other) noexcept;
  // Exchanges every member with `other`.
  void swap(ClassListItemContract_v1_Classes& other) noexcept;

  std::wstring uri;
  std::wstring code;
  std::wstring name;
  std::wstring classType;
  std::wstring referenceCode;
  std::wstring parentClassCode;
  std::wstring descriptionPart;
  std::vector<ClassListItemContract_v1_Classes> children;

  bool read(const ReplyTree& node);
};

// One dictionary with its class list. `read` is false when a required member
// of the description is absent, or when "classesCount" is present and
// differs from the number of classes (top-level ones) held after reading.
struct WRENLIB_API DictionaryClassesResponseContract_v1_Classes
    : DictionaryDescription<std::wstring> {
  std::vector<ClassListItemContract_v1_Classes> classes;
  int32_t classesTotalCount = 0;
  int32_t classesOffset = 0;
  int32_t classesCount = 0;

  bool read(const ReplyTree& node);
};

// One property of a dictionary's property list. `read` is always true.
struct WRENLIB_API PropertyListItem {
  std::wstring uri;
  std::wstring code;
  std::wstring name;
  std::wstring descriptionPart;

  bool read(const ReplyTree& node);
};

// One dictionary with its property list. `read` is false when a required
// member of the description is absent, or when "propertiesCount" is present
// and differs from the number of properties held after reading.
struct WRENLIB_API DictionaryPropertiesResponseContract_v1 : DictionaryDescription<std::wstring> {
  std::vector<PropertyListItem> properties;
  int32_t propertiesTotalCount = 0;
  int32_t propertiesOffset = 0;
  int32_t propertiesCount = 0;

  bool read(const ReplyTree& node);
};

}  // namespace bSDD

#endif  // WRENLIB_BSDD_DICTIONARYRECORDS_H_
