// The library's handle-checked entries: every one of the list, whether or not anything in
// the library calls it.
#include "center/checked_entry.h"

#define VQ_MAKE_CHECKED_ENTRY(method) template struct VQCheckedEntry<method>;
VQ_CENTRE_ENTRIES(VQ_MAKE_CHECKED_ENTRY)
#undef VQ_MAKE_CHECKED_ENTRY
