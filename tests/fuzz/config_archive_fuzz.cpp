// Any bytes as a configuration file: the reader must refuse them with a
// message or read them, never crash, hang or allocate what a header claims.

#include "platform/exception.h"
#include "zk46db/config_archive.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        zk46::config_archive_reader reader(bytes);
        (void)reader.read_config();
        (void)reader.read_volumes();
        std::vector<std::string> remarks;
        std::set<std::string> wanted;
        for (const std::string& name : {std::string("47DEQpj8HBSa_-TImW_5JCeuQeQ.wav"), std::string("../x.wav")})
            wanted.insert(name);
        (void)reader.read_audio(wanted, remarks);
    } catch (const zk46::Exception&) {
    }
    return 0;
}
