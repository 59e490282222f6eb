// Expiry times stored inside registry text values, and the clock they are
// measured against. Internal to Types (not exported).
//
// A value written with a positive lifetime is stored as "-*#", the expiry
// time in decimal seconds since 1970, "#*-" and the value, with nothing in
// between. Both functions work on plain bytes and never read past the text.
#ifndef TYPES_BASE_INTERNAL_REGISTRYEXPIRY_H_
#define TYPES_BASE_INTERNAL_REGISTRYEXPIRY_H_

#include <cstdint>
#include <string>

namespace TypesDll {
namespace Registry {

// The stored form of `value` for a lifetime of `lifetimeSeconds` from `now`;
// `value` unchanged for a lifetime of 0 or less. An expiry time beyond the
// largest 64-bit number is stored as that number (a value that never
// expires), never wrapped.
std::string WrapExpiry(const std::string& value, int64_t lifetimeSeconds, int64_t now);

// Checks a stored text at time `now`. Returns true when it is valid and then
// sets `value` to what the reader gets: the text itself when it carries no
// start marker (or is shorter than 3 characters), else the part after the
// end marker. False when the end marker is missing after the start marker or
// `now` is past the expiry time (the very second of expiry is still valid).
bool CheckExpiry(const std::string& stored, int64_t now, std::string* value);

// Seconds since 1970 by the expiry clock: the system clock unless a test
// replaced it.
int64_t ExpiryNow();

// Replaces the expiry clock; null restores the system clock. For tests; not
// to be changed while other threads read or write registry texts.
void SetExpiryClock(int64_t (*clock)());

}  // namespace Registry
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_REGISTRYEXPIRY_H_
