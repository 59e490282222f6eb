// Parsing the tokens of a formula into its expression tree: parentheses are
// numbered by depth, numbers, texts and parameter names become leaves, then
// groups and calls are resolved by nesting and operators by precedence
// (unary before binary) and associativity.
#include <algorithm>
#include <deque>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Types/Elements/Formula.h"
#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace {

constexpr size_t kNoPlace = static_cast<size_t>(-1);

// What an element of the working sequence stands for. Everything but an
// operand is an unresolved token.
enum class Kind { kOperand, kOperator, kOpen, kClose, kComma, kFunction, kOther };

struct Element {
  Kind kind;
  // Index in Formula::expressions; kNoExpression for an unresolved token.
  uint64_t index;
  Position position;
  // The token of an unresolved element.
  const Token* token;
};

class Parser {
 public:
  explicit Parser(Formula& formula) : formula_(formula) {}

  uint64_t Run() {
    NumberParentheses();
    MakeLeaves();
    return Build(0, leaves_.size());
  }

 private:
  // Step 1: each "(" and ")" gets the depth of its pair; the pairs are
  // remembered for the groups below.
  void NumberParentheses() {
    const auto& tokens = formula_.tokens;
    partner_token_.assign(tokens.size(), kNoPlace);
    std::vector<size_t> open;
    int32_t counter = 0;
    uint64_t first_separator = 0;
    bool seen_separator = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
      auto* separator = dynamic_cast<Separator*>(tokens[i].get());
      if (separator == nullptr) continue;
      if (!seen_separator) {
        first_separator = separator->position.first;
        seen_separator = true;
      }
      if (separator->kind == 1) {
        ++counter;
        // Bounded so that building the tree cannot exhaust the stack.
        if (counter > internal::kMaxFormulaNesting) {
          throw FormulaException(1977, Position{first_separator, separator->position.second});
        }
        separator->depth = counter;
        open.push_back(i);
      } else if (separator->kind == 2) {
        separator->depth = counter;
        --counter;
        if (counter < 0) {
          throw FormulaException(1977, Position{first_separator, separator->position.second});
        }
        partner_token_[open.back()] = i;
        open.pop_back();
      }
    }
    if (counter != 0) {
      throw FormulaException(1977, Position{first_separator, tokens.back()->position.second});
    }
  }

  template <typename T>
  uint64_t Add(std::shared_ptr<T> expression) {
    const uint64_t index = formula_.expressions.size();
    expression->index = index;
    formula_.expressions.push_back(std::move(expression));
    return index;
  }

  // Step 2: numbers (with the unit keyword that follows), texts and, in mode
  // 1, parameter names go into the expression list; every other token stays
  // unresolved.
  void MakeLeaves() {
    const auto& tokens = formula_.tokens;
    std::vector<size_t> leaf_of_token(tokens.size(), kNoPlace);
    leaves_.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (!tokens[i]) throw FormulaException(1982);
      const Token& token = *tokens[i];
      const std::type_info& type = typeid(token);
      if (type == typeid(Identifier)) {
        if (formula_.mode == 0) throw FormulaException(1982, token.position);
        if (formula_.mode != 1) continue;
        auto parameter = std::make_shared<ParameterExpression>();
        parameter->name = token.text;
        parameter->position = token.position;
        leaves_.push_back({Kind::kOperand, Add(std::move(parameter)), token.position, nullptr});
      } else if (type == typeid(NumericLiteral)) {
        auto number = std::make_shared<NumberConstantExpression>();
        number->value = static_cast<const NumericLiteral&>(token).value;
        number->position = token.position;
        const Token* next = i + 1 < tokens.size() ? tokens[i + 1].get() : nullptr;
        if (next && typeid(*next) == typeid(UnitKeyword)) {
          const auto& unit = static_cast<const UnitKeyword&>(*tokens[i + 1]);
          number->unit = unit.unit;
          number->position.second = unit.position.second;
          ++i;
        } else {
          number->unit.setUndefined();
        }
        const Position position = number->position;
        leaves_.push_back({Kind::kOperand, Add(std::move(number)), position, nullptr});
      } else if (type == typeid(StringLiteral)) {
        auto literal = std::make_shared<StringConstantExpression>();
        literal->value = static_cast<const StringLiteral&>(token).value;
        literal->position = token.position;
        leaves_.push_back({Kind::kOperand, Add(std::move(literal)), token.position, nullptr});
      } else {
        leaf_of_token[i] = leaves_.size();
        leaves_.push_back({KindOf(token), kNoExpression, token.position, &token});
      }
    }
    partner_leaf_.assign(leaves_.size(), kNoPlace);
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (partner_token_[i] != kNoPlace) {
        partner_leaf_[leaf_of_token[i]] = leaf_of_token[partner_token_[i]];
      }
    }
  }

  static Kind KindOf(const Token& token) {
    if (typeid(token) == typeid(Operator)) return Kind::kOperator;
    if (typeid(token) == typeid(FunctionKeyword)) return Kind::kFunction;
    if (typeid(token) == typeid(Separator)) {
      switch (static_cast<const Separator&>(token).kind) {
        case 1:
          return Kind::kOpen;
        case 2:
          return Kind::kClose;
        case 3:
          return Kind::kComma;
        default:
          break;
      }
    }
    return Kind::kOther;
  }

  // Builds the leaves [begin, end) into one expression and returns its index;
  // kNoExpression when they are one unresolved token.
  uint64_t Build(size_t begin, size_t end) {
    std::vector<Element> sequence;
    sequence.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
      const Element& leaf = leaves_[i];
      if (leaf.kind != Kind::kOpen) {
        sequence.push_back(leaf);
        continue;
      }
      const size_t close = partner_leaf_[i];
      if (!sequence.empty() && sequence.back().kind == Kind::kFunction) {
        sequence.back() = Call(sequence.back(), i, close);
      } else {
        auto group = std::make_shared<ParenExpression>();
        group->inner = BuildChild(i + 1, close);
        group->position = {leaf.position.first, leaves_[close].position.second};
        const Position position = group->position;
        sequence.push_back({Kind::kOperand, Add(std::move(group)), position, nullptr});
      }
      i = close;
    }
    return Resolve(sequence);
  }

  // A function keyword followed by the group (open, close): the arguments are
  // cut at the commas directly inside it and built one by one.
  Element Call(const Element& keyword, size_t open, size_t close) {
    const auto& function = static_cast<const FunctionKeyword&>(*keyword.token);
    const Position position{keyword.position.first, leaves_[close].position.second};
    auto call = std::make_shared<FunctionExpression>();
    call->kind = function.kind;
    call->position = position;
    if (close > open + 1) {
      size_t from = open + 1;
      for (size_t k = open + 1; k <= close; ++k) {
        if (k < close && leaves_[k].kind == Kind::kOpen) {
          k = partner_leaf_[k];  // a comma inside belongs to the inner pair
          continue;
        }
        if (k < close && leaves_[k].kind != Kind::kComma) continue;
        if (k == from) throw FormulaException(1984, position);
        call->arguments.push_back(BuildChild(from, k));
        from = k + 1;
      }
    }
    if (call->arguments.size() != static_cast<size_t>(function.argumentCount)) {
      throw FormulaException(1984, position);
    }
    return {Kind::kOperand, Add(std::move(call)), position, nullptr};
  }

  // A group's inner expression or a call's argument must be an expression: a
  // lone operator there lacks its operands, any other lone token is stray.
  uint64_t BuildChild(size_t begin, size_t end) {
    const uint64_t index = Build(begin, end);
    if (index != kNoExpression) return index;
    const Element& lone = leaves_[begin];
    throw FormulaException(lone.kind == Kind::kOperator ? 1979 : 1982, lone.position);
  }

  // Steps 2 to 6 on a sequence without parentheses.
  uint64_t Resolve(std::vector<Element>& sequence) {
    if (sequence.size() == 1) return sequence.front().index;
    // Each operator's place, grouped by precedence, lowest first, then by
    // place.
    std::vector<std::pair<int32_t, size_t>> operators;
    for (size_t i = 0; i < sequence.size(); ++i) {
      const Element& element = sequence[i];
      if (element.kind == Kind::kOperand) continue;
      if (element.kind != Kind::kOperator) throw FormulaException(1982, element.position);
      operators.emplace_back(static_cast<const Operator*>(element.token)->precedence, i);
    }
    std::sort(operators.begin(), operators.end());

    // The sequence as a doubly linked list, so each reduction is O(1).
    const size_t n = sequence.size();
    std::vector<size_t> prev(n);
    std::vector<size_t> next(n);
    for (size_t i = 0; i < n; ++i) {
      prev[i] = i == 0 ? kNoPlace : i - 1;
      next[i] = i + 1 == n ? kNoPlace : i + 1;
    }
    size_t head = n == 0 ? kNoPlace : 0;
    const auto unlink = [&](size_t i) {
      if (prev[i] != kNoPlace) next[prev[i]] = next[i];
      if (next[i] != kNoPlace) prev[next[i]] = prev[i];
      if (head == i) head = next[i];
    };
    const auto unresolved = [&](size_t i) { return sequence[i].kind != Kind::kOperand; };
    const auto start_before = [&](size_t op) {
      return prev[op] == kNoPlace ? sequence[op].position.first : sequence[prev[op]].position.first;
    };
    const auto end_after = [&](size_t op) {
      return next[op] == kNoPlace ? sequence[op].position.second
                                  : sequence[next[op]].position.second;
    };

    // Unary pass: an operator first or after another unresolved token takes
    // the operand after it.
    std::vector<bool> consumed(n, false);
    for (const auto& [precedence, op] : operators) {
      if (prev[op] != kNoPlace && !unresolved(prev[op])) continue;
      const size_t operand = next[op];
      if (operand == kNoPlace || unresolved(operand)) {
        throw FormulaException(1979, Position{start_before(op), end_after(op)});
      }
      auto unary = std::make_shared<UnaryOperatorExpression>();
      unary->type = static_cast<const Operator*>(sequence[op].token)->type;
      unary->operand = sequence[operand].index;
      unary->position = {sequence[op].position.first, sequence[operand].position.second};
      const Position position = unary->position;
      sequence[op] = {Kind::kOperand, Add(std::move(unary)), position, nullptr};
      unlink(operand);
      consumed[op] = true;
    }

    // Binary pass, level by level: leftmost first when the level's leftmost
    // operator groups from the left, else rightmost first.
    for (size_t level = 0; level < operators.size();) {
      size_t level_end = level;
      std::deque<size_t> remaining;
      while (level_end < operators.size() && operators[level_end].first == operators[level].first) {
        if (!consumed[operators[level_end].second])
          remaining.push_back(operators[level_end].second);
        ++level_end;
      }
      while (!remaining.empty()) {
        const bool from_left =
            static_cast<const Operator*>(sequence[remaining.front()].token)->leftAssociative;
        const size_t op = from_left ? remaining.front() : remaining.back();
        if (from_left) {
          remaining.pop_front();
        } else {
          remaining.pop_back();
        }
        const size_t left = prev[op];
        const size_t right = next[op];
        if (left == kNoPlace || right == kNoPlace || unresolved(left) || unresolved(right)) {
          throw FormulaException(1979, Position{start_before(op), end_after(op)});
        }
        auto binary = std::make_shared<BinaryOperatorExpression>();
        binary->type = static_cast<const Operator*>(sequence[op].token)->type;
        binary->left = sequence[left].index;
        binary->right = sequence[right].index;
        binary->position = {sequence[left].position.first, sequence[right].position.second};
        const Position position = binary->position;
        sequence[op] = {Kind::kOperand, Add(std::move(binary)), position, nullptr};
        unlink(left);
        unlink(right);
      }
      level = level_end;
    }

    if (head == kNoPlace) throw FormulaException(1982);
    if (next[head] == kNoPlace) return sequence[head].index;
    // Two operands side by side: up to five characters each side of where
    // they meet.
    const Position& first = sequence[head].position;
    const Position& second = sequence[next[head]].position;
    const uint64_t before = std::min<uint64_t>(first.second - first.first, 5);
    const uint64_t after = std::min<uint64_t>(second.second - second.first, 5);
    throw FormulaException(1982, Position{first.second - before, second.first + after});
  }

  Formula& formula_;
  std::vector<Element> leaves_;
  std::vector<size_t> partner_token_;
  std::vector<size_t> partner_leaf_;
};

}  // namespace

void Formula::parse() { root = Parser(*this).Run(); }

}  // namespace Property
}  // namespace TypesDll
