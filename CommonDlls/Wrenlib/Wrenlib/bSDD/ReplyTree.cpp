/*
 * Forwards both reply entry points to the shared wide-JSON helpers, always passing kMaxReplyDepth
 * so the nesting check and the parse use one limit.
 */
#include "Wrenlib/bSDD/ReplyTree.h"

#include "Wrenlib/bSDD/internal/ReplyTree.h"
#include "Wrenlib/internal/JsonNesting.h"

namespace bSDD {

unsigned long NestedTooDeepAt(const std::wstring& text) {
  return Wrenlib::internal::JsonNestedTooDeepAt(text, kMaxReplyDepth);
}

ReplyTree ParseReply(const std::wstring& text) {
  return Wrenlib::internal::ParseWideJson(text, kMaxReplyDepth);
}

}  // namespace bSDD
