/*
 * Finds a panel's vendor-specific USB interface through libusb and carries bulk and control
 * transfers to it. Enumerating and opening share one walk over the devices, filtered by the user's
 * list of USB ids; open claims the interface whose path matches and remembers its two bulk
 * endpoints. Bulk reads and writes are submitted as asynchronous transfers and then waited for, so
 * that cancel() can end them from another thread, while control transfers run synchronously.
 * handle_mutex guards the device handle against being closed during a control call, and
 * flight_mutex guards the list of running transfers and the cancelling flag. After cancel(), bulk
 * transfers are refused until resume() is called.
 */
#include "platform/libusb_transport.h"

#include "platform/exception.h"
#include "platform/settings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

namespace zk46 {

namespace {

constexpr std::uint8_t vendor_in_to_interface = 0xC1;   // device to host, vendor, interface
constexpr std::uint8_t vendor_out_to_interface = 0x41;  // host to device, vendor, interface

// For calls that libusb refused outright; a transfer that ran and ended badly is reported by
// await() instead, with a status and no text.
usb_result failure(int libusb_error)
{
    return {usb_status_of_error(libusb_error), 0, libusb_strerror(libusb_error)};
}

bool parse_hex16(std::string_view text, std::uint16_t& value)
{
    // Four digits at most keep the value within 16 bits, so "12ab" gives 0x12AB and "12345" is
    // refused.
    if (text.empty() || text.size() > 4)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be used up: from_chars takes no "0x" prefix and stops at the x, so
    // "0x12" is refused here.
    return ec == std::errc() && end == text.data() + text.size();
}

bool is_separator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == ';';
}

// libusb calls this while some thread handles events, which need not be the one waiting for this
// transfer. user_data points to the completed field of the pending entry, set by submit().
void LIBUSB_CALL transfer_done(libusb_transfer* transfer)
{
    *static_cast<int*>(transfer->user_data) = 1;
}

}  // namespace

// Entries are split at separators, and runs of separators count as one. "1234:5678:1, abcd:ef01"
// gives two ids, the first bound to interface 1. Blank text gives an empty list, which
// find_panel_interface takes as no restriction by id. One malformed entry raises an Exception for
// the whole setting.
std::vector<panel_usb_id> parse_panel_usb_ids(std::string_view text)
{
    std::vector<panel_usb_id> ids;
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_separator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !is_separator(text[end]))
            ++end;
        const std::string_view entry = text.substr(i, end - i);
        i = end;

        const auto bad = [&] {
            return Exception("Setting " + std::string(panel_usb_ids_key) + ": \"" + std::string(entry) +
                             "\" is not vendor:product in hex, optionally followed by :interface");
        };
        const std::size_t colon1 = entry.find(':');
        if (colon1 == std::string_view::npos)
            throw bad();
        // For "1234:5678:1" colon1 is 4 and colon2 is 9, so the product is the four characters
        // between them. Without a second colon the product runs to the end of the entry.
        const std::size_t colon2 = entry.find(':', colon1 + 1);
        panel_usb_id id;
        if (!parse_hex16(entry.substr(0, colon1), id.vendor) ||
            !parse_hex16(entry.substr(colon1 + 1, colon2 == std::string_view::npos ? std::string_view::npos
                                                                                       : colon2 - colon1 - 1),
                         id.product))
            throw bad();
        if (colon2 != std::string_view::npos) {
            const std::string_view number = entry.substr(colon2 + 1);
            int n = -1;
            const auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
            // The interface number is decimal and must fit the one-byte bInterfaceNumber. A third
            // colon also ends up here: "1:2:3:4" leaves "3:4", which is not used up and is
            // refused.
            if (number.empty() || ec != std::errc() || p != number.data() + number.size() || n < 0 || n > 255)
                throw bad();
            id.interface_number = n;
        }
        ids.push_back(id);
    }
    return ids;
}

// Accepts exactly one bulk IN and one bulk OUT endpoint, in either order; anything else gives
// nullopt.
std::optional<usb_endpoints> bulk_pair(const libusb_interface_descriptor& setting)
{
    if (setting.bNumEndpoints != 2)
        return std::nullopt;
    usb_endpoints endpoints;
    for (int i = 0; i < setting.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& e = setting.endpoint[i];
        // The low two bits of bmAttributes hold the transfer type.
        if ((e.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK)
            return std::nullopt;
        // Bits 0 to 10 are the packet size; the bits above them have other uses and would inflate
        // the number.
        const std::uint16_t packet = e.wMaxPacketSize & 0x07FF;
        if (e.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
            endpoints.in_address = e.bEndpointAddress;
            endpoints.in_max_packet = packet;
        } else {
            endpoints.out_address = e.bEndpointAddress;
            endpoints.out_max_packet = packet;
        }
    }
    // Two endpoints of the same direction leave the other address at 0 and are refused here, which
    // relies on usb_endpoints starting out zeroed.
    if (endpoints.in_address == 0 || endpoints.out_address == 0 || endpoints.in_max_packet == 0 ||
        endpoints.out_max_packet == 0)
        return std::nullopt;
    return endpoints;
}

// With ids given, the device must match one of them, and the first match decides: a later entry
// for the same vendor and product with another interface has no effect. Without a named interface,
// the first vendor-class interface with a bulk pair is taken.
std::optional<panel_interface> find_panel_interface(const libusb_device_descriptor& device,
                                                    const libusb_config_descriptor& config,
                                                    const std::vector<panel_usb_id>& ids)
{
    // Null means that no ids were given; otherwise it points into the caller's vector.
    const panel_usb_id* id = nullptr;
    if (!ids.empty()) {
        const auto it = std::find_if(ids.begin(), ids.end(), [&](const panel_usb_id& candidate) {
            return candidate.vendor == device.idVendor && candidate.product == device.idProduct;
        });
        if (it == ids.end())
            return std::nullopt;
        id = &*it;
    }
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& itf = config.interface[i];
        if (itf.num_altsetting < 1)
            continue;
        // Only alternate setting 0 is examined.
        const libusb_interface_descriptor& setting = itf.altsetting[0];
        if (id && id->interface_number) {
            if (setting.bInterfaceNumber != *id->interface_number)
                continue;
            // The named interface is the panel's even when its endpoints are
            // wrong: it is listed, and opening it says it can't be opened.
            return panel_interface{setting.bInterfaceNumber, bulk_pair(setting).value_or(usb_endpoints{})};
        }
        if (setting.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC)
            continue;
        if (const auto pair = bulk_pair(setting))
            return panel_interface{setting.bInterfaceNumber, *pair};
    }
    return std::nullopt;
}

// Bus 1, ports 2 and 4, configuration 1, interface 0 and address 7 give "1-2.4:1.0@7". open()
// compares the whole text, so a path from an earlier enumeration stops matching once the device
// has been given another address.
std::string usb_interface_path(int bus, const std::vector<int>& ports, int configuration, int interface_number,
                               int address)
{
    std::string path = std::to_string(bus) + "-";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0)
            path += '.';
        path += std::to_string(ports[i]);
    }
    path += ':' + std::to_string(configuration) + '.' + std::to_string(interface_number) + '@' +
            std::to_string(address);
    return path;
}

// LIBUSB_ERROR_BUSY falls under other; open() supplies a clearer text for it.
usb_status usb_status_of_error(int libusb_error)
{
    switch (libusb_error) {
    case LIBUSB_SUCCESS:
        return usb_status::ok;
    case LIBUSB_ERROR_TIMEOUT:
        return usb_status::timeout;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return usb_status::no_device;
    case LIBUSB_ERROR_ACCESS:
        return usb_status::access_denied;
    case LIBUSB_ERROR_IO:
    case LIBUSB_ERROR_PIPE:
    case LIBUSB_ERROR_OVERFLOW:
        return usb_status::io_error;
    default:
        return usb_status::other;
    }
}

usb_status usb_status_of_transfer(libusb_transfer_status status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return usb_status::ok;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return usb_status::timeout;
    case LIBUSB_TRANSFER_CANCELLED:
        return usb_status::cancelled;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return usb_status::no_device;
    case LIBUSB_TRANSFER_ERROR:
    case LIBUSB_TRANSFER_STALL:
    case LIBUSB_TRANSFER_OVERFLOW:
        return usb_status::io_error;
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // checks switches can point out an enumerator left unhandled.
    return usb_status::other;
}

// ---- the transport ---------------------------------------------------------

libusb_transport::libusb_transport()
{
    // A failure is not raised: the object stays usable without a context, enumerate() then finds
    // nothing and open() returns start_error.
    const int rc = libusb_init(&context);
    if (rc != LIBUSB_SUCCESS) {
        context = nullptr;
        start_error = std::string("USB is not available: ") + libusb_strerror(rc);
    }
}

libusb_transport::~libusb_transport()
{
    // The handle must be closed before the context it belongs to is released.
    close();
    if (context)
        libusb_exit(context);
}

// Calls visit for each matching interface until it returns false, at most one per device. The
// device pointer in found is borrowed from the list, which is released on return, so a visitor
// must not keep it.
template <typename Visit>
void libusb_transport::for_each_panel(Visit&& visit)
{
    // Parsed before the context is checked, so a malformed setting raises its Exception even where
    // USB is unavailable.
    const std::vector<panel_usb_id> ids = parse_panel_usb_ids(settings().read_string(panel_usb_ids_key, ""));
    if (!context)
        return;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0)
        return;
    // The 1 also drops the list's reference to each device. A handle from libusb_open holds a
    // reference of its own and outlives the list.
    const std::unique_ptr<libusb_device*, void (*)(libusb_device**)> owner(
        list, [](libusb_device** l) { libusb_free_device_list(l, 1); });
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list[i];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
            continue;
        libusb_config_descriptor* raw_config = nullptr;
        // A device without an active configuration is skipped.
        if (libusb_get_active_config_descriptor(device, &raw_config) != LIBUSB_SUCCESS)
            continue;
        const std::unique_ptr<libusb_config_descriptor, void (*)(libusb_config_descriptor*)> config(
            raw_config, libusb_free_config_descriptor);
        const std::optional<panel_interface> match = find_panel_interface(descriptor, *config, ids);
        if (!match)
            continue;
        std::uint8_t port_numbers[8];
        const int depth = libusb_get_port_numbers(device, port_numbers, sizeof port_numbers);
        // A root hub has no port numbers and is skipped here, as is a device whose lookup fails.
        if (depth <= 0)
            continue;
        const std::vector<int> ports(port_numbers, port_numbers + depth);
        // Nine characters, as in "1234:abcd", and the terminating zero.
        char hex[10];
        std::snprintf(hex, sizeof hex, "%04x:%04x", descriptor.idVendor, descriptor.idProduct);
        found f{device, *match,
                {usb_interface_path(libusb_get_bus_number(device), ports, config->bConfigurationValue,
                                    match->number, libusb_get_device_address(device)),
                 hex}};
        if (!visit(f))
            return;
    }
}

std::vector<usb_found_device> libusb_transport::enumerate()
{
    std::vector<usb_found_device> devices;
    for_each_panel([&](const found& f) {
        devices.push_back(f.seen);
        return true;
    });
    return devices;
}

// Walks the devices afresh and opens the one whose path is equal. The result stays no_device when
// none is. Whatever was open before is closed first, even if this open then fails.
usb_result libusb_transport::open(const std::string& path, usb_endpoints& endpoints)
{
    close();
    if (!context)
        return {usb_status::other, 0, start_error};
    usb_result result{usb_status::no_device, 0, {}};
    for_each_panel([&](const found& f) {
        if (f.seen.path != path)
            return true;
        libusb_device_handle* raw = nullptr;
        if (const int rc = libusb_open(f.device, &raw); rc != LIBUSB_SUCCESS) {
            result = failure(rc);
            return false;
        }
        // Closes the handle again if the claim fails; release() below hands it over to the object
        // on success.
        std::unique_ptr<libusb_device_handle, void (*)(libusb_device_handle*)> owner(raw, libusb_close);
        // A kernel driver bound to the interface makes the claim fail: such a
        // device is somebody else's and is left alone.
        if (const int rc = libusb_claim_interface(raw, f.interface.number); rc != LIBUSB_SUCCESS) {
            result = failure(rc);
            if (rc == LIBUSB_ERROR_BUSY)
                result.text = "the device is in use by another program or driver";
            return false;
        }
        // Each opening gets fresh transfers, which close() frees.
        for (pending* p : {&read_pending, &write_pending, &slots[0], &slots[1]})
            *p = {libusb_alloc_transfer(0), 0, false};
        {
            std::lock_guard lock(handle_mutex);
            handle = owner.release();
        }
        claimed_interface = f.interface.number;
        pipes = f.interface.endpoints;
        endpoints = pipes;
        result = {};
        return false;
    });
    return result;
}

void libusb_transport::close()
{
    if (!handle)
        return;
    // Only the write slots can still be running here, since read() and write() wait for their own
    // transfer before returning. The buffer of a started write must therefore stay valid until
    // this loop is through.
    for (int slot = 0; slot < write_slots; ++slot)
        if (slots[slot].busy) {
            {
                // Released before await(), which takes the same mutex.
                std::lock_guard lock(flight_mutex);
                libusb_cancel_transfer(slots[slot].transfer);
            }
            (void)await(slots[slot]);
        }
    // Waits for a control transfer or clear_halt() in progress on another thread, so the handle is
    // not closed under it.
    std::lock_guard lock(handle_mutex);
    libusb_release_interface(handle, claimed_interface);
    libusb_close(handle);
    handle = nullptr;
    claimed_interface = -1;
    for (pending* p : {&read_pending, &write_pending, &slots[0], &slots[1]}) {
        // A transfer may be freed only when it is no longer in flight, hence the waiting above.
        libusb_free_transfer(p->transfer);
        *p = {};
    }
}

bool libusb_transport::is_open() const
{
    std::lock_guard lock(handle_mutex);
    return handle != nullptr;
}

// Sets the callback and user_data itself, replacing the null user_data that the callers' fill
// leaves. On failure busy stays false, so there is nothing to wait for.
usb_result libusb_transport::submit(pending& p)
{
    // Cleared before submission, because another thread handling events may run the callback at
    // once.
    p.completed = 0;
    p.transfer->user_data = &p.completed;
    p.transfer->callback = transfer_done;
    // Held over the check, the submission and the push: a concurrent cancel() either sets the flag
    // first and the transfer is refused, or finds it in in_flight. Without that, a transfer could
    // slip between the two and run on.
    std::lock_guard lock(flight_mutex);
    if (cancelling)
        return {usb_status::cancelled, 0, {}};
    if (const int rc = libusb_submit_transfer(p.transfer); rc != LIBUSB_SUCCESS)
        return failure(rc);
    in_flight.push_back(p.transfer);
    p.busy = true;
    return {};
}

// Returns only once the transfer has completed, because until then libusb may use the buffer and
// the callback writes to p.completed. The length is filled in whatever the status, so a timed-out
// or cancelled read can still have delivered bytes.
usb_result libusb_transport::await(pending& p)
{
    while (!p.completed) {
        // Passing the flag lets libusb return when another thread's event handling has already
        // completed this transfer; otherwise this call could go on waiting for an event that has
        // passed.
        const int rc = libusb_handle_events_completed(context, &p.completed);
        if (rc < 0 && rc != LIBUSB_ERROR_INTERRUPTED && !p.completed) {
            // The transfer still owns its buffer: end it and wait for that.
            std::lock_guard lock(flight_mutex);
            libusb_cancel_transfer(p.transfer);
        }
    }
    {
        std::lock_guard lock(flight_mutex);
        in_flight.erase(std::remove(in_flight.begin(), in_flight.end(), p.transfer), in_flight.end());
    }
    p.busy = false;
    const usb_status status = usb_status_of_transfer(p.transfer->status);
    return {status, static_cast<std::size_t>(p.transfer->actual_length), {}};
}

// Blocks until data, an error, the timeout or cancel() ends it. A timeout of 0 means no limit to
// libusb, and size must fit an int.
usb_result libusb_transport::read(char* buffer, std::size_t size, unsigned timeout_ms)
{
    if (!handle)
        return {usb_status::other, 0, "device not open"};
    libusb_fill_bulk_transfer(read_pending.transfer, handle, pipes.in_address,
                              reinterpret_cast<unsigned char*>(buffer), static_cast<int>(size), transfer_done,
                              nullptr, timeout_ms);
    if (usb_result started = submit(read_pending); !started.ok())
        return started;
    return await(read_pending);
}

usb_result libusb_transport::write(const char* bytes, std::size_t size, unsigned timeout_ms)
{
    if (!handle)
        return {usb_status::other, 0, "device not open"};
    // libusb only reads from the buffer of an OUT transfer.
    libusb_fill_bulk_transfer(write_pending.transfer, handle, pipes.out_address,
                              reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), static_cast<int>(size),
                              transfer_done, nullptr, timeout_ms);
    if (usb_result started = submit(write_pending); !started.ok())
        return started;
    return await(write_pending);
}

// Returns once the write is queued, so that another can be queued behind it in a second slot. The
// bytes are not copied: they must stay valid and unchanged until wait_write() for the slot
// returns. A refused submission is reported only here.
usb_result libusb_transport::start_write(int slot, const char* bytes, std::size_t size, unsigned timeout_ms)
{
    if (!handle)
        return {usb_status::other, 0, "device not open"};
    if (slot < 0 || slot >= write_slots || slots[slot].busy)
        return {usb_status::other, 0, "write slot in use"};
    libusb_fill_bulk_transfer(slots[slot].transfer, handle, pipes.out_address,
                              reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), static_cast<int>(size),
                              transfer_done, nullptr, timeout_ms);
    return submit(slots[slot]);
}

usb_result libusb_transport::wait_write(int slot)
{
    // An idle slot gives the same empty result as success, so a caller may wait on a slot that was
    // never started.
    if (slot < 0 || slot >= write_slots || !slots[slot].busy)
        return {};
    return await(slots[slot]);
}

// The mutex is held for the whole transfer, so close() and is_open() on another thread wait for up
// to the timeout. cancel() does not reach it, as it is not in in_flight. The length field is 16
// bits wide, so size may be at most 65535.
usb_result libusb_transport::control_in(std::uint8_t request, char* buffer, std::size_t size, unsigned timeout_ms)
{
    std::lock_guard lock(handle_mutex);
    if (!handle)
        return {usb_status::other, 0, "device not open"};
    const int rc = libusb_control_transfer(handle, vendor_in_to_interface, request, 0, 0,
                                           reinterpret_cast<unsigned char*>(buffer), static_cast<std::uint16_t>(size),
                                           timeout_ms);
    if (rc < 0)
        return failure(rc);
    return {usb_status::ok, static_cast<std::size_t>(rc), {}};
}

usb_result libusb_transport::control_out(std::uint8_t request, unsigned timeout_ms)
{
    std::lock_guard lock(handle_mutex);
    if (!handle)
        return {usb_status::other, 0, "device not open"};
    const int rc = libusb_control_transfer(handle, vendor_out_to_interface, request, 0, 0, nullptr, 0, timeout_ms);
    if (rc < 0)
        return failure(rc);
    return {};
}

// Only asks for the end: each transfer completes later, in the await() of the thread that waits
// for it, which also takes it off the list. The flag outlasts close() and open(); only resume()
// clears it.
void libusb_transport::cancel()
{
    std::lock_guard lock(flight_mutex);
    cancelling = true;
    for (libusb_transfer* t : in_flight)
        libusb_cancel_transfer(t);
}

void libusb_transport::resume()
{
    std::lock_guard lock(flight_mutex);
    cancelling = false;
}

usb_result libusb_transport::clear_halt()
{
    std::lock_guard lock(handle_mutex);
    if (!handle)
        return {usb_status::other, 0, "device not open"};
    // Both endpoints are cleared even when the first fails; the IN error is the one reported if
    // both do.
    const int in_rc = libusb_clear_halt(handle, pipes.in_address);
    const int out_rc = libusb_clear_halt(handle, pipes.out_address);
    if (in_rc != LIBUSB_SUCCESS)
        return failure(in_rc);
    if (out_rc != LIBUSB_SUCCESS)
        return failure(out_rc);
    return {};
}

// Holds no lock, and cancel() does not cut it short.
void libusb_transport::pause(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- the installed transport -------------------------------------------------

constinit Tinstalled<usb_transport, none_installed::quiet_default> installed_usb_transport(
    []() -> usb_transport& {
        // Never destroyed: the program's link may still close its panel while
        // statics are torn down at exit.
        static libusb_transport* const system_transport = new libusb_transport;
        // Built the first time the service is asked for with none installed, so a test that
        // installs its own beforehand does not start libusb.
        return *system_transport;
    });

}  // namespace zk46
