// Wrenlib's module unit. Loading the library builds static tables only; the
// subsystems register theirs in their own units.
#include "Wrenlib/WrenlibExport.h"
