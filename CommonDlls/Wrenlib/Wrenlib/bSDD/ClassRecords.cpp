/*
 * Reads the data dictionary's class-level reply records. Each record type is described by one
 * constant table that pairs each JSON member name with the field it fills, and ReadMembers applies
 * that table to a reply node. Each Read template is written over the node type and used twice: the
 * records' own `read` methods pass a ReplyTree, and the free readReply overloads pass a
 * ReplyDocument::Node, so both reply forms share one member list. Entries marked kRequired are the
 * members whose absence makes the result false. ClassProperty swaps the plain "dataType" entry for
 * a lower-casing one, and ClassPropertiesContract_v1 checks its count after reading.
 */
#include "Wrenlib/bSDD/ClassRecords.h"

#include <array>

#include "Types/Base/StringHelpers.h"
#include "Wrenlib/bSDD/internal/MemberTable.h"

namespace bSDD {
namespace {

using member_table::CountMatches;
using member_table::Field;
using member_table::kRequired;
using member_table::Member;
using member_table::ReadMembers;

// Builds the "dataType" entry by hand instead of with Field, so that the text can be changed as it
// is stored. The trailing false keeps the member optional, so that only "name" can fail a
// ClassProperty read.
template <typename Node>
constexpr Member<ClassProperty, Node> LowerCasedDataType() {
  return {L"dataType",
          [](ClassProperty& property, const Node& node) {
            // Assigns rather than appends, so a later read replaces any earlier value; a reply
            // text "Real" is stored as "real".
            property.dataType = TypesDll::String::to_lower(member_table::TextOf(node));
          },
          false};
}

template <typename Node>
bool Read(PropertyValueContract_v4& record, const Node& node) {
  using R = PropertyValueContract_v4;
  // The table is static and constexpr, so it is built once for each node type and not on every
  // call. The array size must equal the number of listed entries, so raise it whenever a member is
  // added.
  static constexpr std::array<Member<R, Node>, 5> kMembers = {{
      Field<&R::uri, Node>(L"uri"),
      Field<&R::code, Node>(L"code"),
      Field<&R::value, Node>(L"value", kRequired),
      Field<&R::description, Node>(L"description"),
      Field<&R::sortNumber, Node>(L"sortNumber"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(ClassProperty& record, const Node& node) {
  using R = ClassProperty;
  // The fifth entry is the lower-casing "dataType" reader; every other entry copies its member as
  // it stands.
  static constexpr std::array<Member<R, Node>, 36> kMembers = {{
      Field<&R::name, Node>(L"name", kRequired),
      Field<&R::uri, Node>(L"uri"),
      Field<&R::description, Node>(L"description"),
      Field<&R::definition, Node>(L"definition"),
      LowerCasedDataType<Node>(),
      Field<&R::dimension, Node>(L"dimension"),
      Field<&R::dimensionLength, Node>(L"dimensionLength"),
      Field<&R::dimensionMass, Node>(L"dimensionMass"),
      Field<&R::dimensionTime, Node>(L"dimensionTime"),
      Field<&R::dimensionElectricCurrent, Node>(L"dimensionElectricCurrent"),
      Field<&R::dimensionThermodynamicTemperature, Node>(L"dimensionThermodynamicTemperature"),
      Field<&R::dimensionAmountOfSubstance, Node>(L"dimensionAmountOfSubstance"),
      Field<&R::dimensionLuminousIntensity, Node>(L"dimensionLuminousIntensity"),
      Field<&R::dynamicParameterPropertyCodes, Node>(L"dynamicParameterPropertyCodes"),
      Field<&R::example, Node>(L"example"),
      Field<&R::isDynamic, Node>(L"isDynamic"),
      Field<&R::isRequired, Node>(L"isRequired"),
      Field<&R::isWritable, Node>(L"isWritable"),
      Field<&R::maxExclusive, Node>(L"maxExclusive"),
      Field<&R::maxInclusive, Node>(L"maxInclusive"),
      Field<&R::minExclusive, Node>(L"minExclusive"),
      Field<&R::minInclusive, Node>(L"minInclusive"),
      Field<&R::pattern, Node>(L"pattern"),
      Field<&R::physicalQuantity, Node>(L"physicalQuantity"),
      Field<&R::allowedValues, Node>(L"allowedValues"),
      Field<&R::predefinedValue, Node>(L"predefinedValue"),
      Field<&R::propertyCode, Node>(L"propertyCode"),
      Field<&R::propertyDictionaryName, Node>(L"propertyDictionaryName"),
      Field<&R::propertyDictionaryUri, Node>(L"propertyDictionaryUri"),
      Field<&R::propertyUri, Node>(L"propertyUri"),
      Field<&R::propertySet, Node>(L"propertySet"),
      Field<&R::propertyStatus, Node>(L"propertyStatus"),
      Field<&R::propertyValueKind, Node>(L"propertyValueKind"),
      Field<&R::symbol, Node>(L"symbol"),
      Field<&R::units, Node>(L"units"),
      Field<&R::qudtCodes, Node>(L"qudtCodes"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(ClassPropertiesContract_v1& record, const Node& node) {
  using R = ClassPropertiesContract_v1;
  // "classUri" is the only required member; "count" is also checked against the list after
  // reading.
  static constexpr std::array<Member<R, Node>, 5> kMembers = {{
      Field<&R::totalCount, Node>(L"totalCount"),
      Field<&R::offset, Node>(L"offset"),
      Field<&R::count, Node>(L"count"),
      Field<&R::classUri, Node>(L"classUri", kRequired),
      Field<&R::classProperties, Node>(L"classProperties"),
  }};
  // The members are read first, so that classProperties is complete before it is compared with
  // "count".
  const bool complete = ReadMembers(record, node, kMembers);
  // CountMatches stands left of `&&`, so the count check runs even when "classUri" is missing. The
  // node is passed so that the check applies only when "count" is present. The size includes
  // properties already held before this read: a record holding 2 that reads 3 more under "count" 3
  // ends with 5, which fails.
  return CountMatches(node, L"count", record.count, record.classProperties.size()) && complete;
}

template <typename Node>
bool Read(ClassReference& record, const Node& node) {
  using R = ClassReference;
  // Used as a class's parentClassReference; "uri" is required and "name" and "code" are optional.
  static constexpr std::array<Member<R, Node>, 3> kMembers = {{
      Field<&R::uri, Node>(L"uri", kRequired),
      Field<&R::name, Node>(L"name"),
      Field<&R::code, Node>(L"code"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(ClassContract_v1& record, const Node& node) {
  using R = ClassContract_v1;
  // The six kRequired entries are "activationDateUtc", "code", "name", "uri", "status" and
  // "versionDateUtc"; a missing one makes the read false.
  static constexpr std::array<Member<R, Node>, 29> kMembers = {{
      Field<&R::dictionaryUri, Node>(L"dictionaryUri"),
      Field<&R::activationDateUtc, Node>(L"activationDateUtc", kRequired),
      Field<&R::code, Node>(L"code", kRequired),
      Field<&R::creatorLanguageCode, Node>(L"creatorLanguageCode"),
      Field<&R::countriesOfUse, Node>(L"countriesOfUse"),
      Field<&R::countryOfOrigin, Node>(L"countryOfOrigin"),
      Field<&R::deActivationDateUtc, Node>(L"deActivationDateUtc"),
      Field<&R::definition, Node>(L"definition"),
      Field<&R::deprecationExplanation, Node>(L"deprecationExplanation"),
      Field<&R::description, Node>(L"description"),
      Field<&R::documentReference, Node>(L"documentReference"),
      Field<&R::name, Node>(L"name", kRequired),
      Field<&R::uri, Node>(L"uri", kRequired),
      Field<&R::replacedObjectCodes, Node>(L"replacedObjectCodes"),
      Field<&R::replacingObjectCodes, Node>(L"replacingObjectCodes"),
      Field<&R::revisionDateUtc, Node>(L"revisionDateUtc"),
      Field<&R::revisionNumber, Node>(L"revisionNumber"),
      Field<&R::status, Node>(L"status", kRequired),
      Field<&R::subdivisionsOfUse, Node>(L"subdivisionsOfUse"),
      Field<&R::uid, Node>(L"uid"),
      Field<&R::versionDateUtc, Node>(L"versionDateUtc", kRequired),
      Field<&R::versionNumber, Node>(L"versionNumber"),
      Field<&R::visualRepresentationUri, Node>(L"visualRepresentationUri"),
      Field<&R::classType, Node>(L"classType"),
      Field<&R::referenceCode, Node>(L"referenceCode"),
      Field<&R::synonyms, Node>(L"synonyms"),
      Field<&R::relatedIfcEntityNames, Node>(L"relatedIfcEntityNames"),
      Field<&R::parentClassReference, Node>(L"parentClassReference"),
      Field<&R::classProperties, Node>(L"classProperties"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(SearchClass& record, const Node& node) {
  using R = SearchClass;
  // No entry is required, so the result cannot be made false by an absent member.
  static constexpr std::array<Member<R, Node>, 9> kMembers = {{
      Field<&R::dictionaryUri, Node>(L"dictionaryUri"),
      Field<&R::dictionaryName, Node>(L"dictionaryName"),
      Field<&R::name, Node>(L"name"),
      Field<&R::referenceCode, Node>(L"referenceCode"),
      Field<&R::uri, Node>(L"uri"),
      Field<&R::classType, Node>(L"classType"),
      Field<&R::description, Node>(L"description"),
      Field<&R::parentClassName, Node>(L"parentClassName"),
      Field<&R::relatedIfcEntityNames, Node>(L"relatedIfcEntityNames"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(SearchDictionary& record, const Node& node) {
  using R = SearchDictionary;
  // Both members are required, so a dictionary entry without either one reads as false.
  static constexpr std::array<Member<R, Node>, 2> kMembers = {{
      Field<&R::uri, Node>(L"uri", kRequired),
      Field<&R::name, Node>(L"name", kRequired),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(SearchProperty& record, const Node& node) {
  using R = SearchProperty;
  static constexpr std::array<Member<R, Node>, 5> kMembers = {{
      Field<&R::dictionaryUri, Node>(L"dictionaryUri"),
      Field<&R::dictionaryName, Node>(L"dictionaryName"),
      Field<&R::uri, Node>(L"uri"),
      Field<&R::name, Node>(L"name"),
      Field<&R::description, Node>(L"description"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(TextSearchResponseContract_v1& record, const Node& node) {
  using R = TextSearchResponseContract_v1;
  // Unlike the class property list at the count check above, "count" here is read but never
  // compared with the number of classes, dictionaries or properties.
  static constexpr std::array<Member<R, Node>, 6> kMembers = {{
      Field<&R::totalCount, Node>(L"totalCount"),
      Field<&R::offset, Node>(L"offset"),
      Field<&R::count, Node>(L"count"),
      Field<&R::classes, Node>(L"classes"),
      Field<&R::dictionaries, Node>(L"dictionaries"),
      Field<&R::properties, Node>(L"properties"),
  }};
  return ReadMembers(record, node, kMembers);
}

}  // namespace

// Each `read` method instantiates the shared template with ReplyTree; the record is filled in
// place and not reset first.
bool PropertyValueContract_v4::read(const ReplyTree& node) { return Read(*this, node); }
bool ClassProperty::read(const ReplyTree& node) { return Read(*this, node); }
bool ClassPropertiesContract_v1::read(const ReplyTree& node) { return Read(*this, node); }
bool ClassReference::read(const ReplyTree& node) { return Read(*this, node); }
bool ClassContract_v1::read(const ReplyTree& node) { return Read(*this, node); }
bool SearchClass::read(const ReplyTree& node) { return Read(*this, node); }
bool SearchDictionary::read(const ReplyTree& node) { return Read(*this, node); }
bool SearchProperty::read(const ReplyTree& node) { return Read(*this, node); }
bool TextSearchResponseContract_v1::read(const ReplyTree& node) { return Read(*this, node); }

// These overloads reuse the same templates and tables with ReplyDocument::Node, so a member added
// to a table is read by both entry points.
bool readReply(PropertyValueContract_v4& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(ClassProperty& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(ClassPropertiesContract_v1& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(ClassReference& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(ClassContract_v1& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(SearchClass& record, const ReplyDocument::Node& node) { return Read(record, node); }
bool readReply(SearchDictionary& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(SearchProperty& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(TextSearchResponseContract_v1& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}

}  // namespace bSDD
