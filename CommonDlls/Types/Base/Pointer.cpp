/*
 * Counts each thread's open TryScopeGuard scopes; inScope is true while the calling thread's count
 * is above zero.
 */
#include "Types/Base/Pointer.h"

#include <cstdint>

namespace TypesDll {
namespace Pointer {

namespace {
thread_local std::int32_t t_depth = 0;
}  // namespace

TryScopeGuard::TryScopeGuard() { ++t_depth; }

TryScopeGuard::~TryScopeGuard() { --t_depth; }

bool TryScopeGuard::inScope() { return t_depth > 0; }

}  // namespace Pointer
}  // namespace TypesDll
