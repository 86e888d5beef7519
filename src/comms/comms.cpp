#include "comms/comms.h"

#include "comms/serial_port.h"

namespace zk46 {

namespace {
comms_event_function comms_event_handler;
}

int comms_open(const std::string& name, int baud, std::uint8_t stop_bits, bool parity_enabled, bool even_parity,
               std::uint8_t data_bits)
{
    return serial_open(name, baud, stop_bits, parity_enabled, even_parity, data_bits);
}

void comms_close(int port_id)
{
    if (port_id >= 0 && port_id != telnet_port_id)
        serial_close(port_id);
}

void comms_write(int port_id, const std::uint8_t* bytes, int count)
{
    if (port_id != telnet_port_id)
        serial_write(port_id, bytes, count);
}

void comms_write(int port_id, std::string_view bytes)
{
    comms_write(port_id, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

int comms_read(int port_id, std::uint8_t* buffer, int max_count)
{
    return port_id == telnet_port_id ? 0 : serial_read(port_id, buffer, max_count);
}

int comms_rx_available(int port_id)
{
    return port_id == telnet_port_id ? 0 : serial_rx_count(port_id);
}

int comms_tx_pending(int port_id)
{
    return port_id == telnet_port_id ? 0 : serial_tx_pending(port_id);
}

void comms_set_xonxoff(int port_id, bool on)
{
    if (port_id != telnet_port_id)
        serial_set_xonxoff(port_id, on);
}

void comms_set_event_handler(comms_event_function handler)
{
    comms_event_handler = std::move(handler);
}

bool comms_is_open(int port_id)
{
    return port_id != telnet_port_id && serial_is_open(port_id);
}

std::string comms_status_text(int port_id)
{
    return port_id == telnet_port_id ? std::string(" NOT Connected") : serial_status_text(port_id);
}

}  // namespace zk46
