#pragma once

#include "platform/files.h"

#include <string>
#include <vector>

namespace zk46::test {

// A file of tests/data/audio (made by its make_audio.sh) as bytes.
inline std::string audio_file(const std::string& name)
{
    std::vector<char> bytes;
    read_whole_file(std::string(ZK46_TEST_DATA_DIR) + "/audio/" + name, bytes, std::size_t{16} << 20);
    return {bytes.begin(), bytes.end()};
}

}  // namespace zk46::test
