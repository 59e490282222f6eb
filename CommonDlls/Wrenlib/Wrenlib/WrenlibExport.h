// Export macro of the Wrenlib library; see Types/TypesExport.h.
#ifndef WRENLIB_WRENLIBEXPORT_H_
#define WRENLIB_WRENLIBEXPORT_H_

#define WRENLIB_API __attribute__((visibility("default")))

#endif  // WRENLIB_WRENLIBEXPORT_H_
