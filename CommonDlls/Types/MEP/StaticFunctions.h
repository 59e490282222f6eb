// The host hooks through which the building-services systems reach the
// host's model: its connector element lists, what an item is (equipment, a
// link to another network, still present), the system an item belongs to,
// undo steps and the display of connection errors.
//
// Each hook is an exported plain function pointer, null until the host sets
// it; a caller whose hook is null takes its own default result (false, an
// empty value, or nothing done). _fnId2DToIndex2D and
// _fnLoadConnectorElementList2 are kept for the host only; the libraries
// never call them.
//
// Threads: the pointers are read without a lock; the host sets them before
// use and does not change them while the libraries run.
#ifndef TYPES_MEP_STATICFUNCTIONS_H_
#define TYPES_MEP_STATICFUNCTIONS_H_

#include <memory>
#include <string>

#include "Types/Base/Guid.h"
#include "Types/MEP/Errors.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class ConnectorElementList;
class ConnectorElementListKey;

class TYPES_API StaticFunctions {
 public:
  // The connector element list of the item that carries `id`.
  static bool (*_fnLoadConnectorElementList)(const ConnectorID& id,
                                             std::shared_ptr<ConnectorElementList>& list);
  // The current key bytes of `item`'s connector element list.
  static bool (*_fnLoadConnectorElementListKey)(int item, ConnectorElementListKey& key, bool flag);
  // Whether the item of `id` is equipment of `domain`.
  static bool (*_fnIsEquipment)(const ConnectorID& id, Domain domain);
  // Whether the item of `id` links to another building-services network.
  static bool (*_fnIsMEPLink)(const ConnectorID& id);
  // The connector on the other side of the link at `id`.
  static bool (*_fnGetNextConnectorOnMEP_Link)(const ConnectorID& id, ConnectorID& next,
                                               ConnectorElementList* list);
  // Whether `item` still exists.
  static bool (*_fnIsValidID2D)(int item, bool flag);
  // Files `item` of `model` under the system `id` (the empty identifier: no
  // system). The result is not used.
  static bool (*_fnSetMEPSystemID)(int model, int item, const VELGUID& id);
  // An undo step before a system is created.
  static void (*_fnReportSystemManagerUndo)();
  // Shows the entries of `errors` that `filter` selects under `title`.
  static void (*_fnShowMessage)(const std::wstring& title, const Error::FilterParameters& filter,
                                const Errors& errors);
  static bool (*_fnId2DToIndex2D)(int item, int& index);
  static bool (*_fnLoadConnectorElementList2)(int item,
                                              std::shared_ptr<ConnectorElementList>& list);
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_STATICFUNCTIONS_H_
