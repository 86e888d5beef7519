// What a panel sends over the bulk link, in whatever transfers it chooses:
// reply lines, a skip to a line's end, and bodies whose length a line gives
// ("L" and a number), read through the link's line and block readers. The
// first byte picks the packet size; then each transfer is a length byte and
// that many bytes.

#include "comms/usb_device.h"
#include "platform/byte_stream.h"
#include "support/usb_emulator.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// A body larger than this is the protocol's to refuse, not the link's.
constexpr std::uint32_t max_body_bytes = 200000;
constexpr int max_lines = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    if (size < 1)
        return 0;
    test::usb_emulator bus;
    test::usb_device_setup setup;
    setup.packet_size = (data[0] & 1) ? 64 : 512;
    test::usb_emulated_device& panel = bus.add_device(setup);
    std::size_t at = 1;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        panel.send_in(std::string(reinterpret_cast<const char*>(data) + at + 1, length));
        at += 1 + length;
    }

    Tusb_device link(&bus);
    try {
        link.usb_open(setup.path);
        std::string line;
        for (int i = 0; i < max_lines; ++i) {
            std::getline(link, line);
            if (line.empty())
                continue;
            if (line[0] == 'S') {
                link.usb_skip_until(line.substr(1));
            } else if (line[0] == 'L') {
                std::uint32_t length = 0;
                std::from_chars(line.data() + 1, line.data() + line.size(), length);
                memory_stream body;
                link.usb_read_stream(body, std::min(length, max_body_bytes), {}, 1000);
            }
        }
    } catch (const Exception&) {
        // The link's errors (a time-out once the transfers run out) are the expected end.
    }
    return 0;
}
