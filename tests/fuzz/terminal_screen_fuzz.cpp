// Whatever a device sends, on a new screen: the cursor stays on the screen,
// and the bytes fed in pieces, cut anywhere, leave the screen as fed whole,
// since ports deliver them in whatever chunks they like.
//
// Byte 0: bit 7 turns hex mode on, bits 0-1 give the number of cuts; each cut
// follows as two bytes (big-endian, taken modulo the length of the rest + 1).
// The rest is what the device sent.

#include "comms/terminal_screen.h"
#include "support/same_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zk46;
    if (size == 0)
        return 0;
    const bool hex = (data[0] & 0x80) != 0;
    const std::size_t cut_count = data[0] & 3;
    const std::size_t header = 1 + 2 * cut_count;
    if (size < header)
        return 0;
    const std::span<const uint8_t> bytes(data + header, size - header);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < cut_count; ++i)
        cuts.push_back(((std::size_t{data[1 + 2 * i]} << 8) | data[2 + 2 * i]) % (bytes.size() + 1));
    std::sort(cuts.begin(), cuts.end());

    const auto whole = std::make_unique<Tterminal_screen>();
    const auto pieces = std::make_unique<Tterminal_screen>();
    whole->set_hex_mode(hex);
    pieces->set_hex_mode(hex);
    whole->receive(bytes);
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        pieces->receive(bytes.subspan(at, cut - at));
        at = cut;
    }
    pieces->receive(bytes.subspan(at));

    (void)whole->take_changes();
    (void)whole->copy_screen();
    if (whole->cursor_row() < 0 || whole->cursor_row() > term_screen_rows - 1 || whole->cursor_col() < 0 ||
        whole->cursor_col() > term_columns)
        __builtin_trap();
    if (!test::same_screen(*whole, *pieces))
        __builtin_trap();
    return 0;
}
