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

constexpr Member<ClassProperty> LowerCasedDataType() {
  return {L"dataType",
          [](ClassProperty& property, const ReplyTree& node) {
            property.dataType = TypesDll::String::to_lower(node.data());
          },
          false};
}

}  // namespace

bool PropertyValueContract_v4::read(const ReplyTree& node) {
  using R = PropertyValueContract_v4;
  static constexpr std::array<Member<R>, 5> kMembers = {{
      Field<&R::uri>(L"uri"),
      Field<&R::code>(L"code"),
      Field<&R::value>(L"value", kRequired),
      Field<&R::description>(L"description"),
      Field<&R::sortNumber>(L"sortNumber"),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool ClassProperty::read(const ReplyTree& node) {
  using R = ClassProperty;
  static constexpr std::array<Member<R>, 36> kMembers = {{
      Field<&R::name>(L"name", kRequired),
      Field<&R::uri>(L"uri"),
      Field<&R::description>(L"description"),
      Field<&R::definition>(L"definition"),
      LowerCasedDataType(),
      Field<&R::dimension>(L"dimension"),
      Field<&R::dimensionLength>(L"dimensionLength"),
      Field<&R::dimensionMass>(L"dimensionMass"),
      Field<&R::dimensionTime>(L"dimensionTime"),
      Field<&R::dimensionElectricCurrent>(L"dimensionElectricCurrent"),
      Field<&R::dimensionThermodynamicTemperature>(L"dimensionThermodynamicTemperature"),
      Field<&R::dimensionAmountOfSubstance>(L"dimensionAmountOfSubstance"),
      Field<&R::dimensionLuminousIntensity>(L"dimensionLuminousIntensity"),
      Field<&R::dynamicParameterPropertyCodes>(L"dynamicParameterPropertyCodes"),
      Field<&R::example>(L"example"),
      Field<&R::isDynamic>(L"isDynamic"),
      Field<&R::isRequired>(L"isRequired"),
      Field<&R::isWritable>(L"isWritable"),
      Field<&R::maxExclusive>(L"maxExclusive"),
      Field<&R::maxInclusive>(L"maxInclusive"),
      Field<&R::minExclusive>(L"minExclusive"),
      Field<&R::minInclusive>(L"minInclusive"),
      Field<&R::pattern>(L"pattern"),
      Field<&R::physicalQuantity>(L"physicalQuantity"),
      Field<&R::allowedValues>(L"allowedValues"),
      Field<&R::predefinedValue>(L"predefinedValue"),
      Field<&R::propertyCode>(L"propertyCode"),
      Field<&R::propertyDictionaryName>(L"propertyDictionaryName"),
      Field<&R::propertyDictionaryUri>(L"propertyDictionaryUri"),
      Field<&R::propertyUri>(L"propertyUri"),
      Field<&R::propertySet>(L"propertySet"),
      Field<&R::propertyStatus>(L"propertyStatus"),
      Field<&R::propertyValueKind>(L"propertyValueKind"),
      Field<&R::symbol>(L"symbol"),
      Field<&R::units>(L"units"),
      Field<&R::qudtCodes>(L"qudtCodes"),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool ClassPropertiesContract_v1::read(const ReplyTree& node) {
  using R = ClassPropertiesContract_v1;
  static constexpr std::array<Member<R>, 5> kMembers = {{
      Field<&R::totalCount>(L"totalCount"),
      Field<&R::offset>(L"offset"),
      Field<&R::count>(L"count"),
      Field<&R::classUri>(L"classUri", kRequired),
      Field<&R::classProperties>(L"classProperties"),
  }};
  const bool complete = ReadMembers(*this, node, kMembers);
  return CountMatches(node, L"count", count, classProperties.size()) && complete;
}

bool ClassReference::read(const ReplyTree& node) {
  using R = ClassReference;
  static constexpr std::array<Member<R>, 3> kMembers = {{
      Field<&R::uri>(L"uri", kRequired),
      Field<&R::name>(L"name"),
      Field<&R::code>(L"code"),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool ClassContract_v1::read(const ReplyTree& node) {
  using R = ClassContract_v1;
  static constexpr std::array<Member<R>, 29> kMembers = {{
      Field<&R::dictionaryUri>(L"dictionaryUri"),
      Field<&R::activationDateUtc>(L"activationDateUtc", kRequired),
      Field<&R::code>(L"code", kRequired),
      Field<&R::creatorLanguageCode>(L"creatorLanguageCode"),
      Field<&R::countriesOfUse>(L"countriesOfUse"),
      Field<&R::countryOfOrigin>(L"countryOfOrigin"),
      Field<&R::deActivationDateUtc>(L"deActivationDateUtc"),
      Field<&R::definition>(L"definition"),
      Field<&R::deprecationExplanation>(L"deprecationExplanation"),
      Field<&R::description>(L"description"),
      Field<&R::documentReference>(L"documentReference"),
      Field<&R::name>(L"name", kRequired),
      Field<&R::uri>(L"uri", kRequired),
      Field<&R::replacedObjectCodes>(L"replacedObjectCodes"),
      Field<&R::replacingObjectCodes>(L"replacingObjectCodes"),
      Field<&R::revisionDateUtc>(L"revisionDateUtc"),
      Field<&R::revisionNumber>(L"revisionNumber"),
      Field<&R::status>(L"status", kRequired),
      Field<&R::subdivisionsOfUse>(L"subdivisionsOfUse"),
      Field<&R::uid>(L"uid"),
      Field<&R::versionDateUtc>(L"versionDateUtc", kRequired),
      Field<&R::versionNumber>(L"versionNumber"),
      Field<&R::visualRepresentationUri>(L"visualRepresentationUri"),
      Field<&R::classType>(L"classType"),
      Field<&R::referenceCode>(L"referenceCode"),
      Field<&R::synonyms>(L"synonyms"),
      Field<&R::relatedIfcEntityNames>(L"relatedIfcEntityNames"),
      Field<&R::parentClassReference>(L"parentClassReference"),
      Field<&R::classProperties>(L"classProperties"),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool SearchClass::read(const ReplyTree& node) {
  using R = SearchClass;
  static constexpr std::array<Member<R>, 9> kMembers = {{
      Field<&R::dictionaryUri>(L"dictionaryUri"),
      Field<&R::dictionaryName>(L"dictionaryName"),
      Field<&R::name>(L"name"),
      Field<&R::referenceCode>(L"referenceCode"),
      Field<&R::uri>(L"uri"),
      Field<&R::classType>(L"classType"),
      Field<&R::description>(L"description"),
      Field<&R::parentClassName>(L"parentClassName"),
      Field<&R::relatedIfcEntityNames>(L"relatedIfcEntityNames"),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool SearchDictionary::read(const ReplyTree& node) {
  using R = SearchDictionary;
  static constexpr std::array<Member<R>, 2> kMembers = {{
      Field<&R::uri>(L"uri", kRequired),
      Field<&R::name>(L"name", kRequired),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool SearchProperty::read(const ReplyTree& node) {
  using R = SearchProperty;
  static constexpr std::array<Member<R>, 5> kMembers = {{
      Field<&R::dictionaryUri>(L"dictionaryUri"),
      Field<&R::dictionaryName>(L"dictionaryName"),
      Field<&R::uri>(L"uri"),
      Field<&R::name>(L"name"),
      Field<&R::description>(L"description"),
  }};
  return ReadMembers(*this, node, kMembers);
}

bool TextSearchResponseContract_v1::read(const ReplyTree& node) {
  using R = TextSearchResponseContract_v1;
  static constexpr std::array<Member<R>, 6> kMembers = {{
      Field<&R::totalCount>(L"totalCount"),
      Field<&R::offset>(L"offset"),
      Field<&R::count>(L"count"),
      Field<&R::classes>(L"classes"),
      Field<&R::dictionaries>(L"dictionaries"),
      Field<&R::properties>(L"properties"),
  }};
  return ReadMembers(*this, node, kMembers);
}

}  // namespace bSDD
