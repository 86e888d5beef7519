#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <streambuf>
#include <string_view>

namespace zk46 {

class byte_stream;

// A standard stream buffer over one of our byte streams, for the JSON reader
// and writer. Reading stops at a window's end: the stream's position at
// construction plus the length given. Characters come out as their byte
// values 0 to 255, so no byte of the input reads as end of file.
//
// Both directions are buffered in blocks; the stream is read ahead no further
// than the window, and when the buffer goes away the stream is put back right
// after the last character taken (unread characters are given back) and
// pending output is written. Writers call pubsync() to see a failed write.
class Trtl_streambuf final : public std::streambuf {
public:
    static constexpr std::int64_t no_limit = std::numeric_limits<std::int64_t>::max();

    Trtl_streambuf(byte_stream& stream, std::int64_t length);
    ~Trtl_streambuf() override;
    Trtl_streambuf(const Trtl_streambuf&) = delete;
    Trtl_streambuf& operator=(const Trtl_streambuf&) = delete;

    // Block-wise reading for parsers that scan characters in a tight loop:
    // the characters readable now (the next block is read when none are
    // left; a stream that keeps its bytes in memory lends them in place;
    // empty at the end of the window). They stay unread until consumed.
    std::string_view available();
    void consume(std::size_t count);

    // Block-wise writing for writers that put characters in a tight loop:
    // room for at least count characters at the put position (pending output
    // is written first when the block has less). Characters placed there are
    // output once put_advance() counts them.
    std::span<char> put_room(std::size_t count);
    void put_advance(std::size_t count) { pbump(static_cast<int>(count)); }

protected:
    int_type underflow() override;
    int_type pbackfail(int_type c) override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Replaces an empty put area by one of a block or at_least characters.
    void make_put_buffer(std::size_t at_least = 0);
    void flush_output();
    void give_back_unread();

    byte_stream& stream;
    std::int64_t limit;
    std::unique_ptr<char[]> get_buffer;
    std::unique_ptr<char[]> put_buffer;
    // available() lent the stream's own bytes: consume() moves the stream on.
    bool lent = false;
};

}  // namespace zk46
