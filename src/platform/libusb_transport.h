#pragma once

#include "platform/usb_transport.h"

#include <libusb.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// One entry of the setting panel_usb_ids.
struct panel_usb_id {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::optional<int> interface_number;

    bool operator==(const panel_usb_id&) const = default;
};

// Entries separated by commas or blanks, each "vvvv:pppp" or "vvvv:pppp:n"
// in hex (interface n in decimal). Raises zk46::Exception naming a bad entry.
[[nodiscard]] std::vector<panel_usb_id> parse_panel_usb_ids(std::string_view text);

// The bulk pair of an interface setting: exactly one bulk IN and one bulk OUT
// endpoint and no other.
[[nodiscard]] std::optional<usb_endpoints> bulk_pair(const libusb_interface_descriptor& setting);

struct panel_interface {
    int number = 0;
    usb_endpoints endpoints;
};

// The panel interface of a device by the rules of panel_usb_ids: with ids,
// the device must be one of them, and the interface is the one named or else
// the first vendor-specific one with a bulk pair; without ids, the first
// vendor-specific interface with a bulk pair of any device. Only alternate
// setting 0 counts. None: the device is not a panel and is never opened.
[[nodiscard]] std::optional<panel_interface> find_panel_interface(const libusb_device_descriptor& device,
                                                                  const libusb_config_descriptor& config,
                                                                  const std::vector<panel_usb_id>& ids);

// "bus-port.port:configuration.interface@address", the kernel's name of the
// interface plus the device's address, which changes on every plug-in.
[[nodiscard]] std::string usb_interface_path(int bus, const std::vector<int>& ports, int configuration,
                                             int interface_number, int address);

[[nodiscard]] usb_status usb_status_of_error(int libusb_error);
[[nodiscard]] usb_status usb_status_of_transfer(libusb_transfer_status status);

// The panel link over libusb-1.0. Bulk transfers are asynchronous transfers
// waited on by the calling thread, so that cancel() from another thread ends
// them at once.
class libusb_transport final : public usb_transport {
public:
    libusb_transport();
    ~libusb_transport() override;
    libusb_transport(const libusb_transport&) = delete;
    libusb_transport& operator=(const libusb_transport&) = delete;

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

private:
    struct pending {
        libusb_transfer* transfer = nullptr;
        int completed = 0;
        bool busy = false;
    };
    struct found {
        libusb_device* device = nullptr;
        panel_interface interface;
        usb_found_device seen;
    };

    template <typename Visit>
    void for_each_panel(Visit&& visit);
    usb_result submit(pending& p);
    usb_result await(pending& p);

    libusb_context* context = nullptr;
    std::string start_error;
    libusb_device_handle* handle = nullptr;
    int claimed_interface = -1;
    usb_endpoints pipes;
    pending read_pending;
    pending write_pending;
    pending slots[write_slots];
    // Guards the handle against a reset from another thread while closing.
    mutable std::mutex handle_mutex;
    // Guards the transfers in flight and the cancel state.
    std::mutex flight_mutex;
    std::vector<libusb_transfer*> in_flight;
    bool cancelling = false;
};

}  // namespace zk46
