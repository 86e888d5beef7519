#pragma once

#include "platform/clock.h"
#include "platform/usb_transport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::test {

class usb_emulated_device;

// The panel behind an emulated device: it sees every OUT transfer and vendor
// request and answers by queueing IN data on the device. Called from the
// thread that uses the link, never with the emulator's lock held, so it may
// call back into the device.
class usb_panel_side {
public:
    virtual ~usb_panel_side() = default;

    // One OUT transfer as it reached the panel; zero-length packets included.
    virtual void on_out(usb_emulated_device& device, std::string_view bytes) = 0;
    // A vendor request with data to the host; nullopt makes it fail. By
    // default request 2 answers the device's product name.
    virtual std::optional<std::string> on_control_in(usb_emulated_device& device, std::uint8_t request);
    // A vendor request without data (1: reset).
    virtual void on_control_out(usb_emulated_device& device, std::uint8_t request) {}
    // A read found nothing queued: the panel may queue its answer now.
    virtual void on_read_idle(usb_emulated_device& device) {}
};

struct usb_device_setup {
    std::string path = "1-1:1.0@2";
    std::string ids = "1a2b:0001";
    // Answer of the product name request; nullopt makes the request fail.
    std::optional<std::string> product_name = "ZK46";
    bool can_open = true;
    std::uint16_t packet_size = 512;  // both bulk endpoints: 64 at full speed, 512 at high speed
    std::uint8_t in_address = 0x81;
    std::uint8_t out_address = 0x02;
};

// One entry of the emulator's transcript.
struct usb_log_entry {
    enum class kind { open, close, out, control_in, control_out, read, cancel, resume, clear_halt, pause };
    kind what = kind::out;
    std::string device;  // path
    std::string bytes;   // out: the bytes sent
    std::uint8_t request = 0;
    std::size_t size = 0;  // read: the size asked for
    unsigned timeout_ms = 0;  // read, out, control: the time-out; pause: its length
};

// A device on the emulated bus. The IN side is a queue: each item is what
// one IN transfer returns (the panel ends it with a short packet), or a
// failure of the next read.
class usb_emulated_device {
public:
    usb_emulated_device(class usb_emulator& bus, usb_device_setup setup);

    [[nodiscard]] const usb_device_setup& setup() const { return config; }
    void set_panel(usb_panel_side* side) { panel = side; }

    // Queues bytes for the host. Bytes longer than a read asks for are handed
    // out over several reads when the read size is a whole number of packets,
    // else the read fails with an overflow.
    void send_in(std::string_view bytes);
    // The next read fails with this status (after the bytes queued before).
    void fail_next_read(usb_status status, std::string text = {});
    // The next write (or start_write) fails with this status.
    void fail_next_write(usb_status status, std::string text = {});
    // With nothing queued a read times out at once (virtual time moves on by
    // its time-out); when held, it waits until bytes come or a cancel.
    void hold_reads(bool hold);
    // Asynchronous writes stay outstanding until a cancel.
    void hold_writes(bool hold);
    // The next write transfers only this many bytes and reports success.
    void short_next_write(std::size_t bytes);
    // Gone from the bus: every transfer fails with usb_status::no_device.
    void disconnect();
    // Gone from the bus once the host has read every byte queued so far.
    void disconnect_once_read();

private:
    friend class usb_emulator;
    struct in_item {
        std::string bytes;
        usb_status status = usb_status::ok;
        std::string text;
    };

    usb_emulator& bus;
    usb_device_setup config;
    usb_panel_side* panel = nullptr;
    std::deque<in_item> in_queue;
    std::optional<in_item> write_failure;
    std::optional<std::size_t> short_write;
    bool reads_held = false;
    bool writes_held = false;
    bool connected = true;
    bool leaves_when_read = false;
};

// A clock that moves only when the emulator says so: a time-out costs its
// time at once, and every transfer a millisecond.
class virtual_clock final : public clock_source {
public:
    std::uint32_t tick_count_ms() override { return ticks.load(); }
    local_date_time local_now() override { return {2024, 3, 5, 14, 7, 0}; }
    void advance(std::uint32_t ms) { ticks += ms; }

private:
    std::atomic<std::uint32_t> ticks{0};
};

// The USB transport of the tests: several named devices, their panels, a
// transcript of every transfer, and time in virtual milliseconds. Installs its
// virtual clock for its lifetime.
class usb_emulator final : public usb_transport {
public:
    usb_emulator() = default;
    usb_emulator(const usb_emulator&) = delete;
    usb_emulator& operator=(const usb_emulator&) = delete;

    usb_emulated_device& add_device(usb_device_setup setup = {});
    [[nodiscard]] usb_emulated_device* find_device(std::string_view path);

    // usb_transport
    [[nodiscard]] std::vector<usb_found_device> enumerate() override;
    [[nodiscard]] usb_result open(const std::string& path, usb_endpoints& endpoints) override;
    void close() override;
    [[nodiscard]] bool is_open() const override;
    [[nodiscard]] usb_result read(char* buffer, std::size_t size, unsigned timeout_ms) override;
    [[nodiscard]] usb_result write(const char* bytes, std::size_t size, unsigned timeout_ms) override;
    [[nodiscard]] usb_result start_write(int slot, const char* bytes, std::size_t size,
                                         unsigned timeout_ms) override;
    [[nodiscard]] usb_result wait_write(int slot) override;
    [[nodiscard]] usb_result control_in(std::uint8_t request, char* buffer, std::size_t size,
                                        unsigned timeout_ms) override;
    [[nodiscard]] usb_result control_out(std::uint8_t request, unsigned timeout_ms) override;
    void cancel() override;
    void resume() override;
    usb_result clear_halt() override;
    void pause(unsigned ms) override;

    // The transcript, and views of it.
    [[nodiscard]] std::vector<usb_log_entry> log() const;
    // Bytes of every OUT transfer in order, zero-length packets as "".
    [[nodiscard]] std::vector<std::string> out_transfers() const;
    void clear_log();

    // Blocks until a read is waiting on held reads (for a cancel from another thread).
    void wait_until_read_blocked();
    // Blocks until a wait for an asynchronous write waits on held writes.
    void wait_until_write_blocked();
    // Asynchronous writes started and not yet waited for.
    [[nodiscard]] int outstanding_writes() const;

    [[nodiscard]] virtual_clock& clock() { return time; }

    // Off: no transfer is written down (log() and out_transfers() stay
    // empty), so that a benchmark times the protocol and not the copies.
    bool keep_transcript = true;

private:
    friend class usb_emulated_device;
    struct pending_write {
        bool busy = false;
        const char* bytes = nullptr;
        std::size_t size = 0;
        unsigned timeout_ms = 0;
        std::optional<usb_result> failure;
    };

    void append(usb_log_entry entry);
    usb_result deliver_out(const char* bytes, std::size_t size, unsigned timeout_ms);

    virtual_clock time;
    decltype(zk46::program_clock)::scope clock_installation{zk46::program_clock, time};
    mutable std::recursive_mutex mutex;
    std::condition_variable_any changed;
    std::vector<std::unique_ptr<usb_emulated_device>> devices;
    usb_emulated_device* opened = nullptr;
    std::vector<usb_log_entry> transcript;
    pending_write writes[write_slots];
    bool cancelling = false;
    bool read_blocked = false;
    bool write_blocked = false;
};

}  // namespace zk46::test
