// Whatever a panel may answer: the bytes arrive on the link as its replies to
// a list request followed by a framed body. Any failure must be an exception
// with a message, never a crash, a hang or an allocation the header asked for.

#include "comms/panel_protocol.h"
#include "comms/usb_device.h"
#include "platform/byte_stream.h"
#include "support/usb_emulator.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace {

class silent_progress final : public zk46::transfer_progress {
public:
    void update_progress(std::uint32_t) override {}
    void set_progress_status(const char*) override {}
    std::uint32_t progress_maximum() override { return 1000; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    test::usb_emulator emulator;
    test::usb_emulated_device& device = emulator.add_device();
    Tusb_device link(&emulator);
    link.usb_open(device.setup().path);
    // Packets of whatever size the panel chooses: the first byte says where to cut.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size ? static_cast<std::uint8_t>(bytes[0]) * 4 + 1 : 1;
    for (std::size_t at = 0; at < bytes.size(); at += cut)
        device.send_in(bytes.substr(at, cut));
    silent_progress progress;
    try {
        (void)read_list_reply(link);
        memory_stream body;
        receive_body(link, body, true, progress);
    } catch (const std::exception&) {
        // Refused input: what the program shows the user.
    }
    return 0;
}
