#pragma once

#include "platform/installed.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// How one USB operation ended. The link above turns these into its messages.
enum class usb_status {
    ok,
    timeout,        // the time-out of the call expired
    cancelled,      // cancel() ended it
    no_device,      // the device went away
    access_denied,  // no permission to open the device (no udev rule)
    io_error,       // I/O, stall or overflow: a bad cable or a confused device
    other,          // anything else; text says what
};

struct usb_result {
    usb_status status = usb_status::ok;
    std::size_t transferred = 0;
    std::string text;  // the library's words, for usb_status::other

    [[nodiscard]] bool ok() const { return status == usb_status::ok; }
};

// A panel seen on the bus. The path names the device and its interface and
// changes when the device is plugged in again, so that opening by path never
// reaches another device that took its place.
struct usb_found_device {
    std::string path;
    std::string ids;  // "vvvv:pppp" in hex, for messages about the device
};

// The bulk pipes of an open panel: IN addresses have bit 7 set.
struct usb_endpoints {
    std::uint8_t in_address = 0;
    std::uint8_t out_address = 0;
    std::uint16_t in_max_packet = 0;
    std::uint16_t out_max_packet = 0;
};

// Vendor requests of the panel's interface.
inline constexpr std::uint8_t usb_request_reset = 1;         // host to device, no data
inline constexpr std::uint8_t usb_request_product_name = 2;  // device to host, text

// The setting that names the panels: vendor:product pairs in hex with an
// optional interface number, separated by commas or blanks
// ("1a2b:0001, 1a2b:0002:1"). Empty: the first vendor-specific interface with
// one bulk IN and one bulk OUT endpoint of any device.
inline constexpr std::string_view panel_usb_ids_key = "panel_usb_ids";

// The bulk link to one panel at a time. Every call but cancel() comes from one
// thread (the one that uses the link); cancel() may come from any thread.
class usb_transport {
public:
    // Asynchronous writes that may be outstanding at once.
    static constexpr int write_slots = 2;

    virtual ~usb_transport() = default;

    // The matching devices present now, in bus order. Opens none of them.
    [[nodiscard]] virtual std::vector<usb_found_device> enumerate() = 0;

    // Opens the device at path and claims its interface; closes any device
    // open before. A device that does not match the panel rules is refused
    // (usb_status::no_device), never opened.
    [[nodiscard]] virtual usb_result open(const std::string& path, usb_endpoints& endpoints) = 0;
    // Cancels and waits for anything outstanding, then releases the device.
    // Closing a closed transport does nothing.
    virtual void close() = 0;
    [[nodiscard]] virtual bool is_open() const = 0;

    // One bulk IN transfer of at most size bytes; it ends early at a short
    // packet, so 0 bytes is a valid result. A size that is not a multiple of
    // the IN packet size may fail with an overflow (usb_status::io_error)
    // when the panel sends more.
    [[nodiscard]] virtual usb_result read(char* buffer, std::size_t size, unsigned timeout_ms) = 0;
    // One bulk OUT transfer; size 0 sends a zero-length packet.
    [[nodiscard]] virtual usb_result write(const char* bytes, std::size_t size, unsigned timeout_ms) = 0;

    // Starts an OUT transfer in a slot (0 .. write_slots - 1) and returns at
    // once. The bytes must stay in place until wait_write for that slot has
    // returned. An error found while starting is returned here, and the slot
    // stays free.
    [[nodiscard]] virtual usb_result start_write(int slot, const char* bytes, std::size_t size,
                                                 unsigned timeout_ms) = 0;
    // Waits until the transfer in the slot has ended; ok with 0 bytes for a
    // free slot.
    [[nodiscard]] virtual usb_result wait_write(int slot) = 0;

    // Vendor requests to the panel's interface: request type 0xC1 with data
    // to the host, 0x41 without data; value and index 0.
    [[nodiscard]] virtual usb_result control_in(std::uint8_t request, char* buffer, std::size_t size,
                                                unsigned timeout_ms) = 0;
    [[nodiscard]] virtual usb_result control_out(std::uint8_t request, unsigned timeout_ms) = 0;

    // Ends every bulk transfer in flight with usb_status::cancelled, and every
    // one started after it until resume(), so that a transfer started just as
    // the cancel came cannot wait out its time-out. Vendor requests still go.
    // Safe from any thread while another waits in read, write or wait_write.
    virtual void cancel() = 0;
    virtual void resume() = 0;
    // Clears a halt on both bulk endpoints.
    virtual usb_result clear_halt() = 0;
    // Gives the panel time to settle after a reset: sleeps on a real bus,
    // moves virtual time in the emulator.
    virtual void pause(unsigned ms) = 0;
};

// The transport the program's link uses: the installed one, else the libusb
// transport (created on first use).
extern constinit Tinstalled<usb_transport, none_installed::quiet_default> installed_usb_transport;

}  // namespace zk46
