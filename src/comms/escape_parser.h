#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk46 {

// Turns the escape sequences a device sends into terminal events; text and
// the other control bytes are the screen's own. The state is kept between
// calls, because a port delivers a sequence in whatever pieces it likes.
//
// A sink offers:
//   clear_screen()                                      ESC k
//   erase_to_end_of_line()                              ESC K
//   cursor_address(int row, int col)                    ESC Y r c, each byte minus 32 as signed 8-bit
//   csi(std::uint8_t final, const int* params, int count)   ESC [ params final, final one of m J K H f A
class Tescape_parser {
public:
    // Bytes after ESC that a sequence may hold; one more abandons it.
    static constexpr int max_sequence_bytes = 18;
    // ';' separates parameters; 18 bytes cannot hold more than this many.
    static constexpr int max_params = max_sequence_bytes;

    // Finishes a sequence left open by the last block; where it stopped.
    template <class Sink>
    const std::uint8_t* resume(const std::uint8_t* p, const std::uint8_t* end, Sink& sink)
    {
        return length > 0 ? continue_sequence(p, end, sink) : p;
    }
    // The bytes after an ESC: a whole sequence is obeyed at once, one cut off
    // by the block's end is kept open. Where the text goes on.
    template <class Sink>
    const std::uint8_t* escape(const std::uint8_t* p, const std::uint8_t* end, Sink& sink)
    {
        if (const std::uint8_t* after = whole_control_sequence(p, end, sink))
            return after;
        length = 1;
        return continue_sequence(p, end, sink);
    }

    [[nodiscard]] bool sequence_open() const { return length > 0; }
    void reset() { length = 0; }

private:
    // After an ESC: an ESC [ sequence that lies whole in the block, read and
    // obeyed in one pass; the byte after it, or null to go byte by byte.
    template <class Sink>
    const std::uint8_t* whole_control_sequence(const std::uint8_t* p, const std::uint8_t* end, Sink& sink);
    // Bytes of an open sequence up to its end or the block's; where it stopped.
    template <class Sink>
    const std::uint8_t* continue_sequence(const std::uint8_t* p, const std::uint8_t* end, Sink& sink);
    template <class Sink>
    void sequence_byte(std::uint8_t c, Sink& sink);
    template <class Sink>
    void dispatch_csi(std::uint8_t final, Sink& sink);

    // buffer[1..18] hold the bytes after ESC; length is the next position to
    // fill, 0 when no sequence is open.
    std::array<std::uint8_t, max_sequence_bytes + 2> buffer{};
    int length = 0;
};

constexpr std::uint8_t esc_byte = 27;

// The final bytes of the control sequences the screen obeys, as a table:
// one load in place of a chain of tests.
inline constexpr std::array<bool, 256> obeyed_csi_finals = [] {
    std::array<bool, 256> table{};
    for (const char c : {'m', 'J', 'K', 'H', 'f', 'A'})
        table[static_cast<std::uint8_t>(c)] = true;
    return table;
}();

constexpr bool is_obeyed_csi_final(std::uint8_t c)
{
    return obeyed_csi_finals[c];
}

constexpr bool is_printable_byte(std::uint8_t c)
{
    return c >= 32 && c <= 126;
}

#if defined(__SSE2__)
// Bit i set where byte i of v is not printable. One added to every byte,
// 32..126 become 33..127 and everything else, as signed bytes, 32 or less.
inline unsigned not_printable_mask(__m128i v)
{
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(1));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(shifted, _mm_set1_epi8(32)))) ^ 0xFFFFu;
}
#endif

// The end of the run of printable bytes that starts at p. Most of what a
// device sends is text, so the run is found 16 bytes at a time.
inline const std::uint8_t* printable_run_end(const std::uint8_t* p, const std::uint8_t* end)
{
#if defined(__SSE2__)
    // A status line of 50 bytes takes two rounds of 32.
    if (end - p >= 32) {
        const std::uint8_t* const last = end - 32;
        do {
            const unsigned mask =
                not_printable_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) |
                not_printable_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))) << 16;
            if (mask != 0)
                return p + std::countr_zero(mask);
            p += 32;
        } while (p <= last);
    }
    while (end - p >= 16) {
        const unsigned mask = not_printable_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p < end && is_printable_byte(*p))
        ++p;
    return p;
}

template <class Sink>
const std::uint8_t* Tescape_parser::whole_control_sequence(const std::uint8_t* p, const std::uint8_t* end, Sink& sink)
{
    // '[' takes position 1 and the final byte must fit in position 18, so at
    // most 16 parameter bytes come between them.
    constexpr int max_parameter_bytes = max_sequence_bytes - 2;
    if (p == end || *p != '[')
        return nullptr;
    ++p;
    // Every parameter up to count is written below.
    std::array<int, max_params> params;
    params[0] = 0;
    int count = 1;
    const std::uint8_t* const limit = end - p > max_parameter_bytes ? p + max_parameter_bytes : end;
    // 16 digits stay below 2^64: the sum needs no test per digit, only the
    // stored value is held to INT_MAX. Digits and ';' take the same path
    // (selects, not branches).
    std::uint64_t value = 0;
    for (; p < limit; ++p) {
        const std::uint8_t c = *p;
        const std::uint64_t digit = c - static_cast<unsigned>('0');
        const bool separator = c == ';';
        if (digit > 9 && !separator)
            break;
        value = separator ? 0 : value * 10 + digit;
        count += separator ? 1 : 0;  // 16 bytes hold at most 17 parameters
        params[static_cast<std::size_t>(count - 1)] = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    // Cut off by the block's end or too long: the byte-by-byte path decides.
    if (p == end || (p == limit && (*p == ';' || (*p >= '0' && *p <= '9'))))
        return nullptr;
    const std::uint8_t final = *p;
    // ESC drops this sequence and begins the next one.
    if (final == esc_byte)
        return p;
    if (is_obeyed_csi_final(final))
        sink.csi(final, params.data(), count);
    // Any other final ends the sequence unobeyed.
    return p + 1;
}

template <class Sink>
const std::uint8_t* Tescape_parser::continue_sequence(const std::uint8_t* p, const std::uint8_t* end, Sink& sink)
{
    while (length > 0 && p < end) {
        if (length >= 2 && buffer[1] == '[') {
            // Parameter bytes of a control sequence are only collected.
            while (p < end && length <= max_sequence_bytes && ((*p >= '0' && *p <= '9') || *p == ';'))
                buffer[static_cast<std::size_t>(length++)] = *p++;
            if (p == end)
                break;
        }
        const std::uint8_t c = *p++;
        if (c == esc_byte) {
            length = 1;  // an unfinished sequence is dropped; a new one begins
        } else if (length == 1 && c == '[') {
            buffer[1] = c;  // CSI: parameters follow
            length = 2;
        } else {
            sequence_byte(c, sink);
        }
    }
    return p;
}

template <class Sink>
void Tescape_parser::sequence_byte(std::uint8_t c, Sink& sink)
{
    if (length > max_sequence_bytes) {
        length = 0;  // too long: abandoned, and this byte with it
        return;
    }
    buffer[static_cast<std::size_t>(length++)] = c;
    if (length == 2 && c == 'k') {  // VT52 clear screen
        length = 0;
        sink.clear_screen();
        return;
    }
    if (length == 2 && c == 'K') {  // VT52 erase to end of line
        length = 0;
        sink.erase_to_end_of_line();
        return;
    }
    switch (buffer[1]) {
    case 'Y':  // VT52 direct cursor address: ESC Y row col
        if (length < 4)
            return;
        length = 0;
        sink.cursor_address(static_cast<std::int8_t>(buffer[2]) - 32, static_cast<std::int8_t>(buffer[3]) - 32);
        return;
    case '[':
        if (length == 2 || c == ';' || (c >= '0' && c <= '9'))
            return;
        if (is_obeyed_csi_final(c))
            dispatch_csi(c, sink);
        // Any other final ends the sequence unobeyed; what follows it prints
        // as text (ESC [ ? 25 h shows "25h").
        length = 0;
        return;
    default:
        // A sequence this terminal does not know: skipped, its first byte with it.
        length = 0;
        return;
    }
}

template <class Sink>
void Tescape_parser::dispatch_csi(std::uint8_t final, Sink& sink)
{
    std::array<int, max_params> params{};
    int count = 1;
    // Parameters sit between the '[' at 1 and the final byte at length - 1.
    for (int i = 2; i < length - 1; ++i) {
        const std::uint8_t c = buffer[static_cast<std::size_t>(i)];
        if (c == ';') {
            if (count < max_params)
                ++count;
            continue;
        }
        int& value = params[static_cast<std::size_t>(count - 1)];
        const int digit = c - '0';
        // Long digit runs saturate rather than overflow.
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
    }
    sink.csi(final, params.data(), count);
}

}  // namespace zk46
