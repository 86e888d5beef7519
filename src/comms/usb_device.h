#pragma once

#include "platform/exception.h"
#include "platform/usb_transport.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class byte_stream;

class usb_timeout_error : public Exception {
public:
    usb_timeout_error() : Exception("USB time-out error") {}
};

class usb_cancel_error : public Exception {
public:
    usb_cancel_error() : Exception("USB canceled") {}
};

inline constexpr std::string_view usb_open_failed_message = "can't open USB device";
inline constexpr std::string_view usb_disconnected_message = "USB disconnected";
inline constexpr std::string_view usb_general_failure_message = "USB general failure - low quality or damaged cable?";
// The udev rule in the program's data folder that lets the user open panels.
inline constexpr std::string_view panel_udev_rule = "udev/70-zk46config-panel.rules";

// A connected panel as the dialogs list it. They open it again by path, so a
// panel plugged in between listing and opening is never taken for another.
struct usb_panel {
    std::string path;
    std::string name;      // the panel's product name, "unnamed", or a note why it can't be opened
    bool can_open = true;  // false: listed so the user learns why, but not offered for a transfer
};

// Progress of a body on the scale 0 .. progress maximum.
using progress_callback = std::function<void(std::uint32_t)>;

class Tusb_device;

// Lines in and out go through 256-byte areas; bodies bypass them.
class Tusb_streambuf : public std::streambuf {
public:
    static constexpr std::size_t area_bytes = 256;

    explicit Tusb_streambuf(Tusb_device& owner);
    ~Tusb_streambuf() override;

    // Received bytes not yet handed out, at most max; they count as handed out.
    std::size_t take_buffered(char* buffer, std::size_t max);
    void discard();
    // Overwrites the whole put area and empties it: unsent bytes go too.
    void wipe_put_area();

protected:
    int_type overflow(int_type ch) override;
    int_type underflow() override;
    int sync() override;

private:
    Tusb_device& owner;
    std::array<char, area_bytes> get_area{};
    std::array<char, area_bytes> put_area{};
};

// The bulk link to one panel as a byte stream: the protocol writes command
// lines with <<, reads reply lines with getline, and moves bodies with the
// two block operations. Errors of a pipe transfer leave the stream operations
// as the exception raised (the stream's exception mask holds badbit and
// failbit).
class Tusb_device : public std::iostream {
public:
    static constexpr unsigned default_timeout_ms = 15000;
    static constexpr std::size_t block_bytes = 32768;

    // Over the given transport (tests), or over installed_usb_transport()
    // chosen when a panel is listed or opened.
    explicit Tusb_device(usb_transport* transport = nullptr);
    ~Tusb_device() override;
    Tusb_device(const Tusb_device&) = delete;
    Tusb_device& operator=(const Tusb_device&) = delete;

    // Refills device_paths; returns the number of panels found.
    int usb_enumerate();
    // Closes the link, enumerates, and opens each panel briefly for its name.
    // A panel that can't be opened is listed with a note, not as a failure.
    std::vector<usb_panel> list_usb_panels();

    // Raises "can't open USB device" when the path is not a connected panel
    // or its endpoints are not one bulk IN and one bulk OUT.
    void usb_open(const std::string& path);
    void usb_close();
    [[nodiscard]] bool usb_is_open() const;

    // One read straight from the pipe (after any surplus of the last one);
    // may return 0.
    std::size_t usb_read(char* buffer, std::size_t max);
    // One write, then a zero-length packet when the count is a multiple of the
    // OUT packet size; sends every byte or raises.
    std::size_t usb_write(const char* bytes, std::size_t count);

    // Moves exactly length bytes between the pipe and the stream.
    void usb_read_stream(byte_stream& destination, std::uint32_t length, const progress_callback& progress,
                         std::uint32_t progress_max);
    void usb_write_stream(byte_stream& source, std::uint32_t length, const progress_callback& progress,
                          std::uint32_t progress_max);

    // Returns the time-out it replaces.
    unsigned usb_set_timeout(unsigned timeout_ms);
    // Discards input up to and including the next occurrence of text.
    void usb_skip_until(std::string_view text);

    [[nodiscard]] std::string usb_product_name();
    // Text of a vendor request; empty when the request fails.
    [[nodiscard]] std::string usb_vendor_string(std::uint8_t request);

    // Any thread: cancels the transfer in flight and every one after it until
    // usb_clear. A panel that is gone by then marks the link disconnected.
    void usb_reset();
    // The thread that uses the stream, after a reset: waits for the reset to
    // finish, then empties both areas and lets transfers run again.
    void usb_clear();
    // After a line that held a secret: the line area keeps what went through
    // it until later lines overwrite it, so it is wiped.
    void usb_wipe_line_area();

    // The panel went away; true until the next usb_open.
    [[nodiscard]] bool disconnected() const { return is_disconnected.load(); }
    [[nodiscard]] const std::vector<std::string>& device_paths() const { return paths; }
    [[nodiscard]] const usb_endpoints& endpoints() const { return pipes; }

private:
    friend class Tusb_streambuf;

    usb_transport& transport();
    usb_transport& open_link();
    void check_cancelled() const;
    [[noreturn]] void raise(const usb_result& result);
    usb_result open_pipes(const std::string& path);
    // usb_read repeated while it returns nothing, up to the pipe time-out.
    std::size_t read_some(char* buffer, std::size_t max);
    std::size_t write_all(const char* bytes, std::size_t count);

    usb_transport* fixed_transport;
    std::atomic<usb_transport*> open_transport{nullptr};
    std::vector<std::string> paths;
    usb_endpoints pipes;
    unsigned timeout_ms = default_timeout_ms;
    // A read that asks for less than whole packets reads whole packets here;
    // what it did not hand out goes to the next read.
    std::vector<char> surplus;
    std::size_t surplus_begin = 0;
    std::size_t surplus_end = 0;
    Tusb_streambuf stream_buffer;
    std::mutex reset_mutex;
    std::condition_variable reset_signal;
    bool reset_done = true;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> is_disconnected{false};
};

// The program's one link to a panel.
Tusb_device& usb_device();

}  // namespace zk46
