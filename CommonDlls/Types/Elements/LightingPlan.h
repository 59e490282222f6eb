// Lighting-plan connector elements: the connectors through which the host
// links the items of a lighting plan, the list that owns an item's
// connectors, and the lamp symbols the host places for the five lamp types.
//
// Connector elements are created only through the exported hook
// ConnectorElement::_fnCreateConnectorElement, which Wrenlib fills with its
// factory when it loads, so every connector is Wrenlib's streaming class
// (whose virtual table and stream form live there). While the hook is empty
// creation throws std::exception.
//
// The lists' storage is the host's, reached through four exported hooks
// that the host fills; an empty hook makes load and save give false.
//
// Threads: nothing locks. The hooks are filled before use and not changed
// afterwards; a list needs exclusive access while it changes.
#ifndef TYPES_ELEMENTS_LIGHTINGPLAN_H_
#define TYPES_ELEMENTS_LIGHTINGPLAN_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Types/Base/Guid.h"
#include "Types/Base/UniqueObject.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/Transform.h"
#include "Types/TypesExport.h"

// The host's transformation class; the lists only pass pointers to it on.
class transf;

namespace TypesDll {
namespace LightingPlan {

class TYPES_API ConnectorElement : public ITMLElement, public UniqueObject {
 public:
  // The factory hook: a new heap connector, owned by the caller.
  using CreateFunction = ConnectorElement* (*)();
  static CreateFunction _fnCreateConnectorElement;

  // A new connector from the factory hook, owned by the caller. Throws a
  // default-constructed std::exception while the hook is empty.
  static ConnectorElement* create();

  // Wrenlib's factory, which it stores in the hook when it loads: a new
  // heap connector (owned by the caller) with the empty identifier, stamp 0,
  // connection 0, partner -1 and number -1.
  static ConnectorElement* newInstance();

  // Defined by the streaming class in Wrenlib: transform does nothing,
  // regenrateGUID renews the time stamp only.
  void transform(const Transf_base& t) override;
  const VELGUID& getGUID() const override { return guid; }
  void regenrateGUID() override;
  Wrenlib::TML::Stream toStream() const override;
  bool fromStream(const Wrenlib::TML::Stream& stream) override;

  // The key of the connection the connector takes part in: above 0 while
  // connected, 0 or below when free.
  int32_t connection = 0;
  // The number of the connected connector in the partner list; -1 for none.
  int32_t partner = -1;
  // The connector's number within its list, given when it is added.
  int32_t number = -1;
};

class TYPES_API ConnectorElementList : public TMLElementList {
 public:
  using LoadFunction = bool (*)(int id, ConnectorElementList& list);
  using SaveFunction = bool (*)(int id, const ConnectorElementList& list);
  using SaveParsFunction = void (*)(int id, const ConnectorElementList& list);
  static LoadFunction _fnLoadConnectorElementList;
  static LoadFunction _fnLoadConnectorElementPars;
  static SaveFunction _fnSaveConnectorElementList;
  static SaveParsFunction _fnSaveConnectorElementPars;

  // Reads item `id`'s connectors through the host: the list hook, then the
  // parameters hook (whose result is not used). True only when both hooks
  // are set and the list hook succeeded. `text`, `flag` and `t` are not
  // passed on.
  virtual bool load(int id, const std::string& text, bool flag, transf* t);
  // Stores the connectors through the host, in the same two steps.
  virtual bool save(int id) const;

  // Creates a connector through the factory hook, gives it a new identifier
  // and the current time, numbers it one above the highest number in the
  // list (0 for an empty list) and adds it. Throws std::exception while the
  // factory hook is empty; the list is then unchanged.
  std::shared_ptr<ConnectorElement> add();

  // The first connector in key order whose connection is 0 or below; when
  // there is none, a new one from add() if `create` is true, else null.
  std::shared_ptr<ConnectorElement> getFreeConnector(bool create);

  // Finds the first connector in key order connected under `key` (above 0)
  // and, in `partners`, the connector whose number is its partner; frees
  // both (connection 0, partner -1) and returns true. False, changing
  // nothing, when either is missing. `unused` is not examined.
  bool disconnect(int unused, int key, ConnectorElementList& partners);

  // Frees every connected connector (connection 0, partner -1).
  void disconnectAll();

  // The first connector in key order whose number is `number`; null when
  // none.
  std::shared_ptr<ConnectorElement> findConnectorBy(int number) const;

  // Reads the stream form as the base list does, then drops every element
  // that is not a lighting-plan connector: the text names each element's
  // class, and the walks below take every element as a connector. Defined
  // with the stream code.
  bool fromStream(const Wrenlib::TML::Stream& stream);

  // Call `fn` with each connector in key order. An empty `fn` throws
  // std::bad_function_call at the first connector.
  void for_each(const std::function<void(ConnectorElement&)>& fn);
  void for_each_const(const std::function<void(const ConnectorElement&)>& fn) const;

 private:
  int32_t nextNumber() const;
};

// The lamp symbols the host places for the five lamp types: 1 ceiling lamp,
// 2 wall lamp, 3 and 4 (both "Floor_lamp" by default), 5 spot lamp.
class TYPES_API SymbolReplacements {
 public:
  struct Symbol {
    std::string name;
    int32_t number = 0;
  };

  // The defaults of clear().
  SymbolReplacements();

  // Flag false; names "Ceiling_lamp", "Wall_lamp", "Floor_lamp",
  // "Floor_lamp", "Spot_lamp"; numbers 0; identifiers empty; last number 2.
  void clear();

  // The symbol name of lamp type `type` and, in `number`, its symbol number.
  // Types 2 to 5 select their own pair; every other value selects type 1.
  std::string getSymbolByType(int type, int& number) const;

  // The stream form (defined with the stream code); reading does not clear
  // first.
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  bool replace = false;    // "E"
  Symbol symbols[5];       // lamp types 1 to 5: "LCLS".."LSPLS", "LCLSi".."LSPLSi"
  VELGUID guids[3];        // "LLTSG", "LATSG", "LTTSG"
  int32_t lastNumber = 2;  // "LETS"
};

}  // namespace LightingPlan
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_LIGHTINGPLAN_H_
