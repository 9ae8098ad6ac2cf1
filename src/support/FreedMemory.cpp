#include "support/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnwick {

void giveFreedMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace tarnwick
