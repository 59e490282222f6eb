// Records of the data dictionary's class-level replies: one class, the
// property list of a class, one property value and the answer of a text
// search. Field names are the member names of the service's JSON replies.
//
// Every record is a plain value (copy and move; lists and sets own their
// items). A fresh record has empty texts, lists and sets, zero integers and
// unset optionals. Each `read` takes the record's node of a parsed reply
// (ReplyTree.h) and reads the members it lists, in declaration order, by the
// rules of MemberTable.h: an absent member leaves its field as it was, lists
// are appended to and sets inserted into, never emptied first; ordered text
// sets keep a repeated text once. Readers neither log nor catch: a member
// that should be a number or a bool but does not convert raises
// boost::property_tree::ptree_bad_data to the caller.
#ifndef WRENLIB_BSDD_CLASSRECORDS_H_
#define WRENLIB_BSDD_CLASSRECORDS_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"
#include "Wrenlib/bSDD/ReplyTree.h"

namespace bSDD {

// One value: an allowed value of a property, or the answer of a
// property-value request. `read` is false when "value" is absent.
struct WRENLIB_API PropertyValueContract_v4 {
  std::wstring uri;
  std::wstring code;
  std::wstring value;
  std::wstring description;
  int32_t sortNumber = 0;

  bool read(const ReplyTree& node);
};

// One property of a class. "dataType" is held lower-cased, each UTF-16 unit
// through TypesDll::String::to_lower. `read` is false when "name" is absent.
struct WRENLIB_API ClassProperty {
  std::wstring name;
  std::wstring uri;
  std::wstring description;
  std::wstring definition;
  std::wstring dataType;
  std::wstring dimension;
  std::optional<int32_t> dimensionLength;
  std::optional<int32_t> dimensionMass;
  std::optional<int32_t> dimensionTime;
  std::optional<int32_t> dimensionElectricCurrent;
  std::optional<int32_t> dimensionThermodynamicTemperature;
  std::optional<int32_t> dimensionAmountOfSubstance;
  std::optional<int32_t> dimensionLuminousIntensity;
  std::set<std::wstring> dynamicParameterPropertyCodes;
  std::wstring example;
  std::optional<bool> isDynamic;
  std::optional<bool> isRequired;
  std::optional<bool> isWritable;
  std::optional<double> maxExclusive;
  std::optional<double> maxInclusive;
  std::optional<double> minExclusive;
  std::optional<double> minInclusive;
  std::wstring pattern;
  std::wstring physicalQuantity;
  std::vector<PropertyValueContract_v4> allowedValues;
  std::wstring predefinedValue;
  std::wstring propertyCode;
  std::wstring propertyDictionaryName;
  std::wstring propertyDictionaryUri;
  std::wstring propertyUri;
  std::wstring propertySet;
  std::optional<std::wstring> propertyStatus;
  std::optional<std::wstring> propertyValueKind;
  std::wstring symbol;
  std::set<std::wstring> units;
  std::set<std::wstring> qudtCodes;

  bool read(const ReplyTree& node);
};

// The property list of one class. `read` is false when "classUri" is absent,
// or when "count" is present and differs from the number of properties held
// after reading, those read into the record before included.
struct WRENLIB_API ClassPropertiesContract_v1 {
  int32_t totalCount = 0;
  int32_t offset = 0;
  int32_t count = 0;
  std::wstring classUri;
  std::vector<ClassProperty> classProperties;

  bool read(const ReplyTree& node);
};

// The parent of a class. `read` is false when "uri" is absent.
struct WRENLIB_API ClassReference {
  std::wstring uri;
  std::wstring name;
  std::wstring code;

  bool read(const ReplyTree& node);
};

// One class. `read` is false when one of "activationDateUtc", "code", "name",
// "uri", "status" and "versionDateUtc" is absent. "parentClassReference" and
// "classProperties" each fill the single record the class holds, read from
// that member's own node: an array there has no named members and leaves
// the record as it was.
struct WRENLIB_API ClassContract_v1 {
  std::wstring dictionaryUri;
  std::wstring activationDateUtc;
  std::wstring code;
  std::wstring creatorLanguageCode;
  std::set<std::wstring> countriesOfUse;
  std::wstring countryOfOrigin;
  std::wstring deActivationDateUtc;
  std::wstring definition;
  std::wstring deprecationExplanation;
  std::wstring description;
  std::wstring documentReference;
  std::wstring name;
  std::wstring uri;
  std::set<std::wstring> replacedObjectCodes;
  std::set<std::wstring> replacingObjectCodes;
  std::wstring revisionDateUtc;
  int32_t revisionNumber = 0;
  std::wstring status;
  std::set<std::wstring> subdivisionsOfUse;
  std::wstring uid;
  std::wstring versionDateUtc;
  int32_t versionNumber = 0;
  std::wstring visualRepresentationUri;
  std::wstring classType;
  std::wstring referenceCode;
  std::set<std::wstring> synonyms;
  std::set<std::wstring> relatedIfcEntityNames;
  ClassReference parentClassReference;
  ClassProperty classProperties;

  bool read(const ReplyTree& node);
};

// A class found by a text search. `read` is always true.
struct WRENLIB_API SearchClass {
  std::wstring dictionaryUri;
  std::wstring dictionaryName;
  std::wstring name;
  std::wstring referenceCode;
  std::wstring uri;
  std::wstring classType;
  std::wstring description;
  std::wstring parentClassName;
  std::set<std::wstring> relatedIfcEntityNames;

  bool read(const ReplyTree& node);
};

// A dictionary found by a text search. `read` is false when "uri" or "name"
// is absent.
struct WRENLIB_API SearchDictionary {
  std::wstring uri;
  std::wstring name;

  bool read(const ReplyTree& node);
};

// A property found by a text search. `read` is always true.
struct WRENLIB_API SearchProperty {
  std::wstring dictionaryUri;
  std::wstring dictionaryName;
  std::wstring uri;
  std::wstring name;
  std::wstring description;

  bool read(const ReplyTree& node);
};

// The answer of a text search. `read` is always true; there is no count
// check.
struct WRENLIB_API TextSearchResponseContract_v1 {
  int32_t totalCount = 0;
  int32_t offset = 0;
  int32_t count = 0;
  std::vector<SearchClass> classes;
  std::vector<SearchDictionary> dictionaries;
  std::vector<SearchProperty> properties;

  bool read(const ReplyTree& node);
};

}  // namespace bSDD

#endif  // WRENLIB_BSDD_CLASSRECORDS_H_
