// Internal to Wrenlib: the nesting measure that ParseReply applies before
// the reader sees a reply.
#ifndef WRENLIB_BSDD_INTERNAL_REPLYTREE_H_
#define WRENLIB_BSDD_INTERNAL_REPLYTREE_H_

#include <string>

#include "Wrenlib/bSDD/ReplyTree.h"

namespace bSDD {

// The line (counted from 1) on which arrays and objects of `text` first nest
// deeper than kMaxReplyDepth, counted as the reader counts them (brackets
// inside strings do not count); 0 when they never do.
unsigned long NestedTooDeepAt(const std::wstring& text);

}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_REPLYTREE_H_
