#include "comms/serial_port.h"

namespace zk46 {

namespace {

void check_index(int index)
{
    if (index < 0 || index >= serial_slot_count)
        throw SerialRangeErrorException();
}

[[noreturn]] void not_open()
{
    throw SerialRangeErrorException();
}

}  // namespace

int serial_open(const std::string&, int, std::uint8_t, bool, bool, std::uint8_t)
{
    return -1;
}

void serial_close(int index)
{
    check_index(index);
}

void serial_write(int, const std::uint8_t*, int)
{
    not_open();
}

int serial_read(int, std::uint8_t*, int)
{
    not_open();
}

int serial_rx_count(int)
{
    not_open();
}

int serial_tx_pending(int)
{
    not_open();
}

bool serial_set_xonxoff(int, bool)
{
    not_open();
}

std::string serial_status_text(int index)
{
    check_index(index);
    return "Port Closed";
}

bool serial_is_open(int)
{
    return false;
}

void serial_set_dtr(int, bool) {}

bool serial_carrier_detect(int)
{
    return false;
}

int serial_write_errors(int)
{
    not_open();
}

void list_com_ports(std::vector<std::string>& list)
{
    list.clear();
}

bool com_port_name_less(std::string_view a, std::string_view b)
{
    return a < b;
}

std::string find_panel_com_port()
{
    return {};
}

}  // namespace zk46
