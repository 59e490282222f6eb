#include "Wrenlib/API/Query/QueryEngine.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace DBQuery {

namespace {

using IdList = std::vector<int32_t>;

// Code left in the store when a leaf of this type keeps nothing; 0 for none.
int32_t EmptyResultCode(ConditionType type) {
  switch (type) {
    case ConditionType::KindIn: return 10003;
    case ConditionType::BuildingEquals: return 10004;
    case ConditionType::LevelEquals: return 10005;
    case ConditionType::PropertyEquals: return 10006;
    case ConditionType::PropertyInRange: return 10007;
    case ConditionType::PropertyContains: return 10008;
    default: return 0;
  }
}

// Tests on fields of the element itself: no property loading, no caller code,
// nothing that can throw. Runs of these are evaluated in one pass.
bool IsFieldLeaf(const ExprNode* node) {
  if (node == nullptr || node->type != NodeType::Leaf) return false;
  const ConditionType type = node->condition.type;
  return type == ConditionType::KindIn || type == ConditionType::BuildingEquals ||
         type == ConditionType::LevelEquals;
}

// Membership in the kind list of a KindIn leaf.
class KindSet {
 public:
  explicit KindSet(const std::vector<ElemTipusa>& kinds) : kinds_(kinds) {
    std::sort(kinds_.begin(), kinds_.end());
    kinds_.erase(std::unique(kinds_.begin(), kinds_.end()), kinds_.end());
  }
  bool contains(ElemTipusa kind) const {
    if (kinds_.size() <= 8) {
      for (ElemTipusa k : kinds_) {
        if (k == kind) return true;
      }
      return false;
    }
    return std::binary_search(kinds_.begin(), kinds_.end(), kind);
  }

 private:
  std::vector<ElemTipusa> kinds_;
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
      case ConditionType::KindIn: return kinds_.contains(element.kind);
      case ConditionType::BuildingEquals: return element.buildingId == id_;
      default: return element.levelId == id_;
    }
  }
  int32_t code() const { return code_; }

 private:
  ConditionType type_;
  KindSet kinds_;
  int32_t id_;
  int32_t code_;
};

bool ValuesEqual(const PropertyValue& a, const PropertyValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ValueType::None: return true;
    case ValueType::Int: return a.intValue == b.intValue;
    case ValueType::Double: return a.doubleValue == b.doubleValue;  // exact; NaN never
    case ValueType::String: return a.stringValue == b.stringValue;
    default: return false;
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

// Keeps, in order, the candidates whose element passes `test`.
template <typename Test>
void KeepPassing(const ElementStore& store, IdList& candidates, Test test) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const int32_t id = candidates[i];
    if (test(store.elementById(id))) candidates[kept++] = id;
  }
  candidates.resize(kept);
}

void SortAscending(IdList& ids) {
  if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
}

class Evaluator {
 public:
  explicit Evaluator(const ElementStore& store) : store_(store) {}

  IdList eval(const ExprNode* node, IdList candidates, int depth) {
    if (node == nullptr) return candidates;  // an absent node constrains nothing
    if (depth > kMaxQueryDepth) {
      throw std::runtime_error("Query nested deeper than " + std::to_string(kMaxQueryDepth) +
                               " levels");
    }
    switch (node->type) {
      case NodeType::Leaf: return leaf(node->condition, std::move(candidates));
      case NodeType::And: return andGroup(*node, std::move(candidates), depth);
      case NodeType::Or: return orGroup(*node, std::move(candidates), depth);
      case NodeType::Not: return notNode(*node, std::move(candidates), depth);
      default: return candidates;
    }
  }

 private:
  void setCode(int32_t code) {
    if (code == 0) return;
    store_.lastErrorCode = code;
    store_.lastErrorMessage.clear();
  }

  IdList leaf(const Condition& condition, IdList candidates) {
    switch (condition.type) {
      case ConditionType::KindIn:
      case ConditionType::BuildingEquals:
      case ConditionType::LevelEquals: {
        const FieldTest test(condition);
        KeepPassing(store_, candidates, [&](const Element& e) { return test.passes(e); });
        break;
      }
      case ConditionType::PropertyEquals:
        KeepPassing(store_, candidates, [&](const Element& e) {
          const PropertyValue* value = e.properties.find(condition.propertyName);
          return value != nullptr && ValuesEqual(*value, condition.value);
        });
        break;
      case ConditionType::PropertyInRange:
        KeepPassing(store_, candidates, [&](const Element& e) {
          const PropertyValue* value = e.properties.find(condition.propertyName);
          double number = 0.0;
          return value != nullptr && ToNumber(*value, number) && condition.min <= number &&
                 number <= condition.max;
        });
        break;
      case ConditionType::PropertyContains: {
        if (condition.value.type != ValueType::String) return candidates;
        const std::wstring& text = condition.value.stringValue;
        KeepPassing(store_, candidates, [&](const Element& e) {
          const PropertyValue* value = e.properties.find(condition.propertyName);
          return value != nullptr && value->type == ValueType::String &&
                 value->stringValue.size() >= text.size() &&
                 value->stringValue.find(text) != std::wstring::npos;
        });
        break;
      }
      case ConditionType::Hook:
        if (!condition.hook) {
          candidates.clear();
        } else {
          KeepPassing(store_, candidates, [&](const Element& e) { return condition.hook(e); });
        }
        break;
      default:
        return candidates;
    }
    if (candidates.empty()) setCode(EmptyResultCode(condition.type));
    return candidates;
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

  // Runs the field leaves `tests` (already in cost order) over the
  // candidates in one pass, with the outcome of running them one after the
  // other as an And does: an element's tests stop at its first failure, and
  // the code is that of the first test after which nothing is left, whose
  // successors then count as not evaluated. Keeps the candidates that pass
  // all (or, with `keep_failing`, that fail one).
  void fieldConjunction(const std::vector<const ExprNode*>& leaves, IdList& candidates,
                        bool keep_failing) {
    std::vector<FieldTest> tests;
    tests.reserve(leaves.size());
    for (const ExprNode* leaf : leaves) tests.emplace_back(leaf->condition);
    // first_failure[j]: candidates whose first failing test is j.
    std::vector<std::size_t> first_failure(tests.size(), 0);
    const std::size_t total = candidates.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < total; ++i) {
      const int32_t id = candidates[i];
      const Element& element = store_.elementById(id);
      std::size_t j = 0;
      while (j < tests.size() && tests[j].passes(element)) ++j;
      const bool passed_all = j == tests.size();
      if (!passed_all) ++first_failure[j];
      if (passed_all != keep_failing) candidates[kept++] = id;
    }
    candidates.resize(kept);
    std::size_t left = total;
    for (std::size_t j = 0; j < tests.size(); ++j) {
      left -= first_failure[j];
      if (left == 0) {
        setCode(tests[j].code());
        return;
      }
    }
  }

  IdList andGroup(const ExprNode& group, IdList candidates, int depth) {
    const std::vector<const ExprNode*> order = ByCost(group);
    std::size_t next = 0;
    // The cheapest children are usually field tests: one pass for all of them.
    std::size_t run = 0;
    while (run < order.size() && IsFieldLeaf(order[run])) ++run;
    if (run >= 2) {
      fieldConjunction({order.begin(), order.begin() + run}, candidates, false);
      if (candidates.empty()) return candidates;
      next = run;
    }
    for (; next < order.size(); ++next) {
      candidates = eval(order[next], std::move(candidates), depth + 1);
      if (candidates.empty()) break;
    }
    return candidates;
  }

  IdList orGroup(const ExprNode& group, IdList candidates, int depth) {
    if (group.children.empty()) return IdList();
    const bool all_fields =
        std::all_of(group.children.begin(), group.children.end(),
                    [](const ExprNode::Ptr& child) { return IsFieldLeaf(child.get()); });
    IdList result;
    if (all_fields) {
      result = fieldDisjunction(group, std::move(candidates));
    } else {
      for (std::size_t i = 0; i < group.children.size(); ++i) {
        const bool last = i + 1 == group.children.size();
        IdList output = eval(group.children[i].get(),
                             last ? std::move(candidates) : candidates, depth + 1);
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

  // An Or of field leaves in one pass. Every leaf is still tested until it
  // has matched once, so the codes of leaves that keep nothing come out as
  // when each leaf runs over all candidates.
  IdList fieldDisjunction(const ExprNode& group, IdList candidates) {
    std::vector<FieldTest> tests;
    tests.reserve(group.children.size());
    for (const ExprNode::Ptr& child : group.children) tests.emplace_back(child->condition);
    std::vector<char> matched(tests.size(), 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const int32_t id = candidates[i];
      const Element& element = store_.elementById(id);
      bool passed = false;
      for (std::size_t j = 0; j < tests.size(); ++j) {
        if ((!passed || !matched[j]) && tests[j].passes(element)) {
          passed = true;
          matched[j] = 1;
        }
      }
      if (passed) candidates[kept++] = id;
    }
    candidates.resize(kept);
    for (std::size_t j = 0; j < tests.size(); ++j) {
      if (!matched[j]) setCode(tests[j].code());
    }
    return candidates;
  }

  IdList notNode(const ExprNode& node, IdList candidates, int depth) {
    if (node.children.empty()) return candidates;
    const ExprNode* child = node.children.front().get();
    if (child == nullptr) return IdList();  // the child keeps every candidate

    // A child that is a field leaf or an And of field leaves: keep the
    // candidates that fail it, in one pass.
    std::vector<const ExprNode*> fields;
    if (IsFieldLeaf(child)) {
      fields.push_back(child);
    } else if (child->type == NodeType::And && depth + 1 <= kMaxQueryDepth) {
      fields = ByCost(*child);
      if (!std::all_of(fields.begin(), fields.end(), IsFieldLeaf)) fields.clear();
      else if (fields.empty()) return IdList();  // an empty And keeps everything
    }
    if (!fields.empty()) {
      fieldConjunction(fields, candidates, true);
      SortAscending(candidates);
      return candidates;
    }

    IdList removed = eval(child, candidates, depth + 1);
    SortAscending(candidates);
    SortAscending(removed);
    IdList result;
    result.reserve(candidates.size());
    // Multiset difference: each removed id cancels one occurrence.
    std::set_difference(candidates.begin(), candidates.end(), removed.begin(), removed.end(),
                        std::back_inserter(result));
    return result;
  }

  const ElementStore& store_;
};

}  // namespace

std::vector<int32_t> QueryEngine::execute(const QueryExpression& query,
                                          const ElementStore& store) const {
  store.lastErrorCode = 0;
  store.lastErrorMessage.clear();
  IdList candidates = store.ids();
  if (!query.root) return candidates;
  Evaluator evaluator(store);
  return evaluator.eval(query.root.get(), std::move(candidates), 1);
}

}  // namespace DBQuery
