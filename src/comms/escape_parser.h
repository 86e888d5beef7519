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

// Turns the bytes a device sends into terminal events. The state is kept
// between calls, because a port delivers a sequence in whatever pieces it likes.
//
// A sink offers:
//   print(const std::uint8_t* text, std::size_t count)   printable bytes 32..126
//   control(std::uint8_t c)                             any other byte outside a sequence, ESC excepted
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

    template <class Sink>
    void feed(const std::uint8_t* bytes, std::size_t count, Sink& sink);

    [[nodiscard]] bool sequence_open() const { return length > 0; }
    void reset() { length = 0; }

private:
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

constexpr bool is_printable_byte(std::uint8_t c)
{
    return c >= 32 && c <= 126;
}

// The end of the run of printable bytes that starts at p. Most of what a
// device sends is text, so the run is found 16 bytes at a time.
inline const std::uint8_t* printable_run_end(const std::uint8_t* p, const std::uint8_t* end)
{
#if defined(__SSE2__)
    // As signed bytes, everything outside 32..126 is below 32 or equal to 127.
    const __m128i space = _mm_set1_epi8(32);
    const __m128i del = _mm_set1_epi8(127);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
        const int mask = _mm_movemask_epi8(outside);
        if (mask != 0)
            return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && is_printable_byte(*p))
        ++p;
    return p;
}

template <class Sink>
void Tescape_parser::feed(const std::uint8_t* bytes, std::size_t count, Sink& sink)
{
    const std::uint8_t* p = bytes;
    const std::uint8_t* const end = bytes + count;
    while (p < end) {
        if (length == 0) {
            // Text comes in runs; the screen copies a run row by row.
            const std::uint8_t* run = p;
            p = printable_run_end(p, end);
            if (p != run) {
                sink.print(run, static_cast<std::size_t>(p - run));
                continue;
            }
            const std::uint8_t c = *p++;
            if (c == esc_byte)
                length = 1;
            else
                sink.control(c);
            continue;
        }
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
        if (c == 'm' || c == 'J' || c == 'K' || c == 'H' || c == 'f' || c == 'A')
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
