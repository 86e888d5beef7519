#include "platform/memory_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

TEST(MemorySettings, LongStringsAreKeptWhole)
{
    // A long folder path must come back as it was, never cut or dropped.
    memory_settings store;
    const std::string path = "/home/u/" + std::string(5000, 'p') + "/\xc3\x84nderungen";
    store.write_string("DefaultDir", path);
    EXPECT_EQ(store.read_string("DefaultDir", ""), path);
}

TEST(MemorySettings, NumbersAndStringsAreKeptApart)
{
    memory_settings store;
    store.write_int("CompressFiles", 1);
    store.write_string("File1", "/home/u/a.zk46");
    EXPECT_EQ(store.read_string("CompressFiles", "default"), "default");
    EXPECT_EQ(store.read_int("File1", -7), -7);
    store.remove("File1");
    EXPECT_EQ(store.read_string("File1", ""), "");
}

}  // namespace
}  // namespace zk46
