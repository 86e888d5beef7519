/*
 * Plays a USB bus in memory. Writes go through deliver_out to the device's panel, the panel
 * answers by queueing IN items on the device, and read hands those items to the host. One
 * recursive mutex guards the bus and its devices; it is released around panel callbacks, which may
 * therefore queue data or change the device. Time-outs and pauses move a virtual clock instead of
 * sleeping, while held transfers really block on the condition variable until another thread
 * changes the state. A cancel stays in force until resume.
 */
#include "support/usb_emulator.h"

#include <algorithm>
#include <cstring>

namespace zk46::test {

namespace {

usb_result failed(usb_status status, std::string text = {})
{
    return {status, 0, std::move(text)};
}

usb_log_entry entry(usb_log_entry::kind what, std::string bytes = {}, std::uint8_t request = 0, std::size_t size = 0,
                    unsigned timeout_ms = 0)
{
    usb_log_entry e;
    e.what = what;
    e.bytes = std::move(bytes);
    e.request = request;
    e.size = size;
    e.timeout_ms = timeout_ms;
    return e;
}

}  // namespace

std::optional<std::string> usb_panel_side::on_control_in(usb_emulated_device& device, std::uint8_t request)
{
    if (request == usb_request_product_name)
        return device.setup().product_name;
    return std::nullopt;
}

// ---- the device ------------------------------------------------------------

usb_emulated_device::usb_emulated_device(usb_emulator& bus, usb_device_setup setup)
    : bus(bus), config(std::move(setup))
{
}

void usb_emulated_device::send_in(std::string_view bytes)
{
    std::lock_guard lock(bus.mutex);
    // One item is one IN transfer, so two calls are not merged into one read. Empty bytes make a
    // read that succeeds with 0 bytes.
    in_queue.push_back({std::string(bytes), usb_status::ok, {}});
    bus.changed.notify_all();
}

void usb_emulated_device::fail_next_read(usb_status status, std::string text)
{
    std::lock_guard lock(bus.mutex);
    in_queue.push_back({{}, status, std::move(text)});
    bus.changed.notify_all();
}

void usb_emulated_device::fail_next_write(usb_status status, std::string text)
{
    std::lock_guard lock(bus.mutex);
    // There is room for one failure: a second call before the next write replaces the first.
    // deliver_out consumes it, so for an asynchronous write it shows up in wait_write and not in
    // start_write.
    write_failure = in_item{{}, status, std::move(text)};
}

void usb_emulated_device::short_next_write(std::size_t bytes)
{
    std::lock_guard lock(bus.mutex);
    short_write = bytes;
}

void usb_emulated_device::hold_reads(bool hold)
{
    std::lock_guard lock(bus.mutex);
    reads_held = hold;
    bus.changed.notify_all();
}

void usb_emulated_device::hold_writes(bool hold)
{
    std::lock_guard lock(bus.mutex);
    writes_held = hold;
    bus.changed.notify_all();
}

void usb_emulated_device::disconnect()
{
    std::lock_guard lock(bus.mutex);
    // Items still queued are lost to the host, because read checks the connection again before it
    // takes one. disconnect_once_read is the variant that lets them through.
    connected = false;
    bus.changed.notify_all();
}

void usb_emulated_device::disconnect_once_read()
{
    std::lock_guard lock(bus.mutex);
    leaves_when_read = true;
    // With nothing queued there is no last item whose removal could trigger the disconnect in
    // read, so the device goes at once.
    if (in_queue.empty())
        connected = false;
    bus.changed.notify_all();
}

// ---- the bus ---------------------------------------------------------------

usb_emulated_device& usb_emulator::add_device(usb_device_setup setup)
{
    std::lock_guard lock(mutex);
    // Devices are held by pointer so that the references handed out here stay valid when the
    // vector grows.
    devices.push_back(std::make_unique<usb_emulated_device>(*this, std::move(setup)));
    return *devices.back();
}

usb_emulated_device* usb_emulator::find_device(std::string_view path)
{
    std::lock_guard lock(mutex);
    // Disconnected devices are found too, unlike in enumerate and open.
    for (auto& d : devices)
        if (d->config.path == path)
            return d.get();
    return nullptr;
}

void usb_emulator::append(usb_log_entry e)
{
    // The caller holds the mutex. The entry takes its path from the opened device, which is why
    // open sets that pointer before logging and close logs before clearing it.
    if (!keep_transcript)
        return;
    if (opened && e.device.empty())
        e.device = opened->config.path;
    transcript.push_back(std::move(e));
}

std::vector<usb_found_device> usb_emulator::enumerate()
{
    std::lock_guard lock(mutex);
    std::vector<usb_found_device> found;
    for (const auto& d : devices)
        if (d->connected)
            found.push_back({d->config.path, d->config.ids});
    return found;
}

usb_result usb_emulator::open(const std::string& path, usb_endpoints& endpoints)
{
    std::lock_guard lock(mutex);
    // Takes the mutex a second time, which the recursive type allows. Closing comes before the
    // lookup, so a failed open leaves no device open.
    close();
    usb_emulated_device* device = nullptr;
    for (auto& d : devices)
        if (d->config.path == path && d->connected)
            device = d.get();
    if (!device)
        return failed(usb_status::no_device);
    if (!device->config.can_open)
        return failed(usb_status::access_denied, "Access denied (insufficient permissions)");
    opened = device;
    const usb_device_setup& c = device->config;
    endpoints = {c.in_address, c.out_address, c.packet_size, c.packet_size};
    append(entry(usb_log_entry::kind::open));
    return {};
}

void usb_emulator::close()
{
    std::lock_guard lock(mutex);
    if (!opened)
        return;
    append(entry(usb_log_entry::kind::close));
    // Outstanding writes are dropped without reaching the panel. A later wait_write on such a slot
    // finds it idle and returns the empty result.
    for (auto& w : writes)
        w = {};
    opened = nullptr;
    changed.notify_all();
}

bool usb_emulator::is_open() const
{
    std::lock_guard lock(mutex);
    return opened != nullptr;
}

usb_result usb_emulator::read(char* buffer, std::size_t size, unsigned timeout_ms)
{
    std::unique_lock lock(mutex);
    usb_emulated_device* device = opened;
    if (!device)
        return failed(usb_status::other, "device not open");
    append(entry(usb_log_entry::kind::read, {}, 0, size, timeout_ms));
    time.advance(1);
    // The panel gets one chance per read to queue an answer before the read blocks or times out.
    // The lock is released for the call, so the loop below looks at the whole state afresh.
    if (device->in_queue.empty() && device->panel && device->connected && !cancelling) {
        lock.unlock();
        device->panel->on_read_idle(*device);
        lock.lock();
    }
    // Queued items win over a cancel: it is looked at only while the queue is empty. Among the
    // reasons to give up, a lost device comes first, then a cancel, then the time-out.
    while (device->in_queue.empty()) {
        if (!device->connected)
            return failed(usb_status::no_device);
        if (cancelling)
            return failed(usb_status::cancelled);
        if (!device->reads_held) {
            // The time-out passes in virtual time only: a read with a time-out of 500 returns
            // immediately and has moved the clock by 501 ms, counting the 1 ms charged above.
            time.advance(timeout_ms);
            return failed(usb_status::timeout);
        }
        // Set and announced under the mutex for wait_until_read_blocked. Each wake-up clears it,
        // and the loop sets it again if the read has to go on waiting.
        read_blocked = true;
        changed.notify_all();
        changed.wait(lock);
        read_blocked = false;
    }
    if (!device->connected)
        return failed(usb_status::no_device);
    auto& item = device->in_queue.front();
    if (item.status != usb_status::ok) {
        usb_result result = failed(item.status, std::move(item.text));
        device->in_queue.pop_front();
        return result;
    }
    // With 512-byte packets and 1000 bytes queued, a read of 512 returns 512 and leaves 488 for
    // the next read. A read of 600 is not a whole number of packets, so it fails and the 1000
    // bytes are discarded.
    if (item.bytes.size() > size) {
        // The panel goes on sending whole packets: a buffer that ends inside
        // a packet overflows and that transfer's data is lost.
        if (size % device->config.packet_size != 0) {
            device->in_queue.pop_front();
            return failed(usb_status::io_error, "Overflow");
        }
        std::memcpy(buffer, item.bytes.data(), size);
        item.bytes.erase(0, size);
        return {usb_status::ok, size, {}};
    }
    const std::size_t n = item.bytes.size();
    std::memcpy(buffer, item.bytes.data(), n);
    device->in_queue.pop_front();
    // Tested after the pop, so the host still gets the last item and only the next transfer fails.
    if (device->leaves_when_read && device->in_queue.empty())
        device->connected = false;
    return {usb_status::ok, n, {}};
}

usb_result usb_emulator::deliver_out(const char* bytes, std::size_t size, unsigned timeout_ms)
{
    // Common end of write and wait_write. Callers must not hold the mutex: it is recursive, and an
    // outer hold would survive the unlock before the panel is called.
    std::unique_lock lock(mutex);
    usb_emulated_device* device = opened;
    if (!device)
        return failed(usb_status::other, "device not open");
    if (!device->connected)
        return failed(usb_status::no_device);
    time.advance(1);
    // A failed write leaves no transcript entry and does not reach the panel. A short write set up
    // as well stays pending for the write after it.
    if (device->write_failure) {
        usb_result result = failed(device->write_failure->status, std::move(device->write_failure->text));
        device->write_failure.reset();
        return result;
    }
    std::size_t sent = size;
    if (device->short_write) {
        // Capped at the real size: a limit of 10 cuts a 64-byte write to 10 bytes, and a limit of
        // 100 changes nothing.
        sent = std::min(size, *device->short_write);
        device->short_write.reset();
    }
    const std::string_view data(bytes ? bytes : "", sent);
    // append makes the same test, but only after the bytes have been copied into the entry;
    // testing here saves that copy.
    if (keep_transcript)
        append(entry(usb_log_entry::kind::out, std::string(data), 0, sent, timeout_ms));
    usb_panel_side* panel = device->panel;
    lock.unlock();
    if (panel)
        panel->on_out(*device, data);
    return {usb_status::ok, sent, {}};
}

usb_result usb_emulator::write(const char* bytes, std::size_t size, unsigned timeout_ms)
{
    {
        std::lock_guard lock(mutex);
        if (cancelling)
            return failed(usb_status::cancelled);
    }
    return deliver_out(bytes, size, timeout_ms);
}

usb_result usb_emulator::start_write(int slot, const char* bytes, std::size_t size, unsigned timeout_ms)
{
    // Only the pointer is stored and nothing is sent yet. The caller keeps the buffer alive until
    // wait_write has returned, and the panel sees writes in the order they are waited for.
    std::lock_guard lock(mutex);
    if (slot < 0 || slot >= write_slots || writes[slot].busy)
        return failed(usb_status::other, "write slot in use");
    if (!opened)
        return failed(usb_status::other, "device not open");
    if (!opened->connected)
        return failed(usb_status::no_device);
    pending_write& w = writes[slot];
    w = {true, bytes, size, timeout_ms, std::nullopt};
    // The start itself succeeds even during a cancel. The failure is kept in the slot, so it is
    // reported by wait_write even if resume comes first.
    if (cancelling)
        w.failure = failed(usb_status::cancelled);
    return {};
}

usb_result usb_emulator::wait_write(int slot)
{
    std::unique_lock lock(mutex);
    if (slot < 0 || slot >= write_slots || !writes[slot].busy)
        return {};
    pending_write& w = writes[slot];
    // Holding applies to this wait only. A stored failure, a close, a disconnect or a cancel ends
    // it as well as releasing the hold, and deliver_out then reports the first two device losses.
    while (!w.failure && opened && opened->writes_held && opened->connected && !cancelling) {
        write_blocked = true;
        changed.notify_all();
        changed.wait(lock);
        write_blocked = false;
    }
    if (!w.failure && cancelling)
        w.failure = failed(usb_status::cancelled);
    if (w.failure) {
        usb_result result = *w.failure;
        w = {};
        return result;
    }
    // The bytes are read only now, as a controller would read them while the
    // transfer runs: a buffer freed too early shows up here.
    const char* bytes = w.bytes;
    const std::size_t size = w.size;
    const unsigned timeout_ms = w.timeout_ms;
    // The slot is freed before delivery, so the panel's callback already sees it as idle. The
    // three values are copied out first because this reset wipes them.
    w = {};
    lock.unlock();
    return deliver_out(bytes, size, timeout_ms);
}

usb_result usb_emulator::control_in(std::uint8_t request, char* buffer, std::size_t size, unsigned timeout_ms)
{
    std::unique_lock lock(mutex);
    usb_emulated_device* device = opened;
    if (!device)
        return failed(usb_status::other, "device not open");
    // Logged before the connection check, so a request to a device that has gone still appears in
    // the transcript.
    append(entry(usb_log_entry::kind::control_in, {}, request, size, timeout_ms));
    if (!device->connected)
        return failed(usb_status::no_device);
    usb_panel_side* panel = device->panel;
    lock.unlock();
    std::optional<std::string> answer;
    if (panel) {
        // An attached panel decides alone: its nullopt makes the request fail even when the setup
        // has a product name.
        answer = panel->on_control_in(*device, request);
    } else if (request == usb_request_product_name) {
        answer = device->config.product_name;
    }
    if (!answer)
        return failed(usb_status::io_error, "Pipe error");
    // A longer answer is cut to the buffer without an error, and no terminator is added: "ZK46"
    // into 3 bytes gives "ZK4" and a count of 3.
    const std::size_t n = std::min(size, answer->size());
    std::memcpy(buffer, answer->data(), n);
    return {usb_status::ok, n, {}};
}

usb_result usb_emulator::control_out(std::uint8_t request, unsigned timeout_ms)
{
    std::unique_lock lock(mutex);
    usb_emulated_device* device = opened;
    if (!device)
        return failed(usb_status::other, "device not open");
    append(entry(usb_log_entry::kind::control_out, {}, request, 0, timeout_ms));
    if (!device->connected)
        return failed(usb_status::no_device);
    usb_panel_side* panel = device->panel;
    lock.unlock();
    // Without a panel the request simply succeeds.
    if (panel)
        panel->on_control_out(*device, request);
    return {};
}

void usb_emulator::cancel()
{
    std::lock_guard lock(mutex);
    cancelling = true;
    append(entry(usb_log_entry::kind::cancel));
    // Wakes blocked reads and write waits so that they see the flag.
    changed.notify_all();
}

void usb_emulator::resume()
{
    std::lock_guard lock(mutex);
    cancelling = false;
    append(entry(usb_log_entry::kind::resume));
}

usb_result usb_emulator::clear_halt()
{
    std::lock_guard lock(mutex);
    if (!opened)
        return failed(usb_status::other, "device not open");
    append(entry(usb_log_entry::kind::clear_halt));
    return {};
}

void usb_emulator::pause(unsigned ms)
{
    std::lock_guard lock(mutex);
    // The length of the pause is logged in the entry's time-out field.
    append(entry(usb_log_entry::kind::pause, {}, 0, 0, ms));
    time.advance(ms);
}

std::vector<usb_log_entry> usb_emulator::log() const
{
    std::lock_guard lock(mutex);
    return transcript;
}

std::vector<std::string> usb_emulator::out_transfers() const
{
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& e : transcript)
        if (e.what == usb_log_entry::kind::out)
            out.push_back(e.bytes);
    return out;
}

void usb_emulator::clear_log()
{
    std::lock_guard lock(mutex);
    transcript.clear();
}

void usb_emulator::wait_until_read_blocked()
{
    std::unique_lock lock(mutex);
    // The flag is tested under the mutex before sleeping, so a read that blocked earlier is
    // noticed and no wake-up is missed.
    changed.wait(lock, [this] { return read_blocked; });
}

void usb_emulator::wait_until_write_blocked()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return write_blocked; });
}

int usb_emulator::outstanding_writes() const
{
    std::lock_guard lock(mutex);
    // A slot counts until wait_write collects it or close drops it, including one whose failure is
    // already stored.
    return static_cast<int>(std::count_if(std::begin(writes), std::end(writes), [](const pending_write& w) { return w.busy; }));
}

}  // namespace zk46::test
