/*
 * Each event method goes through owners() or for_each, never through stacks_ directly; among the
 * methods here only addStack, clear and assignment change the map. addStack is const and the map
 * mutable, so a const createStacks can file stacks. The StackPtr from getStack keeps its stack
 * alive after the map forgets it.
 */
#include "Types/Elements/UndoIndex.h"

#include <cstring>
#include <exception>
#include <vector>

namespace TypesDll {
namespace dbIndex {

void IRecord::clear() { std::memset(data, 0, sizeof data); }

IRecord& IRecord::operator=(const IRecord& other) {
  // memmove accepts source and destination being the same array, as they are in self-assignment.
  std::memmove(data, other.data, sizeof data);
  return *this;
}

Manager& Manager::operator=(const Manager& other) {
  stacks_ = other.stacks_;
  return *this;
}

Manager::StackPtr Manager::getStack(const VELGUID& identifier) const {
  auto found = stacks_.find(identifier);
  if (found == stacks_.end()) throw std::exception();
  return found->second;
}

void Manager::onUndoStep(int32_t step) {
  // The lambda takes a non-const stack, so this call can only go to the non-const for_each.
  for_each([step](IRecordStack& stack) { stack.onUndoStep(step); });
}

void Manager::onUndoStepFinished(int32_t step, const UndoHistory& history) {
  for_each([step, &history](IRecordStack& stack) { stack.onUndoStepFinished(step, history); });
}

bool Manager::onCheckItem(int32_t item) const {
  bool all = true;
  // This walks owners() directly, not for_each, because the const for_each hands out only const
  // stacks and a stack's onCheckItem is not const.
  for (const StackPtr& stack : owners()) {
    if (!stack->onCheckItem(item)) all = false;
  }
  return all;
}

void Manager::clear() { stacks_.clear(); }

bool Manager::empty() const { return stacks_.empty(); }

void Manager::createStacks() const {}

void Manager::addStack(const StackPtr& stack) const {
  if (!stack) return;
  stacks_.emplace(stack->identifier, stack);
}

std::vector<Manager::StackPtr> Manager::owners() const {
  std::vector<StackPtr> copy;
  copy.reserve(stacks_.size());
  for (const auto& entry : stacks_) copy.push_back(entry.second);
  return copy;
}

// An empty function throws std::bad_function_call at the first stack.
void Manager::for_each(const std::function<void(IRecordStack&)>& function) {
  for (const StackPtr& stack : owners()) function(*stack);
}

void Manager::for_each(const std::function<void(const IRecordStack&)>& function) const {
  for (const StackPtr& stack : owners()) function(*stack);
}

}  // namespace dbIndex
}  // namespace TypesDll
