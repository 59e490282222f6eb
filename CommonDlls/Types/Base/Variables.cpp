#include "Types/Base/Variables.h"

namespace TypesDll {
namespace Variables {

// The int forms live here once, exported, so every library and the host
// share one copy of their code and type information.
template class Value<int>;
template class MinMaxValue<int>;
template class MinMaxValueReg<int>;

}  // namespace Variables
}  // namespace TypesDll
