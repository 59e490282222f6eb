#include "Wrenlib/API/Query/QueryEngine.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace DBQuery {

namespace {

using IdList = std::vector<int32_t>;

// Code left in the store when a leaf of this type keeps nothing; 0 for none.
int32_t EmptyResultCode(ConditionType type) {
  switch (type) {
    case ConditionType::KindIn:
      return 10003;
    case ConditionType::BuildingEquals:
      return 10004;
    case ConditionType::LevelEquals:
      return 10005;
    case ConditionType::PropertyEquals:
      return 10006;
    case ConditionType::PropertyInRange:
      return 10007;
    case ConditionType::PropertyContains:
      return 10008;
    default:
      return 0;
  }
}

// Tests on fields of the element itself: no property loading, no caller code,
// nothing that can throw. Pairs of these in an And, Or groups of them and
// Not nodes over them are evaluated in one pass.
bool IsFieldLeaf(const ExprNode* node) {
  if (node == nullptr || node->type != NodeType::Leaf) return false;
  const ConditionType type = node->condition.type;
  return type == ConditionType::KindIn || type == ConditionType::BuildingEquals ||
         type == ConditionType::LevelEquals;
}

// Membership in the kind list of a KindIn leaf: a bit table over the span of
// the kinds when it is small (host kinds are small numbers), else a sorted
// list.
class KindSet {
 public:
  explicit KindSet(const std::vector<ElemTipusa>& kinds) : sorted_(kinds) {
    std::sort(sorted_.begin(), sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
    if (sorted_.empty()) return;
    const int64_t span = static_cast<int64_t>(sorted_.back()) - sorted_.front() + 1;
    if (span > kMaxBits) return;
    base_ = sorted_.front();
    span_ = static_cast<uint32_t>(span);
    bits_.assign((span_ + 63) / 64, 0);
    for (ElemTipusa kind : sorted_) {
      const uint32_t offset = static_cast<uint32_t>(kind) - static_cast<uint32_t>(base_);
      bits_[offset / 64] |= uint64_t{1} << (offset % 64);
    }
  }

  // Inlined: it runs once per element in the scans.
  [[gnu::always_inline]] bool contains(ElemTipusa kind) const {
    if (span_ != 0) {
      const uint32_t offset = static_cast<uint32_t>(kind) - static_cast<uint32_t>(base_);
      return offset < span_ && ((bits_[offset / 64] >> (offset % 64)) & 1) != 0;
    }
    return std::binary_search(sorted_.begin(), sorted_.end(), kind);
  }

 private:
  static constexpr int64_t kMaxBits = 4096;
  std::vector<ElemTipusa> sorted_;
  std::vector<uint64_t> bits_;
  ElemTipusa base_ = 0;
  uint32_t span_ = 0;  // 0: no bit table
};

// One compiled field test (see IsFieldLeaf).
class FieldTest {
 public:
  explicit FieldTest(const Condition& condition)
      : type_(condition.type),
        kinds_(condition.type == ConditionType::KindIn ? condition.kinds
                                                       : std::vector<ElemTipusa>()),
        id_(condition.type == ConditionType::BuildingEquals ? condition.buildingId
                                                            : condition.levelId),
        code_(EmptyResultCode(condition.type)) {}

  bool passes(const Element& element) const {
    switch (type_) {
      case ConditionType::KindIn:
        return kinds_.contains(element.kind);
      case ConditionType::BuildingEquals:
        return element.buildingId == id_;
      default:
        return element.levelId == id_;
    }
  }
  int32_t code() const { return code_; }

 private:
  ConditionType type_;
  KindSet kinds_;
  int32_t id_;
  int32_t code_;
};

// Calls `run` with a predicate on elements for the field leaf `condition`,
// compiled to the plainest test of its kind so that scans stay tight.
template <typename Run>
IdList WithFieldPredicate(const Condition& condition, Run run) {
  switch (condition.type) {
    case ConditionType::KindIn: {
      if (condition.kinds.size() == 1) {
        const ElemTipusa kind = condition.kinds.front();
        return run([kind](const Element& e) { return e.kind == kind; });
      }
      const KindSet kinds(condition.kinds);
      return run([kinds](const Element& e) { return kinds.contains(e.kind); });
    }
    case ConditionType::BuildingEquals: {
      const int32_t building = condition.buildingId;
      return run([building](const Element& e) { return e.buildingId == building; });
    }
    default: {
      const int32_t level = condition.levelId;
      return run([level](const Element& e) { return e.levelId == level; });
    }
  }
}

bool ValuesEqual(const PropertyValue& a, const PropertyValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ValueType::None:
      return true;
    case ValueType::Int:
      return a.intValue == b.intValue;
    case ValueType::Double:
      return a.doubleValue == b.doubleValue;  // exact; NaN never
    case ValueType::String:
      return a.stringValue == b.stringValue;
    default:
      return false;
  }
}

// The number a property reads as: integers and doubles as they are, texts by
// their leading number as wcstod reads it in the current C locale (so
// "12.5 m" gives 12.5). False for None, for a text without a leading number
// and for a number outside the range of a double.
bool ToNumber(const PropertyValue& value, double& number) {
  switch (value.type) {
    case ValueType::Int:
      number = static_cast<double>(value.intValue);
      return true;
    case ValueType::Double:
      number = value.doubleValue;
      return true;
    case ValueType::String: {
      const wchar_t* text = value.stringValue.c_str();
      wchar_t* end = nullptr;
      const int saved_errno = errno;
      errno = 0;
      const double parsed = std::wcstod(text, &end);
      const bool out_of_range = errno == ERANGE;
      errno = saved_errno;
      if (end == text || out_of_range) return false;
      number = parsed;
      return true;
    }
    default:
      return false;
  }
}

// The candidates of a node: a list of ids, or all ids of the store in store
// order, not copied (how every query starts).
struct Candidates {
  bool whole = false;
  IdList ids;
};

IdList Materialize(const ElementStore& store, Candidates candidates) {
  return candidates.whole ? store.ids() : std::move(candidates.ids);
}

// Keeps, in order, the candidates whose element passes `keep`. Over the
// whole store with unique ids the elements are read in place, as a plain
// loop over them would; otherwise each candidate is looked up by its id.
template <typename Keep>
IdList Filter(const ElementStore& store, Candidates candidates, Keep keep) {
  if (candidates.whole) {
    // Local bounds: stores into `out` may not be assumed to leave the
    // store's vectors alone, and would force a reload on every step.
    const int32_t* const ids = store.ids().data();
    const std::size_t count = store.ids().size();
    IdList out;
    out.reserve(count);
    if (store.idsAreUnique()) {
      const Element* const elements = store.elements().data();
      for (std::size_t i = 0; i < count; ++i) {
        if (keep(elements[i])) out.push_back(ids[i]);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        if (keep(store.elementById(ids[i]))) out.push_back(ids[i]);
      }
    }
    return out;
  }
  IdList out = std::move(candidates.ids);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int32_t id = out[i];
    if (keep(store.elementById(id))) out[kept++] = id;
  }
  out.resize(kept);
  return out;
}

std::size_t Count(const ElementStore& store, const Candidates& candidates) {
  return candidates.whole ? store.ids().size() : candidates.ids.size();
}

void SortAscending(IdList& ids) {
  if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
}

class Evaluator {
 public:
  explicit Evaluator(const ElementStore& store) : store_(store) {}

  IdList eval(const ExprNode* node, Candidates candidates, int depth) {
    if (node == nullptr) return Materialize(store_, std::move(candidates));  // constrains nothing
    if (depth > kMaxQueryDepth) {
      throw std::runtime_error("Query nested deeper than " + std::to_string(kMaxQueryDepth) +
                               " levels");
    }
    switch (node->type) {
      case NodeType::Leaf:
        return leaf(node->condition, std::move(candidates));
      case NodeType::And:
        return andGroup(*node, std::move(candidates), depth);
      case NodeType::Or:
        return orGroup(*node, std::move(candidates), depth);
      case NodeType::Not:
        return notNode(*node, std::move(candidates), depth);
      default:
        return Materialize(store_, std::move(candidates));
    }
  }

 private:
  void setCode(int32_t code) {
    if (code == 0) return;
    store_.lastErrorCode = code;
    store_.lastErrorMessage.clear();
  }

  // The ids a KindIn test keeps of the whole store, in store order, taken
  // from the store's kind index at the cost of the result rather than a
  // scan: the list of one kind as it stands, the lists of several merged by
  // id when ids ascend. Nothing when the index cannot give that order, or
  // when ids repeat (a scan then tests the element that each id looks up).
  std::optional<IdList> kindIds(const std::vector<ElemTipusa>& kinds) const {
    if (!store_.idsAreUnique()) return std::nullopt;
    std::vector<const IdList*> lists;
    std::vector<ElemTipusa> distinct(kinds);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (ElemTipusa kind : distinct) {
      const auto found = store_.idsByKind().find(kind);
      if (found != store_.idsByKind().end() && !found->second.empty()) {
        lists.push_back(&found->second);
      }
    }
    if (lists.empty()) return IdList();
    if (lists.size() == 1) return *lists.front();
    if (!store_.idsAreAscending()) return std::nullopt;
    std::size_t total = 0;
    for (const IdList* list : lists) total += list->size();
    IdList out;
    out.reserve(total);
    // A few lists merge one by one; many are sorted at once, so the cost
    // stays that of sorting the result however many kinds a query names.
    constexpr std::size_t kMaxMerged = 4;
    for (const IdList* list : lists) {
      const std::size_t middle = out.size();
      out.insert(out.end(), list->begin(), list->end());
      if (lists.size() <= kMaxMerged) {
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(middle),
                           out.end());
      }
    }
    if (lists.size() > kMaxMerged) std::sort(out.begin(), out.end());
    return out;
  }

  // True when some element of the store has one of `kinds`.
  bool anyOfKinds(const std::vector<ElemTipusa>& kinds) const {
    return std::any_of(kinds.begin(), kinds.end(), [this](ElemTipusa kind) {
      const auto found = store_.idsByKind().find(kind);
      return found != store_.idsByKind().end() && !found->second.empty();
    });
  }

  IdList leaf(const Condition& condition, Candidates candidates) {
    if (condition.type == ConditionType::KindIn && candidates.whole) {
      if (std::optional<IdList> ids = kindIds(condition.kinds)) {
        if (ids->empty()) setCode(EmptyResultCode(condition.type));
        return std::move(*ids);
      }
    }
    IdList out;
    switch (condition.type) {
      case ConditionType::KindIn:
      case ConditionType::BuildingEquals:
      case ConditionType::LevelEquals:
        out = WithFieldPredicate(
            condition, [&](auto passes) { return Filter(store_, std::move(candidates), passes); });
        break;
      case ConditionType::PropertyEquals:
        out = Filter(store_, std::move(candidates), [&condition](const Element& e) {
          const PropertyValue* value = e.properties.find(condition.propertyName);
          return value != nullptr && ValuesEqual(*value, condition.value);
        });
        break;
      case ConditionType::PropertyInRange:
        out = Filter(store_, std::move(candidates), [&condition](const Element& e) {
          const PropertyValue* value = e.properties.find(condition.propertyName);
          double number = 0.0;
          return value != nullptr && ToNumber(*value, number) && condition.min <= number &&
                 number <= condition.max;
        });
        break;
      case ConditionType::PropertyContains: {
        if (condition.value.type != ValueType::String) {
          return Materialize(store_, std::move(candidates));
        }
        const std::wstring& text = condition.value.stringValue;
        out = Filter(store_, std::move(candidates), [&condition, &text](const Element& e) {
          const PropertyValue* value = e.properties.find(condition.propertyName);
          return value != nullptr && value->type == ValueType::String &&
                 value->stringValue.size() >= text.size() &&
                 value->stringValue.find(text) != std::wstring::npos;
        });
        break;
      }
      case ConditionType::Hook:
        if (condition.hook) {
          out = Filter(store_, std::move(candidates),
                       [&condition](const Element& e) { return condition.hook(e); });
        }
        break;
      default:
        return Materialize(store_, std::move(candidates));
    }
    if (out.empty()) setCode(EmptyResultCode(condition.type));
    return out;
  }

  // Children in ascending cost; equal costs keep their order of addition.
  static std::vector<const ExprNode*> ByCost(const ExprNode& group) {
    std::vector<const ExprNode*> order;
    order.reserve(group.children.size());
    for (const ExprNode::Ptr& child : group.children) order.push_back(child.get());
    std::stable_sort(order.begin(), order.end(), [](const ExprNode* a, const ExprNode* b) {
      return (a ? a->cost : 0) < (b ? b->cost : 0);
    });
    return order;
  }

  IdList andGroup(const ExprNode& group, Candidates candidates, int depth) {
    const std::vector<const ExprNode*> order = ByCost(group);
    if (order.empty()) return Materialize(store_, std::move(candidates));
    std::size_t next = 1;
    IdList result;
    if (order.size() >= 2 && IsFieldLeaf(order[0]) && IsFieldLeaf(order[1]) &&
        depth + 1 <= kMaxQueryDepth) {
      result = fieldPair(order[0]->condition, order[1]->condition, std::move(candidates));
      next = 2;
    } else {
      result = eval(order.front(), std::move(candidates), depth + 1);
    }
    for (std::size_t i = next; i < order.size() && !result.empty(); ++i) {
      result = eval(order[i], Candidates{false, std::move(result)}, depth + 1);
    }
    return result;
  }

  // The two cheapest children of an And, both field leaves, in one pass
  // (each element is tested while it is at hand). The codes come out as
  // when the second runs over what the first kept.
  IdList fieldPair(const Condition& first, const Condition& second, Candidates candidates) {
    std::size_t passed_first = 0;
    IdList out;
    std::optional<IdList> of_kind;
    if (first.type == ConditionType::KindIn && candidates.whole) of_kind = kindIds(first.kinds);
    if (of_kind) {
      // The first test straight from the kind index, the second over what
      // it keeps.
      passed_first = of_kind->size();
      out = WithFieldPredicate(second, [&](auto passes_second) {
        return Filter(store_, Candidates{false, std::move(*of_kind)}, passes_second);
      });
    } else {
      out = WithFieldPredicate(first, [&](auto passes_first) {
        return WithFieldPredicate(second, [&](auto passes_second) {
          return Filter(store_, std::move(candidates), [&](const Element& e) {
            if (!passes_first(e)) return false;
            ++passed_first;
            return passes_second(e);
          });
        });
      });
    }
    if (passed_first == 0) {
      setCode(EmptyResultCode(first.type));
    } else if (out.empty()) {
      setCode(EmptyResultCode(second.type));
    }
    return out;
  }

  IdList orGroup(const ExprNode& group, Candidates candidates, int depth) {
    if (group.children.empty()) return IdList();
    IdList result;
    // A single filter over the whole store keeps store order and no id twice.
    const bool whole_in_order =
        candidates.whole && store_.idsAreAscending() && store_.idsAreUnique();
    const bool all_fields =
        depth + 1 <= kMaxQueryDepth &&
        std::all_of(group.children.begin(), group.children.end(),
                    [](const ExprNode::Ptr& child) { return IsFieldLeaf(child.get()); });
    if (all_fields) {
      result = fieldDisjunction(group, std::move(candidates));
      if (whole_in_order) return result;
    } else {
      for (std::size_t i = 0; i < group.children.size(); ++i) {
        const bool last = i + 1 == group.children.size();
        IdList output =
            eval(group.children[i].get(), last ? std::move(candidates) : candidates, depth + 1);
        if (result.empty()) {
          result = std::move(output);
        } else {
          result.insert(result.end(), output.begin(), output.end());
        }
      }
    }
    SortAscending(result);
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
  }

  // An Or of field leaves in one pass over the candidates. A leaf keeps
  // something exactly when one of the ids found passes it, so the codes of
  // the leaves that keep nothing come from a look at the result afterwards.
  IdList fieldDisjunction(const ExprNode& group, Candidates candidates) {
    std::vector<FieldTest> tests;
    tests.reserve(group.children.size());
    bool all_kinds = true;
    std::vector<ElemTipusa> any_kind;
    for (const ExprNode::Ptr& child : group.children) {
      tests.emplace_back(child->condition);
      all_kinds = all_kinds && child->condition.type == ConditionType::KindIn;
      any_kind.insert(any_kind.end(), child->condition.kinds.begin(), child->condition.kinds.end());
    }
    IdList out;
    std::optional<IdList> of_kinds;
    if (all_kinds && candidates.whole) of_kinds = kindIds(any_kind);
    if (of_kinds) {
      for (const ExprNode::Ptr& child : group.children) {
        if (!anyOfKinds(child->condition.kinds)) setCode(EmptyResultCode(ConditionType::KindIn));
      }
      return std::move(*of_kinds);
    }
    if (all_kinds) {
      Condition kinds;
      kinds.type = ConditionType::KindIn;
      kinds.kinds = std::move(any_kind);
      out = WithFieldPredicate(
          kinds, [&](auto passes) { return Filter(store_, std::move(candidates), passes); });
    } else {
      out = Filter(store_, std::move(candidates), [&tests](const Element& e) {
        for (const FieldTest& test : tests) {
          if (test.passes(e)) return true;
        }
        return false;
      });
    }
    for (const FieldTest& test : tests) {
      const bool kept = std::any_of(
          out.begin(), out.end(), [&](int32_t id) { return test.passes(store_.elementById(id)); });
      if (!kept) setCode(test.code());
    }
    return out;
  }

  IdList notNode(const ExprNode& node, Candidates candidates, int depth) {
    if (node.children.empty()) return Materialize(store_, std::move(candidates));
    const ExprNode* child = node.children.front().get();
    if (child == nullptr) return IdList();  // the child keeps every candidate

    // A field leaf or an And of field leaves: keep the candidates that fail
    // it, in one pass, instead of subtracting what passes.
    if (depth + 2 <= kMaxQueryDepth) {
      const bool in_order = candidates.whole && store_.idsAreAscending();
      std::vector<const ExprNode*> fields;
      if (IsFieldLeaf(child)) {
        fields.push_back(child);
      } else if (child->type == NodeType::And) {
        fields = ByCost(*child);
        if (fields.empty()) return IdList();  // an empty And keeps every candidate
        if (!std::all_of(fields.begin(), fields.end(), IsFieldLeaf)) fields.clear();
      }
      if (fields.size() == 1) {
        const std::size_t total = Count(store_, candidates);
        IdList out = WithFieldPredicate(fields.front()->condition, [&](auto passes) {
          return Filter(store_, std::move(candidates),
                        [passes](const Element& e) { return !passes(e); });
        });
        if (out.size() == total) setCode(EmptyResultCode(fields.front()->condition.type));
        if (!in_order) SortAscending(out);
        return out;
      }
      if (!fields.empty()) {
        IdList out = failingFieldConjunction(fields, std::move(candidates));
        if (!in_order) SortAscending(out);
        return out;
      }
    }

    IdList removed = eval(child, candidates, depth + 1);
    IdList kept = Materialize(store_, std::move(candidates));
    SortAscending(kept);
    SortAscending(removed);
    IdList result;
    result.reserve(kept.size());
    // Multiset difference: each removed id cancels one occurrence.
    std::set_difference(kept.begin(), kept.end(), removed.begin(), removed.end(),
                        std::back_inserter(result));
    return result;
  }

  // The candidates that fail at least one of `leaves` (field leaves in cost
  // order), in order. The code comes out as when the leaves run one after
  // the other as an And: the first leaf after which no candidate is left
  // sets its code, and the leaves after it count as not evaluated.
  IdList failingFieldConjunction(const std::vector<const ExprNode*>& leaves,
                                 Candidates candidates) {
    std::vector<FieldTest> tests;
    tests.reserve(leaves.size());
    for (const ExprNode* leaf : leaves) tests.emplace_back(leaf->condition);
    // first_failure[j]: candidates whose first failing test is j.
    std::vector<std::size_t> first_failure(tests.size(), 0);
    const std::size_t total = Count(store_, candidates);
    IdList out = Filter(store_, std::move(candidates), [&](const Element& e) {
      std::size_t j = 0;
      while (j < tests.size() && tests[j].passes(e)) ++j;
      if (j == tests.size()) return false;
      ++first_failure[j];
      return true;
    });
    std::size_t left = total;
    for (std::size_t j = 0; j < tests.size(); ++j) {
      left -= first_failure[j];
      if (left == 0) {
        setCode(tests[j].code());
        break;
      }
    }
    return out;
  }

  const ElementStore& store_;
};

}  // namespace

std::vector<int32_t> QueryEngine::execute(const QueryExpression& query,
                                          const ElementStore& store) const {
  store.lastErrorCode = 0;
  store.lastErrorMessage.clear();
  if (!query.root) return store.ids();
  Evaluator evaluator(store);
  IdList result = evaluator.eval(query.root.get(), Candidates{true, {}}, 1);
  // Filters over the whole store reserve room for all of it. Hand back at
  // most 1 MiB of unused room: trimming smaller slack costs more in
  // allocator churn than it saves.
  constexpr std::size_t kMaxSlackBytes = std::size_t{1} << 20;
  if ((result.capacity() - result.size()) * sizeof(int32_t) > kMaxSlackBytes) {
    result.shrink_to_fit();
  }
  return result;
}

}  // namespace DBQuery
