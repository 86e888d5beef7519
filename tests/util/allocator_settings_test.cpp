#include "util/allocator_settings.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace zk46 {
namespace {

// What the settings are for: a block of the size a save or an open of a full
// configuration makes (a JSON text, a recording) comes from the heap, not from
// a fresh mapping, and stays with the process when freed, so the next save
// touches pages it already has.
TEST(AllocatorSettings, LargeBlocksComeFromTheHeapAndStayWhenFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator takes no glibc settings";
#endif
    ASSERT_TRUE(apply_allocator_settings());
    constexpr std::size_t block = 8 << 20;
    const auto mapped_before = mallinfo2().hblkhd;
    void* p = std::malloc(block);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, block);
    EXPECT_EQ(mallinfo2().hblkhd, mapped_before);
    std::free(p);
    EXPECT_GE(mallinfo2().arena, block);
}

}  // namespace
}  // namespace zk46
