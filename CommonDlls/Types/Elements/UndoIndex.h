// The undo index: per indexed object a stack of records that follows the
// host's undo history. The Manager files each stack under the identifier of
// its owner and forwards the host's events to every stack in the byte order
// of the identifiers (the order of a byte-wise memory comparison): an undo
// step, the end of an undo step with the resulting history, and the check of
// an item, whose answers are combined.
//
// The host implements the stacks (IRecordStack) and their records (IRecord),
// creates the manager and calls it; the manager never looks into
// UndoHistory. Stacks are shared: a stack lives while the manager or anyone
// else still owns it.
//
// Threads: nothing locks; the host keeps a manager to one thread at a time.
#ifndef TYPES_ELEMENTS_UNDOINDEX_H_
#define TYPES_ELEMENTS_UNDOINDEX_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace dbIndex {

// The host's description of the undo history after a step.
class UndoHistory;

// Base of the index's records: 16 bytes of record data.
class TYPES_API IRecord {
 public:
  IRecord() = default;
  IRecord(const IRecord& other) = default;
  virtual ~IRecord() = default;
  // Sets the 16 bytes to zero.
  virtual void clear();
  // Copies the 16 bytes and nothing else.
  IRecord& operator=(const IRecord& other);

  uint8_t data[16] = {};
};

// One stack of the index, implemented by the host. The manager reads the
// identifier to file the stack and calls only the three events below.
class TYPES_API IRecordStack {
 public:
  virtual ~IRecordStack() = default;
  virtual void onUndoStepFinished(int32_t step, const UndoHistory& history) = 0;
  virtual void onUndoStep(int32_t step) = 0;
  virtual bool onCheckItem(int32_t item) = 0;

  VELGUID identifier;
};

class TYPES_API Manager {
 public:
  using StackPtr = std::shared_ptr<IRecordStack>;

  Manager() = default;
  Manager(const Manager& other) = default;
  virtual ~Manager() = default;
  // The map becomes a copy of the other's; both then share the stacks.
  Manager& operator=(const Manager& other);

  // The stack filed under `identifier`. Throws std::exception when none is.
  StackPtr getStack(const VELGUID& identifier) const;

  // Forward the events to every stack in key order.
  void onUndoStep(int32_t step);
  void onUndoStepFinished(int32_t step, const UndoHistory& history);
  // Asks every stack (also after one has said false) and gives the logical
  // and of the answers; true when there is no stack.
  bool onCheckItem(int32_t item) const;

  // Forgets every stack.
  void clear();
  bool empty() const;

  // Does nothing here; a host's manager may file its stacks in it.
  virtual void createStacks() const;

 protected:
  // Files the stack under its identifier. A stack already filed under that
  // identifier stays, and `stack` is dropped.
  void addStack(const StackPtr& stack) const;

  // Call `function` once per stack in key order, holding a copy of the
  // stack's owner for the call. An empty function throws
  // std::bad_function_call at the first stack.
  void for_each(const std::function<void(IRecordStack&)>& function);
  void for_each(const std::function<void(const IRecordStack&)>& function) const;

 private:
  // Copies of the owners in key order: a stack that an event files or drops
  // changes the map, never the walk, and every stack outlives its own call.
  std::vector<StackPtr> owners() const;

  mutable std::map<VELGUID, StackPtr> stacks_;
};

}  // namespace dbIndex
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_UNDOINDEX_H_
