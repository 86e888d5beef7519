#include "comms/terminal_screen.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The first byte chooses where the input is cut and whether hex mode is on;
// the rest is what a device sent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static auto screen = std::make_unique<zk46::Tterminal_screen>();
    screen->clear_buffer();
    screen->set_hex_mode((data[0] & 0x80) != 0);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const std::size_t cut = bytes.empty() ? 0 : (data[0] & 0x7F) % (bytes.size() + 1);
    screen->receive(bytes.first(cut));
    screen->receive(bytes.subspan(cut));
    (void)screen->take_changes();
    (void)screen->copy_screen();
    if (screen->cursor_row() < 0 || screen->cursor_row() > 23 || screen->cursor_col() < 0 ||
        screen->cursor_col() > 80)
        __builtin_trap();
    return 0;
}
