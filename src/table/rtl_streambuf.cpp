/*
 * Moves characters between a byte stream and the standard get and put areas, one block at a time.
 * Reading refills in underflow, or goes through pairs of available and consume that can bypass the
 * buffer. Writing gathers in the put area until flush_output passes it on. Both directions share
 * the stream's single position, which after a buffered read lies at the end of the block and not
 * at the last character taken.
 */
#include "table/rtl_streambuf.h"

#include "platform/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace zk46 {

namespace {

// One block of reading or writing: large enough that the stream is called
// rarely, small enough to stay in the cache.
constexpr std::size_t block_bytes = 65536;

}  // namespace

Trtl_streambuf::Trtl_streambuf(byte_stream& stream, std::int64_t length) : stream(stream)
{
    const std::int64_t start = stream.position();
    // A negative length gives an empty window. The comparison subtracts start instead of adding
    // it, so that a length of no_limit cannot overflow.
    limit = (length < 0) ? start : (length > no_limit - start ? no_limit : start + length);
}

Trtl_streambuf::~Trtl_streambuf()
{
    // A destructor has no one to report to: writers call pubsync() first and
    // see the failure there, readers only lose the repositioning.
    try {
        flush_output();
        give_back_unread();
    } catch (...) {
    }
}

Trtl_streambuf::int_type Trtl_streambuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::int64_t left = limit - stream.position();
    if (left <= 0)
        return traits_type::eof();
    // The extra byte in front holds the character kept for putting back.
    if (!get_buffer)
        get_buffer = std::make_unique<char[]>(block_bytes + 1);
    char* const base = get_buffer.get();
    // The last character read stays in front of the new block, so that one
    // character can always be put back.
    std::size_t kept = 0;
    // Must happen before the read, which overwrites the block this character is in.
    if (gptr() && gptr() > eback()) {
        base[0] = gptr()[-1];
        kept = 1;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, block_bytes));
    const std::size_t got = stream.read(base + 1, wanted);
    // At the end of input the get area is empty but still has the kept character before it, so
    // that one can be put back even then.
    setg(base + 1 - kept, base + 1, base + 1 + got);
    return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::string_view Trtl_streambuf::available()
{
    lent = false;
    // Buffered characters come before the stream's position, so they have to be used up before the
    // stream's own bytes are lent.
    if (gptr() == egptr()) {
        // Memory needs no copying into the buffer.
        const std::int64_t left = limit - stream.position();
        const std::string_view in_place =
            left > 0 ? stream.bytes_in_place(static_cast<std::size_t>(left)) : std::string_view();
        if (!in_place.empty()) {
            lent = true;
            return in_place;
        }
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            return {};
    }
    return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
}

// Goes with the latest available() call, whose result decides what moves; count must not exceed
// the size it returned. Lent bytes never entered the get area, so the stream itself is moved on.
void Trtl_streambuf::consume(std::size_t count)
{
    if (lent)
        stream.seek(stream.position() + static_cast<std::int64_t>(count));
    else
        gbump(static_cast<int>(count));
}

Trtl_streambuf::int_type Trtl_streambuf::pbackfail(int_type c)
{
    if (!gptr() || gptr() == eback())
        return traits_type::eof();
    gbump(-1);
    // The character is replaced in the buffer only, not in the stream; eof as argument means just
    // stepping back.
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        *gptr() = traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

Trtl_streambuf::int_type Trtl_streambuf::overflow(int_type c)
{
    if (!put_buffer)
        make_put_buffer();
    else
        flush_output();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize Trtl_streambuf::xsputn(const char* text, std::streamsize count)
{
    if (count <= 0)
        return 0;
    if (!put_buffer)
        make_put_buffer();
    const auto size = static_cast<std::size_t>(count);
    // Pending output goes first to keep the order. After that a text smaller than a block fits,
    // since the put area is never smaller than one.
    if (static_cast<std::size_t>(epptr() - pptr()) < size) {
        flush_output();
        // A text as large as a block goes out as it is.
        if (size >= block_bytes) {
            stream.write(text, size);
            return count;
        }
    }
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
}

std::span<char> Trtl_streambuf::put_room(std::size_t count)
{
    if (!put_buffer)
        make_put_buffer(count);
    if (static_cast<std::size_t>(epptr() - pptr()) < count) {
        flush_output();
        // A request above the block size gets a larger area: 100000 characters do not fit into
        // 65536 even when it is empty. The old area may be dropped because it was just written
        // out.
        if (static_cast<std::size_t>(epptr() - pbase()) < count)
            make_put_buffer(count);
    }
    return {pptr(), epptr()};
}

int Trtl_streambuf::sync()
{
    flush_output();
    return 0;
}

void Trtl_streambuf::make_put_buffer(std::size_t at_least)
{
    const std::size_t size = std::max(block_bytes, at_least);
    put_buffer = std::make_unique<char[]>(size);
    setp(put_buffer.get(), put_buffer.get() + size);
}

void Trtl_streambuf::flush_output()
{
    if (!pptr() || pptr() == pbase())
        return;
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    // Emptied before the write, so that when the write raises, the destructor does not send the
    // same characters again.
    setp(pbase(), epptr());
    stream.write(put_buffer.get(), size);
}

void Trtl_streambuf::give_back_unread()
{
    if (!gptr() || gptr() >= egptr())
        return;
    const auto unread = static_cast<std::int64_t>(egptr() - gptr());
    // The get area is emptied before the seek, so the same characters are not given back twice.
    // With 500 read and 120 taken, the stream goes back by 380.
    setg(eback(), gptr(), gptr());
    stream.seek(stream.position() - unread);
}

}  // namespace zk46
