#include <malloc.h>

#include "lib/run.h"

namespace {

// Bridge bodies of several megabytes (a batch of vault files, an import's SQL) would each get a
// fresh mapping from malloc, and faulting those pages in costs more than the copies themselves.
// Kept on the heap, the same pages serve the next body.
void keep_large_buffers_on_the_heap()
{
    constexpr int MMAP_THRESHOLD = 32 * 1024 * 1024;
    constexpr int TRIM_THRESHOLD = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
}

}

int main()
{
    keep_large_buffers_on_the_heap();
    return orvane::run();
}
