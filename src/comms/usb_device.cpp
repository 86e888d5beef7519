/*
 * Carries protocol lines and large bodies over one pair of USB bulk pipes, as a C++ stream with
 * extra block operations. Lines pass through the stream buffer's two areas; bodies go between the
 * pipe and a byte_stream in blocks. Received bytes can wait first in the get area, then in the
 * surplus buffer, and are taken in that order. The link counts as open while open_transport is
 * set. Another thread may call usb_reset, which sets the cancelled flag that pipe transfers check;
 * usb_clear must follow before they run again.
 */
#include "comms/usb_device.h"

#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "util/password.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace zk46 {

namespace {

// Vendor requests go over the default pipe, which the panel answers at once.
constexpr unsigned control_timeout_ms = 5000;
// The panel drops what it was doing on the reset request; give it that long.
constexpr unsigned reset_settle_ms = 300;
// Opening sends this many empty writes, each followed by a zero-length
// packet, so that a panel left inside a transfer ends it.
constexpr int open_empty_writes = 3;
constexpr std::size_t vendor_string_bytes = 100;

std::size_t round_up(std::size_t n, std::size_t unit)
{
    // Integer division drops the remainder after unit - 1 is added: 100 bytes in units of 64 give
    // 163 / 64 = 2, so 128. The unit must not be 0, which open_pipes ensures by refusing pipes
    // with a packet size of 0.
    return (n + unit - 1) / unit * unit;
}

// Reports a body's progress on the scale 0 .. maximum, only when its whole
// value grows.
class progress_reporter {
public:
    progress_reporter(const progress_callback& callback, std::uint32_t length, std::uint32_t maximum)
        : callback(callback), length(length), maximum(maximum)
    {
    }

    void bytes_done(std::uint64_t done)
    {
        // An empty body has no fraction to compute, and the division below would be by zero;
        // finished() alone reports for it.
        if (length == 0)
            return;
        // Rounds to the nearest whole value by adding half the length before dividing, with both
        // sides doubled to stay in integers. With length 300 and maximum 100, 200 bytes give 40300
        // / 600 = 67.
        const std::uint64_t value = (2 * done * maximum + length) / (2 * std::uint64_t{length});
        if (value > last)
            report(static_cast<std::uint32_t>(value));
    }

    void finished()
    {
        // Skips a second report of the maximum when the last bytes already reached it. The
        // reported flag covers a maximum of 0, which is not above last but still has to be told
        // once.
        if (maximum > last || !reported)
            report(maximum);
    }

private:
    void report(std::uint32_t value)
    {
        last = value;
        reported = true;
        if (callback)
            callback(value);
    }

    // Held by reference, so the callback must outlive the reporter; both stream operations keep
    // their reporter as a local for that reason.
    const progress_callback& callback;
    std::uint32_t length;
    std::uint32_t maximum;
    std::uint64_t last = 0;
    bool reported = false;
};

}  // namespace

// ---- stream buffer ---------------------------------------------------------

Tusb_streambuf::Tusb_streambuf(Tusb_device& owner) : owner(owner)
{
    discard();
}

Tusb_streambuf::~Tusb_streambuf() = default;

void Tusb_streambuf::discard()
{
    // Three equal pointers mean nothing is left to read, so the next read goes to underflow and
    // from there to the pipe.
    setg(get_area.data(), get_area.data(), get_area.data());
    setp(put_area.data(), put_area.data() + put_area.size());
}

std::size_t Tusb_streambuf::take_buffered(char* buffer, std::size_t max)
{
    const std::size_t n = std::min(max, static_cast<std::size_t>(egptr() - gptr()));
    std::memcpy(buffer, gptr(), n);
    // gbump takes an int; n can't exceed the 256 bytes of the area, so the cast loses nothing.
    gbump(static_cast<int>(n));
    return n;
}

void Tusb_streambuf::wipe_put_area()
{
    wipe(put_area);
    setp(put_area.data(), put_area.data() + put_area.size());
}

Tusb_streambuf::int_type Tusb_streambuf::overflow(int_type ch)
{
    // Runs when the put area is full and, through sync, on a flush. With nothing pending it sends
    // nothing, not even an empty packet. If the write raises, the put pointers stay as they are
    // and the bytes count as pending until discard or wipe_put_area.
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    if (pending > 0) {
        if (owner.usb_write(pbase(), pending) == 0)
            return traits_type::eof();
        setp(put_area.data(), put_area.data() + put_area.size());
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    // A flush passes end-of-file as ch, and returning that unchanged would read as failure;
    // not_eof turns it into another value.
    return traits_type::not_eof(ch);
}

Tusb_streambuf::int_type Tusb_streambuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // Never end of input: a reader waits for data or an error.
    const std::size_t n = owner.read_some(get_area.data(), get_area.size());
    // read_some returns at least one byte or raises, so get_area[0] below is a received byte. The
    // area asks for 256 bytes: with 512-byte packets usb_read fetches a whole packet and keeps
    // what is left over in surplus.
    setg(get_area.data(), get_area.data(), get_area.data() + n);
    return traits_type::to_int_type(get_area[0]);
}

int Tusb_streambuf::sync()
{
    return traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()) ? -1 : 0;
}

// ---- the device ------------------------------------------------------------

Tusb_device::Tusb_device(usb_transport* transport)
    : std::iostream(nullptr), fixed_transport(transport), stream_buffer(*this)
{
    // The base was built with no buffer because stream_buffer did not exist yet, and that sets
    // badbit. rdbuf clears the state again; setting the exception mask before this would throw at
    // once.
    rdbuf(&stream_buffer);
    exceptions(std::ios::badbit | std::ios::failbit);
}

Tusb_device::~Tusb_device()
{
    try {
        usb_close();
    } catch (...) {
        // Closing at exit has no one left to tell.
    }
}

usb_transport& Tusb_device::transport()
{
    // While a link is open its own transport is used, even if another one has been installed
    // since.
    if (usb_transport* t = open_transport.load())
        return *t;
    return fixed_transport ? *fixed_transport : installed_usb_transport();
}

usb_transport& Tusb_device::open_link()
{
    usb_transport* t = open_transport.load();
    if (!t)
        throw Exception(std::string(usb_open_failed_message));
    return *t;
}

int Tusb_device::usb_enumerate()
{
    paths.clear();
    for (auto& found : transport().enumerate())
        paths.push_back(std::move(found.path));
    return static_cast<int>(paths.size());
}

std::vector<usb_panel> Tusb_device::list_usb_panels()
{
    // Closed before transport() is asked, so that the choice falls on the fixed or installed
    // transport and not on the one the old link used.
    usb_close();
    const std::vector<usb_found_device> found = transport().enumerate();
    paths.clear();
    std::vector<usb_panel> panels;
    for (const usb_found_device& device : found) {
        paths.push_back(device.path);
        usb_panel panel{device.path, {}, true};
        const auto cannot_open = [&](std::string_view why) {
            panel.name = "panel " + device.ids + " at " + device.path + ": " + std::string(why);
            panel.can_open = false;
        };
        try {
            // open_pipes returns a failed open as a status, so missing permission can be told from
            // other causes. Its empty writes can still raise, which the catch below turns into a
            // note for this panel, and the loop goes on.
            const usb_result result = open_pipes(device.path);
            if (result.status == usb_status::access_denied) {
                cannot_open("no permission to open it (install the udev rule " + std::string(panel_udev_rule) +
                            " that comes with the program)");
            } else if (!result.ok()) {
                cannot_open(usb_open_failed_message);
            } else {
                panel.name = usb_product_name();
                if (panel.name.empty())
                    panel.name = "unnamed";
            }
        } catch (const Exception& e) {
            cannot_open(e.what());
        }
        usb_close();
        panels.push_back(std::move(panel));
    }
    return panels;
}

usb_result Tusb_device::open_pipes(const std::string& path)
{
    // A failure on the previous link may have left badbit set, and the stream would refuse to work
    // until it is cleared. The cancelled flag is not reset here: after usb_reset, the empty writes
    // below raise usb_cancel_error until usb_clear has run.
    clear();
    is_disconnected = false;
    usb_close();
    usb_transport& t = transport();
    usb_endpoints endpoints;
    usb_result result = t.open(path, endpoints);
    if (!result.ok())
        return result;
    // Bit 7 of a USB endpoint address gives the direction: 0x81 is IN, 0x02 is OUT. The packet
    // sizes must be above 0 because reads and writes divide by them.
    const bool in_ok = (endpoints.in_address & 0x80) != 0 && endpoints.in_max_packet > 0;
    const bool out_ok = (endpoints.out_address & 0x80) == 0 && endpoints.out_max_packet > 0;
    if (!in_ok || !out_ok) {
        t.close();
        return {usb_status::other, 0, std::string(usb_open_failed_message)};
    }
    pipes = endpoints;
    timeout_ms = default_timeout_ms;
    surplus.resize(round_up(block_bytes, pipes.in_max_packet));
    surplus_begin = surplus_end = 0;
    stream_buffer.discard();
    // Set before the empty writes, since write_all finds the transport through open_link. If one
    // of them raises, the link is closed again, so a failed open leaves nothing open.
    open_transport = &t;
    try {
        for (int i = 0; i < open_empty_writes; ++i)
            usb_write(nullptr, 0);
    } catch (...) {
        usb_close();
        throw;
    }
    return result;
}

void Tusb_device::usb_open(const std::string& path)
{
    if (!open_pipes(path).ok())
        throw Exception(std::string(usb_open_failed_message));
}

void Tusb_device::usb_close()
{
    // The exchange hands the pointer to one caller, so the transport is closed once however often
    // this is called.
    if (usb_transport* t = open_transport.exchange(nullptr))
        t->close();
    surplus_begin = surplus_end = 0;
}

bool Tusb_device::usb_is_open() const
{
    return open_transport.load() != nullptr;
}

void Tusb_device::check_cancelled() const
{
    if (cancelled.load())
        throw usb_cancel_error();
}

void Tusb_device::raise(const usb_result& result)
{
    switch (result.status) {
    case usb_status::timeout:
        throw usb_timeout_error();
    case usb_status::cancelled:
        throw usb_cancel_error();
    case usb_status::no_device:
        // Set before the throw, so that whoever catches the exception can already ask
        // disconnected().
        is_disconnected = true;
        throw Exception(std::string(usb_disconnected_message));
    case usb_status::io_error:
        throw Exception(std::string(usb_general_failure_message));
    case usb_status::access_denied:
    case usb_status::other:
    case usb_status::ok:
        break;
    }
    throw Exception(result.text.empty() ? std::string("USB error") : result.text);
}

std::size_t Tusb_device::usb_read(char* buffer, std::size_t max)
{
    check_cancelled();
    if (max == 0)
        return 0;
    // Left-over bytes arrived before anything still in the pipe, so they go out first, even if
    // they are fewer than max.
    if (surplus_begin < surplus_end) {
        const std::size_t n = std::min(max, surplus_end - surplus_begin);
        std::memcpy(buffer, surplus.data() + surplus_begin, n);
        surplus_begin += n;
        return n;
    }
    usb_transport& t = open_link();
    const std::size_t packet = pipes.in_max_packet;
    // A buffer that ends inside a packet would overflow when the panel sends
    // more than asked for: read whole packets and keep the rest.
    if (max % packet == 0) {
        const usb_result result = t.read(buffer, max, timeout_ms);
        // Checked before the result, so a transfer ended by usb_reset raises the cancel error
        // whatever status it came back with.
        check_cancelled();
        if (!result.ok())
            raise(result);
        return result.transferred;
    }
    const std::size_t whole = round_up(max, packet);
    // Growing can't lose kept bytes: this point is reached only when the surplus has been used up.
    if (surplus.size() < whole)
        surplus.resize(whole);
    const usb_result result = t.read(surplus.data(), whole, timeout_ms);
    check_cancelled();
    if (!result.ok())
        raise(result);
    const std::size_t n = std::min(max, result.transferred);
    std::memcpy(buffer, surplus.data(), n);
    // Asked for 100 bytes with 64-byte packets, the read above takes up to 128; if 128 arrive, 100
    // are handed out and bytes 100 to 127 wait. If 100 or fewer arrive, begin equals end and
    // nothing waits.
    surplus_begin = n;
    surplus_end = result.transferred;
    return n;
}

std::size_t Tusb_device::read_some(char* buffer, std::size_t max)
{
    // A panel that keeps sending empty packets is as silent as one that
    // sends nothing: give up after the pipe time-out.
    const std::uint32_t started = program_clock().tick_count_ms();
    for (;;) {
        // max must be above 0: usb_read answers 0 with no transfer for an empty request, and this
        // loop would spin until the time-out.
        const std::size_t n = usb_read(buffer, max);
        if (n > 0)
            return n;
        if (program_clock().tick_count_ms() - started >= timeout_ms)
            throw usb_timeout_error();
    }
}

std::size_t Tusb_device::write_all(const char* bytes, std::size_t count)
{
    usb_transport& t = open_link();
    std::size_t sent = 0;
    // The body runs at least once, so a count of 0 still makes one write, which is how a
    // zero-length packet is sent.
    do {
        const usb_result result = t.write(bytes ? bytes + sent : nullptr, count - sent, timeout_ms);
        check_cancelled();
        if (!result.ok())
            raise(result);
        // A write that reports success but moves nothing would repeat forever; it is raised as a
        // failure instead.
        if (result.transferred == 0 && sent < count)
            throw Exception(std::string(usb_general_failure_message));
        sent += result.transferred;
    } while (sent < count);
    return sent;
}

std::size_t Tusb_device::usb_write(const char* bytes, std::size_t count)
{
    check_cancelled();
    write_all(bytes, count);
    // The panel sees the end of a transfer at a short packet; one that fills
    // its last packet needs a zero-length packet after it.
    if (count % pipes.out_max_packet == 0)
        write_all(nullptr, 0);
    return count;
}

void Tusb_device::usb_write_stream(byte_stream& source, std::uint32_t length, const progress_callback& progress,
                                   std::uint32_t progress_max)
{
    progress_reporter reporter(progress, length, progress_max);
    usb_transport& t = open_link();
    const auto buffers = std::make_unique<char[]>(2 * block_bytes);
    // Two slots alternate: one block is on the pipe while the next is read from the source. At the
    // top of the loop the current slot is free and at most the other one is running. A body of
    // 70000 bytes goes as 32768, 32768 and 4464, and a fourth pass with an empty block collects
    // the last transfer.
    std::size_t expected[usb_transport::write_slots] = {0, 0};
    bool outstanding[usb_transport::write_slots] = {false, false};
    std::uint64_t read_count = 0;
    std::uint64_t confirmed = 0;
    int current = 0;

    // The transfers read the buffers while they run: whatever ends this call
    // waits for them first.
    const auto wait_for_all = [&] {
        for (int slot = 0; slot < usb_transport::write_slots; ++slot)
            if (outstanding[slot]) {
                outstanding[slot] = false;
                (void)t.wait_write(slot);
            }
    };
    const auto finish = [&](int slot) {
        // Cleared before the wait, so that if this slot's failure raises, wait_for_all does not
        // wait for it a second time.
        outstanding[slot] = false;
        const usb_result result = t.wait_write(slot);
        check_cancelled();
        if (!result.ok())
            raise(result);
        // A short transfer goes on from where it stopped.
        if (result.transferred < expected[slot])
            write_all(buffers.get() + slot * block_bytes + result.transferred, expected[slot] - result.transferred);
        confirmed += expected[slot];
    };

    try {
        for (;;) {
            std::size_t block = 0;
            char* buffer = buffers.get() + current * block_bytes;
            if (read_count < length) {
                block = static_cast<std::size_t>(std::min<std::uint64_t>(length - read_count, block_bytes));
                std::size_t got = 0;
                while (got < block) {
                    const std::size_t n = source.read(buffer + got, block - got);
                    if (n == 0)
                        throw Exception("Body source ended after " + std::to_string(read_count + got) +
                                        " bytes, expected " + std::to_string(length));
                    got += n;
                }
                read_count += block;
            }
            const int previous = 1 - current;
            if (outstanding[previous]) {
                check_cancelled();
                // The earlier block is finished, including the rest of a short transfer, before
                // the next one starts; otherwise the body's bytes would reach the panel out of
                // order.
                finish(previous);
            }
            if (block == 0)
                break;
            check_cancelled();
            const usb_result started = t.start_write(current, buffer, block, timeout_ms);
            if (!started.ok())
                raise(started);
            outstanding[current] = true;
            expected[current] = block;
            current = previous;
            // Counts confirmed bytes, not bytes read or started, so progress runs one block behind
            // the source.
            reporter.bytes_done(confirmed);
        }
    } catch (...) {
        wait_for_all();
        throw;
    }
    if (confirmed >= length)
        reporter.finished();
}

void Tusb_device::usb_read_stream(byte_stream& destination, std::uint32_t length, const progress_callback& progress,
                                  std::uint32_t progress_max)
{
    progress_reporter reporter(progress, length, progress_max);
    const auto buffer = std::make_unique<char[]>(block_bytes);
    std::uint64_t done = 0;
    // The line reader may already hold the body's first bytes; take no more
    // than the body from it.
    const std::size_t first = stream_buffer.take_buffered(
        buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(length, Tusb_streambuf::area_bytes)));
    if (first > 0) {
        destination.write(buffer.get(), first);
        done = first;
        reporter.bytes_done(done);
    }
    while (done < length) {
        // Asks for no more than the body still lacks. If packets bring more, usb_read keeps the
        // excess in surplus, where the next reply line is read from.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, block_bytes));
        const std::size_t n = read_some(buffer.get(), want);
        destination.write(buffer.get(), n);
        done += n;
        reporter.bytes_done(done);
    }
    destination.seek(0);
}

unsigned Tusb_device::usb_set_timeout(unsigned new_timeout_ms)
{
    return std::exchange(timeout_ms, new_timeout_ms);
}

void Tusb_device::usb_skip_until(std::string_view text)
{
    if (text.empty())
        return;
    std::size_t matched = 0;
    while (matched < text.size()) {
        const int ch = get();
        if (!*this)
            return;
        const char c = static_cast<char>(ch);
        if (c == text[matched]) {
            ++matched;
            continue;
        }
        // Fall back to the longest start of text that ends with what was
        // read, so that "aab" is found in "aaab".
        std::string seen(text.substr(0, matched));
        seen.push_back(c);
        matched = 0;
        // Tries the longest candidate first. For "aab" after "aaa", k = 2 compares "aa" with the
        // last two characters and matches, so a following "b" completes the text. The full length
        // of seen is left out, as it has just failed to match.
        for (std::size_t k = seen.size() - 1; k > 0; --k)
            if (text.compare(0, k, seen, seen.size() - k, k) == 0) {
                matched = k;
                break;
            }
    }
}

std::string Tusb_device::usb_vendor_string(std::uint8_t request)
{
    usb_transport* t = open_transport.load();
    if (!t)
        return {};
    char buffer[vendor_string_bytes];
    const usb_result result = t->control_in(request, buffer, sizeof buffer, control_timeout_ms);
    if (!result.ok())
        return {};
    // The text ends at the first zero byte, or at the transferred length if there is none, so the
    // panel need not send a terminator.
    const std::string_view text(buffer, std::min(result.transferred, sizeof buffer));
    return std::string(text.substr(0, text.find('\0')));
}

std::string Tusb_device::usb_product_name()
{
    return usb_vendor_string(usb_request_product_name);
}

void Tusb_device::usb_reset()
{
    {
        std::lock_guard lock(reset_mutex);
        // Lowered before the cancelled flag goes up: the worker may see the cancel at once and
        // call usb_clear, which must then wait for the rest of this reset.
        reset_done = false;
    }
    cancelled = true;
    usb_transport& t = transport();
    // Each step goes on whatever the one before it did: the link is being
    // torn down, and the worker learns of it from the cancelled flag.
    // A panel unplugged since the link was last used is found here.
    if (usb_is_open() && t.control_out(usb_request_reset, control_timeout_ms).status == usb_status::no_device)
        is_disconnected = true;
    t.cancel();
    if (usb_is_open()) {
        (void)t.clear_halt();
        t.pause(reset_settle_ms);
    }
    {
        std::lock_guard lock(reset_mutex);
        reset_done = true;
    }
    reset_signal.notify_all();
}

void Tusb_device::usb_wipe_line_area()
{
    stream_buffer.wipe_put_area();
}

void Tusb_device::usb_clear()
{
    {
        std::unique_lock lock(reset_mutex);
        // reset_done starts out true, so without a reset under way this returns at once.
        reset_signal.wait(lock, [this] { return reset_done; });
    }
    clear();
    stream_buffer.discard();
    surplus_begin = surplus_end = 0;
    transport().resume();
    // Dropped last, when the buffers are empty and the transport has resumed; until then
    // check_cancelled keeps refusing pipe transfers.
    cancelled = false;
}

Tusb_device& usb_device()
{
    // Built on the first call; its destructor closes the link at program exit.
    static Tusb_device device;
    return device;
}

}  // namespace zk46
