/*
 * Binds each dictionary-level record to a constexpr table of members, one Field per JSON name, and
 * hands that table to ReadMembers. The Read templates take any node type, and both the read
 * methods (ReplyTree) and the readReply overloads (ReplyDocument::Node) instantiate them. Records
 * built on a dictionary description read it through ReadDescription before their own members. The
 * class-list item's copy, move and swap are written so that a class can be assigned from one of
 * its own nested children.
 */
#include "Wrenlib/bSDD/DictionaryRecords.h"

#include <array>
#include <type_traits>
#include <utility>

#include "Wrenlib/bSDD/internal/MemberTable.h"

namespace bSDD {
namespace {

using member_table::CountMatches;
using member_table::Field;
using member_table::kRequired;
using member_table::Member;
using member_table::ReadMembers;

// Shared by the three records derived from DictionaryDescription; StatusText selects an optional
// or a plain status. The result is false when a member marked kRequired is absent.
template <typename StatusText, typename Node>
bool ReadDescription(DictionaryDescription<StatusText>& record, const Node& node) {
  using D = DictionaryDescription<StatusText>;
  // Static constexpr, so each instantiation builds its table once at compile time. Nine entries
  // carry kRequired; the other nine may be missing without affecting the result.
  static constexpr std::array<Member<D, Node>, 18> kMembers = {{
      Field<&D::code, Node>(L"code", kRequired),
      Field<&D::uri, Node>(L"uri", kRequired),
      Field<&D::name, Node>(L"name", kRequired),
      Field<&D::version, Node>(L"version", kRequired),
      Field<&D::organizationCodeOwner, Node>(L"organizationCodeOwner", kRequired),
      Field<&D::organizationNameOwner, Node>(L"organizationNameOwner", kRequired),
      Field<&D::changeRequestEmail, Node>(L"changeRequestEmail"),
      Field<&D::defaultLanguageCode, Node>(L"defaultLanguageCode", kRequired),
      Field<&D::isLatestVersion, Node>(L"isLatestVersion", kRequired),
      Field<&D::isVerified, Node>(L"isVerified", kRequired),
      Field<&D::license, Node>(L"license"),
      Field<&D::licenseUrl, Node>(L"licenseUrl"),
      Field<&D::qualityAssuranceProcedure, Node>(L"qualityAssuranceProcedure"),
      Field<&D::qualityAssuranceProcedureUrl, Node>(L"qualityAssuranceProcedureUrl"),
      Field<&D::status, Node>(L"status"),
      Field<&D::moreInfoUrl, Node>(L"moreInfoUrl"),
      Field<&D::releaseDate, Node>(L"releaseDate"),
      Field<&D::lastUpdatedUtc, Node>(L"lastUpdatedUtc"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(LanguageItem& record, const Node& node) {
  // Neither member is required, and LanguageItem::read drops the result anyway.
  static constexpr std::array<Member<LanguageItem, Node>, 2> kMembers = {{
      Field<&LanguageItem::code, Node>(L"code"),
      Field<&LanguageItem::name, Node>(L"name"),
  }};
  return ReadMembers(record, node, kMembers);
}

template <typename Node>
bool Read(DictionaryContract_v1& record, const Node& node) {
  static constexpr std::array<Member<DictionaryContract_v1, Node>, 1> kMembers = {{
      Field<&DictionaryContract_v1::availableLanguages, Node>(L"availableLanguages"),
  }};
  // The description's result is kept and the languages are read regardless. Putting ReadMembers on
  // the left of && makes it run even when complete is false.
  const bool complete = ReadDescription(record, node);
  return ReadMembers(record, node, kMembers) && complete;
}

template <typename Node>
bool Read(DictionaryResponseContract_v1& record, const Node& node) {
  using R = DictionaryResponseContract_v1;
  static constexpr std::array<Member<R, Node>, 4> kMembers = {{
      Field<&R::totalCount, Node>(L"totalCount"),
      Field<&R::offset, Node>(L"offset"),
      Field<&R::count, Node>(L"count"),
      Field<&R::dictionaries, Node>(L"dictionaries"),
  }};
  // The result is not used: none of these members is required, and only the count check decides
  // the outcome.
  ReadMembers(record, node, kMembers);
  // The comparison is against the whole list, including items appended before this read. For
  // example, a record that already holds 10 dictionaries and then reads "count": 10 with ten more
  // items ends with 20 items and returns false.
  return CountMatches(node, L"count", record.count, record.dictionaries.size());
}

template <typename Node>
bool Read(ClassListItemContract_v1_Classes& record, const Node& node) {
  using R = ClassListItemContract_v1_Classes;
  static constexpr std::array<Member<R, Node>, 8> kMembers = {{
      Field<&R::uri, Node>(L"uri"),
      Field<&R::code, Node>(L"code"),
      Field<&R::name, Node>(L"name"),
      Field<&R::classType, Node>(L"classType"),
      Field<&R::referenceCode, Node>(L"referenceCode"),
      Field<&R::parentClassCode, Node>(L"parentClassCode"),
      Field<&R::descriptionPart, Node>(L"descriptionPart"),
      Field<&R::children, Node>(L"children"),
  }};
  // Always true: a missing member never fails a class, and the nested children are not counted
  // against anything.
  ReadMembers(record, node, kMembers);
  return true;
}

template <typename Node>
bool Read(DictionaryClassesResponseContract_v1_Classes& record, const Node& node) {
  using R = DictionaryClassesResponseContract_v1_Classes;
  static constexpr std::array<Member<R, Node>, 4> kMembers = {{
      Field<&R::classes, Node>(L"classes"),
      Field<&R::classesTotalCount, Node>(L"classesTotalCount"),
      Field<&R::classesOffset, Node>(L"classesOffset"),
      Field<&R::classesCount, Node>(L"classesCount"),
  }};
  const bool complete = ReadDescription(record, node);
  // ReadMembers' result is not used here either. CountMatches sits left of &&, so the class count
  // is checked even when the description is incomplete; only top-level classes are counted.
  ReadMembers(record, node, kMembers);
  return CountMatches(node, L"classesCount", record.classesCount, record.classes.size()) &&
         complete;
}

template <typename Node>
bool Read(PropertyListItem& record, const Node& node) {
  static constexpr std::array<Member<PropertyListItem, Node>, 4> kMembers = {{
      Field<&PropertyListItem::uri, Node>(L"uri"),
      Field<&PropertyListItem::code, Node>(L"code"),
      Field<&PropertyListItem::name, Node>(L"name"),
      Field<&PropertyListItem::descriptionPart, Node>(L"descriptionPart"),
  }};
  // Always true, like the class item; a property with no members at all still reads as true.
  ReadMembers(record, node, kMembers);
  return true;
}

template <typename Node>
bool Read(DictionaryPropertiesResponseContract_v1& record, const Node& node) {
  using R = DictionaryPropertiesResponseContract_v1;
  static constexpr std::array<Member<R, Node>, 4> kMembers = {{
      Field<&R::properties, Node>(L"properties"),
      Field<&R::propertiesTotalCount, Node>(L"propertiesTotalCount"),
      Field<&R::propertiesOffset, Node>(L"propertiesOffset"),
      Field<&R::propertiesCount, Node>(L"propertiesCount"),
  }};
  const bool complete = ReadDescription(record, node);
  // The same shape as the class list: the description result is kept, and CountMatches runs first
  // against the whole property list.
  ReadMembers(record, node, kMembers);
  return CountMatches(node, L"propertiesCount", record.propertiesCount, record.properties.size()) &&
         complete;
}

}  // namespace

// The LanguageItem reader's result is discarded here.
void LanguageItem::read(const ReplyTree& node) { Read(*this, node); }
bool DictionaryContract_v1::read(const ReplyTree& node) { return Read(*this, node); }
bool DictionaryResponseContract_v1::read(const ReplyTree& node) { return Read(*this, node); }

// Both assignments build the new value apart before they swap it in:
// `other` may lie in the nested classes that the swap hands over to the
// local, and would go with them. Given itself, the copy does nothing, so its
// nested classes stay where they are.
static_assert(std::is_nothrow_move_constructible<ClassListItemContract_v1_Classes>::value,
              "the move assignment takes its source out without throwing");

ClassListItemContract_v1_Classes& ClassListItemContract_v1_Classes::operator=(
    const ClassListItemContract_v1_Classes& other) {
  if (this == &other) return *this;
  // Building the copy before touching *this means that a throw while copying, such as bad_alloc
  // deep in the children, leaves *this unchanged; the noexcept swap then cannot fail partway.
  ClassListItemContract_v1_Classes copy(other);
  swap(copy);
  return *this;
}

ClassListItemContract_v1_Classes& ClassListItemContract_v1_Classes::operator=(
    ClassListItemContract_v1_Classes&& other) noexcept {
  // No self-check is needed. Moving *this into `taken` empties *this, and the swap then brings the
  // values back, so a self-move keeps the value.
  ClassListItemContract_v1_Classes taken(std::move(other));
  swap(taken);
  return *this;
}

// Swapping strings and vectors exchanges their buffers without allocating, which is what allows
// noexcept. A member added to the struct must also be added here, or both assignments will
// silently drop it.
void ClassListItemContract_v1_Classes::swap(ClassListItemContract_v1_Classes& other) noexcept {
  uri.swap(other.uri);
  code.swap(other.code);
  name.swap(other.name);
  classType.swap(other.classType);
  referenceCode.swap(other.referenceCode);
  parentClassCode.swap(other.parentClassCode);
  descriptionPart.swap(other.descriptionPart);
  children.swap(other.children);
}

bool ClassListItemContract_v1_Classes::read(const ReplyTree& node) { return Read(*this, node); }
bool DictionaryClassesResponseContract_v1_Classes::read(const ReplyTree& node) {
  return Read(*this, node);
}
bool PropertyListItem::read(const ReplyTree& node) { return Read(*this, node); }
bool DictionaryPropertiesResponseContract_v1::read(const ReplyTree& node) {
  return Read(*this, node);
}

// These overloads serve the ReplyDocument nodes parsed in Downloads.cpp and forward to the same
// templates as the read methods, so both node types follow the same member rules.
bool readReply(LanguageItem& record, const ReplyDocument::Node& node) { return Read(record, node); }
bool readReply(DictionaryContract_v1& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(DictionaryResponseContract_v1& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(ClassListItemContract_v1_Classes& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(DictionaryClassesResponseContract_v1_Classes& record,
               const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(PropertyListItem& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}
bool readReply(DictionaryPropertiesResponseContract_v1& record, const ReplyDocument::Node& node) {
  return Read(record, node);
}

}  // namespace bSDD
