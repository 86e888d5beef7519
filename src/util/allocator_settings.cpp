/*
 * Passes both thresholds to mallopt, trying the second even when the first is refused.
 */
#include "util/allocator_settings.h"

#include <malloc.h>

namespace zk46 {

bool apply_allocator_settings()
{
    const bool mapped = mallopt(M_MMAP_THRESHOLD, allocator_mmap_threshold) == 1;
    return mallopt(M_TRIM_THRESHOLD, allocator_trim_threshold) == 1 && mapped;
}

}  // namespace zk46
