// The reply records read from the compact document of a reply
// (ReplyDocument.h), as the downloads read them: each `readReply` reads
// exactly what the record's `read` reads from the property tree of the same
// reply, gives the same result and raises the same errors (MemberTable.h).
//
// Internal to the data-dictionary client.
#ifndef WRENLIB_BSDD_INTERNAL_REPLYREADING_H_
#define WRENLIB_BSDD_INTERNAL_REPLYREADING_H_

#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/internal/ReplyDocument.h"

namespace bSDD {

bool readReply(LanguageItem& record, const ReplyDocument::Node& node);
bool readReply(DictionaryContract_v1& record, const ReplyDocument::Node& node);
bool readReply(DictionaryResponseContract_v1& record, const ReplyDocument::Node& node);
bool readReply(ClassListItemContract_v1_Classes& record, const ReplyDocument::Node& node);
bool readReply(DictionaryClassesResponseContract_v1_Classes& record,
               const ReplyDocument::Node& node);
bool readReply(PropertyListItem& record, const ReplyDocument::Node& node);
bool readReply(DictionaryPropertiesResponseContract_v1& record, const ReplyDocument::Node& node);
bool readReply(PropertyValueContract_v4& record, const ReplyDocument::Node& node);
bool readReply(ClassProperty& record, const ReplyDocument::Node& node);
bool readReply(ClassPropertiesContract_v1& record, const ReplyDocument::Node& node);
bool readReply(ClassReference& record, const ReplyDocument::Node& node);
bool readReply(ClassContract_v1& record, const ReplyDocument::Node& node);
bool readReply(SearchClass& record, const ReplyDocument::Node& node);
bool readReply(SearchDictionary& record, const ReplyDocument::Node& node);
bool readReply(SearchProperty& record, const ReplyDocument::Node& node);
bool readReply(TextSearchResponseContract_v1& record, const ReplyDocument::Node& node);

}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_REPLYREADING_H_
