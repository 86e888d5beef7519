// Any bytes as a configuration file: the reader must refuse them with a
// message or read them, never crash, hang or allocate what a header claims.
//
// Raw bytes rarely make an archive whose members can be read, so an input
// whose first byte is odd describes one instead, and a member it described
// with a recorded CRC or size not its own must never be read: a table of members, each
// one byte of choices, two bytes of length (little-endian) and its contents,
// which the target writes as a zip archive with the comment "ZK46". The
// choices: bits 0-1 the name ("config,1.json", "volumes,1.bin", a wanted
// recording, "config,3.json"), bit 2 deflated, bit 3 the streaming form (CRC
// and sizes in a descriptor after the data), bit 4 a recorded CRC one off,
// bit 5 a recorded size one more, bit 6 local header and directory disagree
// on the CRC, bit 7 the name is "../x.wav".

#include "platform/exception.h"
#include "zk46db/config_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string wanted_recording = "47DEQpj8HBSa_-TImW_5JCeuQeQ.wav";

void put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

std::string deflated(std::string_view bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct member {
    std::string name;
    std::string data;  // as stored
    unsigned method = 0;
    unsigned flags = 0;
    std::uint32_t local_crc = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// The archive, and the names of the members whose recorded CRC or size is
// not their own (a name used once only).
std::string archive_from(std::string_view table, std::set<std::string>& untrue)
{
    std::vector<member> members;
    std::size_t at = 0;
    while (at + 3 <= table.size()) {
        const auto choices = static_cast<unsigned char>(table[at]);
        std::size_t length = static_cast<unsigned char>(table[at + 1]) |
                             std::size_t{static_cast<unsigned char>(table[at + 2])} << 8;
        at += 3;
        length = std::min(length, table.size() - at);
        const std::string_view contents = table.substr(at, length);
        at += length;
        const char* names[] = {"config,1.json", "volumes,1.bin", wanted_recording.c_str(), "config,3.json"};
        member m;
        m.name = (choices & 0x80) != 0 ? "../x.wav" : names[choices & 3];
        m.method = (choices & 4) != 0 ? 8 : 0;
        m.data = m.method == 8 ? deflated(contents) : std::string(contents);
        m.flags = (choices & 8) != 0 ? 8 : 0;
        m.crc = static_cast<std::uint32_t>(
                    crc32_z(0, reinterpret_cast<const Bytef*>(contents.data()), contents.size())) +
                ((choices & 0x10) != 0 ? 1 : 0);
        m.local_crc = m.crc + ((choices & 0x40) != 0 ? 1 : 0);
        m.size = static_cast<std::uint32_t>(contents.size()) + ((choices & 0x20) != 0 ? 1 : 0);
        members.push_back(std::move(m));
        if ((choices & 0x30) != 0)
            untrue.insert(members.back().name);
    }
    std::map<std::string, int> uses;
    for (const member& m : members)
        if (++uses[m.name] > 1)
            untrue.erase(m.name);

    std::string out;
    for (member& m : members) {
        const bool streamed = m.flags != 0;
        m.offset = static_cast<std::uint32_t>(out.size());
        out += "PK\3\4";
        put16(out, 20), put16(out, m.flags), put16(out, m.method), put16(out, 0), put16(out, 0x21);
        put32(out, streamed ? 0 : m.local_crc);
        put32(out, streamed ? 0 : static_cast<std::uint32_t>(m.data.size()));
        put32(out, streamed ? 0 : m.size);
        put16(out, static_cast<unsigned>(m.name.size())), put16(out, 0);
        out += m.name;
        out += m.data;
        if (streamed) {
            out += "PK\7\x08";
            put32(out, m.local_crc), put32(out, static_cast<std::uint32_t>(m.data.size())), put32(out, m.size);
        }
    }
    const std::size_t directory = out.size();
    for (const member& m : members) {
        out += "PK\1\2";
        put16(out, 20), put16(out, 20), put16(out, m.flags), put16(out, m.method), put16(out, 0), put16(out, 0x21);
        put32(out, m.crc), put32(out, static_cast<std::uint32_t>(m.data.size())), put32(out, m.size);
        put16(out, static_cast<unsigned>(m.name.size())), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, 0), put32(out, m.offset);
        out += m.name;
    }
    const std::size_t directory_size = out.size() - directory;
    out += "PK\5\6";
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<unsigned>(members.size())), put16(out, static_cast<unsigned>(members.size()));
    put32(out, static_cast<std::uint32_t>(directory_size)), put32(out, static_cast<std::uint32_t>(directory));
    put16(out, 4);
    return out + "ZK46";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool structured = size > 0 && (data[0] & 1) != 0;
    std::set<std::string> untrue;
    const std::string described = structured ? archive_from(input.substr(1), untrue) : std::string();
    const std::string_view bytes = structured ? std::string_view(described) : input;
    try {
        zk46::config_archive_reader reader(bytes);
        (void)reader.read_config();
        if (untrue.contains(zk46::config_member_name(reader.version())))
            std::abort();
        if (reader.read_volumes() && untrue.contains(zk46::volumes_member_name(reader.version())))
            std::abort();
        std::vector<std::string> remarks;
        const std::set<std::string> wanted{wanted_recording, "../x.wav"};
        for (const auto& [name, recording] : reader.read_audio(wanted, remarks))
            if (untrue.contains(name))
                std::abort();
    } catch (const zk46::Exception&) {
    }
    return 0;
}
