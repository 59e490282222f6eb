/*
 * Defines the storage of each host hook. Every hook starts as null until the host assigns it, so a
 * caller that tests for null falls back to its own default.
 */
#include "Types/MEP/StaticFunctions.h"

namespace TypesDll {
namespace MEP {

// SystemBuildHelper::add calls this with port 0 of the item's connector id.
bool (*StaticFunctions::_fnLoadConnectorElementList)(
    const ConnectorID&, std::shared_ptr<ConnectorElementList>&) = nullptr;
bool (*StaticFunctions::_fnLoadConnectorElementListKey)(int, ConnectorElementListKey&,
                                                        bool) = nullptr;
bool (*StaticFunctions::_fnIsEquipment)(const ConnectorID&, Domain) = nullptr;
bool (*StaticFunctions::_fnIsMEPLink)(const ConnectorID&) = nullptr;
bool (*StaticFunctions::_fnGetNextConnectorOnMEP_Link)(const ConnectorID&, ConnectorID&,
                                                       ConnectorElementList*) = nullptr;
bool (*StaticFunctions::_fnIsValidID2D)(int, bool) = nullptr;
bool (*StaticFunctions::_fnSetMEPSystemID)(int, int, const VELGUID&) = nullptr;
void (*StaticFunctions::_fnReportSystemManagerUndo)() = nullptr;
// Errors::show reads this and does nothing while it is null.
void (*StaticFunctions::_fnShowMessage)(const std::wstring&, const Error::FilterParameters&,
                                        const Errors&) = nullptr;
bool (*StaticFunctions::_fnId2DToIndex2D)(int, int&) = nullptr;
bool (*StaticFunctions::_fnLoadConnectorElementList2)(int, std::shared_ptr<ConnectorElementList>&) =
    nullptr;

}  // namespace MEP
}  // namespace TypesDll
