/*
 * Keeps one process-wide flag in a relaxed atomic, so reads and writes never race but order no
 * other memory.
 */
#include "Wrenlib/Tools/Styles.h"

#include <atomic>

namespace Styles {
namespace {

std::atomic<bool> g_style_driven{false};

}  // namespace

bool isStyleDrivenModeEnabled() { return g_style_driven.load(std::memory_order_relaxed); }

void setStyleDrivenMode(bool enabled) { g_style_driven.store(enabled, std::memory_order_relaxed); }

}  // namespace Styles
