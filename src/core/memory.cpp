#include "core/memory.h"

#include <malloc.h>

#include <cstddef>

namespace duzarer {

void give_back_free_memory() {
    // Below this, trimming costs more than the pages it returns.
    constexpr std::size_t kWorthReturning = 4 * 1024 * 1024;
    if (mallinfo2().fordblks < kWorthReturning) return;
    malloc_trim(0);
}

}  // namespace duzarer
