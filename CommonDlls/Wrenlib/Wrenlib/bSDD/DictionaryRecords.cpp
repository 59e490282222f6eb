#include "Wrenlib/bSDD/DictionaryRecords.h"

#include <array>

#include "Wrenlib/bSDD/internal/MemberTable.h"

namespace bSDD {
namespace {

using member_table::CountMatches;
using member_table::Field;
using member_table::kRequired;
using member_table::Member;
using member_table::ReadMembers;

template <typename StatusText>
bool ReadDescription(DictionaryDescription<StatusText>& record, const ReplyTree& node) {
  using D = DictionaryDescription<StatusText>;
  static constexpr std::array<Member<D>, 18> kMembers = {{
      Field<&D::code>(L"code", kRequired),
      Field<&D::uri>(L"uri", kRequired),
      Field<&D::name>(L"name", kRequired),
      Field<&D::version>(L"version", kRequired),
      Field<&D::organizationCodeOwner>(L"organizationCodeOwner", kRequired),
      Field<&D::organizationNameOwner>(L"organizationNameOwner", kRequired),
      Field<&D::changeRequestEmail>(L"changeRequestEmail"),
      Field<&D::defaultLanguageCode>(L"defaultLanguageCode", kRequired),
      Field<&D::isLatestVersion>(L"isLatestVersion", kRequired),
      Field<&D::isVerified>(L"isVerified", kRequired),
      Field<&D::license>(L"license"),
      Field<&D::licenseUrl>(L"licenseUrl"),
      Field<&D::qualityAssuranceProcedure>(L"qualityAssuranceProcedure"),
      Field<&D::qualityAssuranceProcedureUrl>(L"qualityAssuranceProcedureUrl"),
      Field<&D::status>(L"status"),
      Field<&D::moreInfoUrl>(L"moreInfoUrl"),
      Field<&D::releaseDate>(L"releaseDate"),
      Field<&D::lastUpdatedUtc>(L"lastUpdatedUtc"),
  }};
  return ReadMembers(record, node, kMembers);
}

}  // namespace

void LanguageItem::read(const ReplyTree& node) {
  static constexpr std::array<Member<LanguageItem>, 2> kMembers = {{
      Field<&LanguageItem::code>(L"code"),
      Field<&LanguageItem::name>(L"name"),
  }};
  ReadMembers(*this, node, kMembers);
}

bool DictionaryContract_v1::read(const ReplyTree& node) {
  static constexpr std::array<Member<DictionaryContract_v1>, 1> kMembers = {{
      Field<&DictionaryContract_v1::availableLanguages>(L"availableLanguages"),
  }};
  const bool complete = ReadDescription(*this, node);
  return ReadMembers(*this, node, kMembers) && complete;
}

bool DictionaryResponseContract_v1::read(const ReplyTree& node) {
  using R = DictionaryResponseContract_v1;
  static constexpr std::array<Member<R>, 4> kMembers = {{
      Field<&R::totalCount>(L"totalCount"),
      Field<&R::offset>(L"offset"),
      Field<&R::count>(L"count"),
      Field<&R::dictionaries>(L"dictionaries"),
  }};
  ReadMembers(*this, node, kMembers);
  return CountMatches(node, L"count", count, dictionaries.size());
}

bool ClassListItemContract_v1_Classes::read(const ReplyTree& node) {
  using R = ClassListItemContract_v1_Classes;
  static constexpr std::array<Member<R>, 8> kMembers = {{
      Field<&R::uri>(L"uri"),
      Field<&R::code>(L"code"),
      Field<&R::name>(L"name"),
      Field<&R::classType>(L"classType"),
      Field<&R::referenceCode>(L"referenceCode"),
      Field<&R::parentClassCode>(L"parentClassCode"),
      Field<&R::descriptionPart>(L"descriptionPart"),
      Field<&R::children>(L"children"),
  }};
  ReadMembers(*this, node, kMembers);
  return true;
}

bool DictionaryClassesResponseContract_v1_Classes::read(const ReplyTree& node) {
  using R = DictionaryClassesResponseContract_v1_Classes;
  static constexpr std::array<Member<R>, 4> kMembers = {{
      Field<&R::classes>(L"classes"),
      Field<&R::classesTotalCount>(L"classesTotalCount"),
      Field<&R::classesOffset>(L"classesOffset"),
      Field<&R::classesCount>(L"classesCount"),
  }};
  const bool complete = ReadDescription(*this, node);
  ReadMembers(*this, node, kMembers);
  return CountMatches(node, L"classesCount", classesCount, classes.size()) && complete;
}

bool PropertyListItem::read(const ReplyTree& node) {
  static constexpr std::array<Member<PropertyListItem>, 4> kMembers = {{
      Field<&PropertyListItem::uri>(L"uri"),
      Field<&PropertyListItem::code>(L"code"),
      Field<&PropertyListItem::name>(L"name"),
      Field<&PropertyListItem::descriptionPart>(L"descriptionPart"),
  }};
  ReadMembers(*this, node, kMembers);
  return true;
}

bool DictionaryPropertiesResponseContract_v1::read(const ReplyTree& node) {
  using R = DictionaryPropertiesResponseContract_v1;
  static constexpr std::array<Member<R>, 4> kMembers = {{
      Field<&R::properties>(L"properties"),
      Field<&R::propertiesTotalCount>(L"propertiesTotalCount"),
      Field<&R::propertiesOffset>(L"propertiesOffset"),
      Field<&R::propertiesCount>(L"propertiesCount"),
  }};
  const bool complete = ReadDescription(*this, node);
  ReadMembers(*this, node, kMembers);
  return CountMatches(node, L"propertiesCount", propertiesCount, properties.size()) && complete;
}

}  // namespace bSDD
