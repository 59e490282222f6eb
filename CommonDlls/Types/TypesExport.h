// Export macro of the Types library. Everything is hidden by default; only
// declarations marked TYPES_API are visible to the host and the other
// deliverables.
#ifndef TYPES_TYPESEXPORT_H_
#define TYPES_TYPESEXPORT_H_

#define TYPES_API __attribute__((visibility("default")))

#endif  // TYPES_TYPESEXPORT_H_
