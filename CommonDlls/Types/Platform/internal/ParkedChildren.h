// The children the process layer keeps for later reaping (Process.h: a
// child given up where no thread can reap it), each by a process
// descriptor held until a later child is given up.
//
// Thread safety: any thread may call.
#ifndef TYPES_PLATFORM_INTERNAL_PARKEDCHILDREN_H_
#define TYPES_PLATFORM_INTERNAL_PARKEDCHILDREN_H_

namespace platform {

// Whether `fd` is the descriptor of such a child, for checks of the
// descriptors a call left open: the layer holds these on purpose.
bool IsParkedChildDescriptor(int fd);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_PARKEDCHILDREN_H_
