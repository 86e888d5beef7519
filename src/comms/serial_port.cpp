#include "comms/serial_port.h"

#include "comms/byte_queue.h"
#include "comms/serial_line.h"
#include "comms/serial_port_list.h"
#include "comms/serial_tx_ring.h"
#include "platform/fd_owner.h"
#include "util/system_error.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace zk46 {

namespace {

// The device's own output queue is taken to be this large, and is given a
// chunk only while more than a chunk is free in it, so that a slow line keeps
// its backlog here, where serial_tx_pending sees it.
constexpr int driver_queue_bytes = 2048;
constexpr int tx_chunk_bytes = 100;

struct serial_slot {
    bool open = false;
    fd_owner fd;
    // The device, so that one device is never open in two slots (TIOCEXCL
    // does not hold for a privileged process).
    dev_t device = 0;
    std::unique_ptr<serial_tx_ring> tx_ring;
    // What a send larger than the ring's room waits in until the ring has room.
    byte_queue tx_overflow;
    // The chunk taken from the ring; the device has taken chunk_sent of its
    // chunk_size bytes, and gets the rest before the next chunk.
    std::array<std::uint8_t, tx_chunk_bytes> tx_chunk{};
    int chunk_size = 0;
    int chunk_sent = 0;
    int write_errors = 0;
    // The last write failed: its error has been shown and is not shown again
    // until a write goes through.
    bool write_failing = false;
    std::string name;
    int baud = 0;
};

std::array<serial_slot, serial_slot_count> serial_slots;

bool valid_index(int index)
{
    return index >= 0 && index < serial_slot_count;
}

void serial_check_index(int index)
{
    if (!valid_index(index))
        throw SerialRangeErrorException();
}

serial_slot& serial_check_open(int index)
{
    serial_check_index(index);
    if (!serial_slots[static_cast<std::size_t>(index)].open)
        throw SerialRangeErrorException();
    return serial_slots[static_cast<std::size_t>(index)];
}

serial_slot* open_slot(int index)
{
    if (!valid_index(index) || !serial_slots[static_cast<std::size_t>(index)].open)
        return nullptr;
    return &serial_slots[static_cast<std::size_t>(index)];
}

bool set_line(int fd, int baud, std::uint8_t stop_bits, bool parity_enabled, bool even_parity,
              std::uint8_t data_bits)
{
    termios line{};
    return ::tcgetattr(fd, &line) == 0 &&
           make_serial_line(line, baud, stop_bits, parity_enabled, even_parity, data_bits) &&
           ::tcsetattr(fd, TCSANOW, &line) == 0;
}

void set_modem_lines(int fd, int lines, bool on)
{
    // A pseudo-terminal refuses modem ioctls; the port works without them.
    (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines);
}

bool device_in_use(dev_t device)
{
    return std::any_of(serial_slots.begin(), serial_slots.end(),
                       [device](const serial_slot& slot) { return slot.open && slot.device == device; });
}

void show_write_error(serial_slot& slot, int error_number)
{
    ++slot.write_errors;
    if (slot.write_failing)
        return;
    slot.write_failing = true;
    show_system_error(error_number, "Error writing to " + slot.name);
}

void refill_ring(serial_slot& slot)
{
    const auto count = std::min(slot.tx_overflow.size(), static_cast<std::size_t>(slot.tx_ring->room()));
    const int put = slot.tx_ring->put(slot.tx_overflow.front(), static_cast<int>(count));
    slot.tx_overflow.pop_front(static_cast<std::size_t>(put));
}

// Hands the device what it has room for: the rest of the chunk in progress,
// then chunks from the ring while the device's queue has room for one.
void serial_pump(serial_slot& slot)
{
    for (;;) {
        while (slot.chunk_sent < slot.chunk_size) {
            const ssize_t written = ::write(slot.fd.get(), slot.tx_chunk.data() + slot.chunk_sent,
                                            static_cast<std::size_t>(slot.chunk_size - slot.chunk_sent));
            if (written > 0) {
                slot.chunk_sent += static_cast<int>(written);
                slot.write_failing = false;
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            // The device is full (or flow-stopped by XOFF): the rest waits.
            if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // The chunk stays, to be tried again at the next pump.
            show_write_error(slot, errno);
            return;
        }
        refill_ring(slot);
        int queued = 0;
        // A device that cannot tell its queue is always given a chunk.
        if (::ioctl(slot.fd.get(), TIOCOUTQ, &queued) == 0 && driver_queue_bytes - queued <= tx_chunk_bytes)
            return;
        slot.chunk_sent = 0;
        slot.chunk_size = slot.tx_ring->take(slot.tx_chunk.data(), tx_chunk_bytes);
        if (slot.chunk_size == 0)
            return;
    }
}

void serial_pump_all()
{
    for (serial_slot& slot : serial_slots)
        if (slot.open)
            serial_pump(slot);
}

}  // namespace

std::string serial_device_path(const std::string& name)
{
    if (const int com = com_port_number(name); com > 0)
        return "/dev/ttyS" + std::to_string(com - 1);
    if (name.find('/') == std::string::npos)
        return "/dev/" + name;
    return name;
}

int serial_open(const std::string& name, int baud, std::uint8_t stop_bits, bool parity_enabled, bool even_parity,
                std::uint8_t data_bits)
{
    const auto free_slot =
        std::find_if(serial_slots.begin(), serial_slots.end(), [](const serial_slot& slot) { return !slot.open; });
    if (free_slot == serial_slots.end() || name.empty())
        return -1;

    fd_owner fd(::open(serial_device_path(name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return -1;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISCHR(info.st_mode) || device_in_use(info.st_rdev))
        return -1;
    // Keeps other programs off the port while it is ours.
    if (::ioctl(fd.get(), TIOCEXCL) != 0)
        return -1;
    if (!set_line(fd.get(), baud, stop_bits, parity_enabled, even_parity, data_bits))
        return -1;
    set_modem_lines(fd.get(), TIOCM_DTR | TIOCM_RTS, true);

    serial_slot& slot = *free_slot;
    slot = serial_slot{};
    slot.fd = std::move(fd);
    slot.device = info.st_rdev;
    slot.tx_ring = std::make_unique<serial_tx_ring>();
    slot.name = name;
    slot.baud = baud;
    slot.open = true;
    return static_cast<int>(free_slot - serial_slots.begin());
}

void serial_close(int index)
{
    serial_check_index(index);
    serial_slot& slot = serial_slots[static_cast<std::size_t>(index)];
    if (!slot.open)
        return;
    slot.open = false;
    slot.fd.reset();
    slot.tx_ring.reset();
    slot.tx_overflow.clear();
    slot.chunk_size = slot.chunk_sent = 0;
}

void serial_write(int index, const std::uint8_t* bytes, int count)
{
    serial_slot& slot = serial_check_open(index);
    serial_pump_all();
    if (count <= 0)
        return;
    // Behind bytes already waiting outside the ring, to keep their order.
    const int put = slot.tx_overflow.empty() ? slot.tx_ring->put(bytes, count) : 0;
    slot.tx_overflow.push_back(bytes + put, static_cast<std::size_t>(count - put));
    serial_pump_all();
}

int serial_read(int index, std::uint8_t* buffer, int max_count)
{
    const serial_slot& slot = serial_check_open(index);
    serial_pump_all();
    if (max_count <= 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(slot.fd.get(), buffer, static_cast<std::size_t>(max_count));
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR)
            // Nothing has arrived, or the device has gone (the removal
            // monitor closes the port).
            return 0;
    }
}

int serial_rx_count(int index)
{
    const serial_slot& slot = serial_check_open(index);
    serial_pump_all();
    int count = 0;
    return ::ioctl(slot.fd.get(), FIONREAD, &count) == 0 ? count : 0;
}

int serial_tx_pending(int index)
{
    const serial_slot& slot = serial_check_open(index);
    serial_pump_all();
    return slot.tx_ring->held() + static_cast<int>(slot.tx_overflow.size()) + slot.chunk_size - slot.chunk_sent;
}

bool serial_set_xonxoff(int index, bool on)
{
    const serial_slot& slot = serial_check_open(index);
    termios line{};
    if (::tcgetattr(slot.fd.get(), &line) != 0)
        return false;
    if (on)
        line.c_iflag |= IXON | IXOFF;
    else
        line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    return ::tcsetattr(slot.fd.get(), TCSANOW, &line) == 0;
}

std::string serial_status_text(int index)
{
    serial_check_index(index);
    const serial_slot& slot = serial_slots[static_cast<std::size_t>(index)];
    return slot.open ? slot.name : "Port Closed";
}

bool serial_is_open(int index)
{
    return open_slot(index) != nullptr;
}

void serial_set_dtr(int index, bool on)
{
    if (const serial_slot* slot = open_slot(index))
        set_modem_lines(slot->fd.get(), TIOCM_DTR, on);
}

bool serial_carrier_detect(int index)
{
    const serial_slot* slot = open_slot(index);
    int lines = 0;
    return slot && ::ioctl(slot->fd.get(), TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) != 0;
}

int serial_write_errors(int index)
{
    return serial_check_open(index).write_errors;
}

}  // namespace zk46
