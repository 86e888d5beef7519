// Whatever a panel may answer: the bytes arrive on the link as its replies to
// a list request followed by a framed body, in IN transfers of many sizes with
// zero-length packets among them, over a link of 64- or 512-byte packets. Any
// failure must be an exception with a message, never a crash, a hang or an
// allocation the header asked for; and what is read must be what was sent:
// the list's lines, and the body's bytes as they follow its header.
//
// Every byte is the panel's; the first and the last also choose the packet
// size, the transfer sizes and where the zero-length packets come.

#include "comms/panel_protocol.h"
#include "comms/usb_device.h"
#include "platform/byte_stream.h"
#include "support/usb_emulator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

class silent_progress final : public zk46::transfer_progress {
public:
    void update_progress(std::uint32_t) override {}
    void set_progress_status(const char*) override {}
    std::uint32_t progress_maximum() override { return 1000; }
};

// The lines of the list reply as the bytes hold them, up to the empty line
// that ends it, and where that line ends; none when the bytes end first.
std::optional<std::vector<std::string>> listed_lines(std::string_view bytes, std::size_t& end)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t line_end = bytes.find('\n', at);
        if (line_end == std::string_view::npos)
            return std::nullopt;
        if (line_end == at) {
            end = at + 1;
            return lines;
        }
        lines.emplace_back(bytes.substr(at, line_end - at));
        at = line_end + 1;
    }
}

// The panel's transfers: sizes around the packet size and far from it.
void send_in_transfers(zk46::test::usb_emulated_device& device, std::string_view bytes, unsigned seed,
                       std::size_t packet)
{
    const std::size_t sizes[] = {1, 2, 3, packet - 1, packet, packet + 1, 2 * packet, 255, 256, 4096, 32768};
    const unsigned empty_every = (seed >> 4) & 7;
    unsigned state = seed;
    for (std::size_t at = 0, transfers = 0; at < bytes.size(); ++transfers) {
        state = state * 1103515245U + 12345U;
        if (empty_every != 0 && transfers % empty_every == 0)
            device.send_in({});
        const std::size_t size = sizes[(state >> 16) % std::size(sizes)];
        device.send_in(bytes.substr(at, size));
        at += size;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const unsigned seed = size == 0 ? 0 : data[0] | unsigned{data[size - 1]} << 8;
    test::usb_device_setup setup;
    setup.packet_size = (seed & 1) != 0 ? 64 : 512;
    test::usb_emulator emulator;
    test::usb_emulated_device& device = emulator.add_device(setup);
    Tusb_device link(&emulator);
    link.usb_open(device.setup().path);
    send_in_transfers(device, bytes, seed, setup.packet_size);

    std::size_t list_end = 0;
    const std::optional<std::vector<std::string>> expected = listed_lines(bytes, list_end);
    silent_progress progress;
    bool listed = false;
    try {
        const std::vector<std::string> lines = read_list_reply(link);
        listed = true;
        if (!expected || lines != *expected)
            std::abort();
        memory_stream body;
        receive_body(link, body, true, progress);
        // The "OK" line, then the header up to its empty line, then the body.
        const std::size_t ok_end = bytes.find('\n', list_end);
        const std::size_t header_end = bytes.find("\n\n", ok_end);
        if (ok_end == std::string_view::npos || header_end == std::string_view::npos ||
            bytes.substr(header_end + 2, body.view().size()) != body.view())
            std::abort();
    } catch (const std::exception&) {
        // Refused input: what the program shows the user.
    }
    // Every line of a whole list is short enough to be read.
    if (expected && !listed)
        std::abort();
    return 0;
}
