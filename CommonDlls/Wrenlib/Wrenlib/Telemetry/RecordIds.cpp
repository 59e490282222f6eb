#include "Wrenlib/Telemetry/internal/RecordIds.h"

#include <atomic>

namespace Telemetrics {
namespace {

// Unsigned, so that passing the largest id wraps without overflow.
std::atomic<uint32_t> g_counter{0};

}  // namespace

int32_t next_record_id() { return static_cast<int32_t>(g_counter.fetch_add(1) + 1u); }

void reset_record_ids() { g_counter.store(0); }

}  // namespace Telemetrics
