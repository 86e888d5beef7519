/*
 * Routes calls that carry a port id to the Telnet link or the serial driver by comparing the id
 * with telnet_port_id. comms_open is where a name is turned into the id the other calls take, and
 * it records the outcome in the settings. Ids other than Telnet's go to the serial side, -1
 * included, except in comms_close, which ignores negative ones.
 */
#include "comms/comms.h"

#include "comms/serial_port.h"
#include "comms/telnet_link.h"
#include "comms/terminal_session.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "util/text_case.h"

namespace zk46 {

namespace {

constexpr std::string_view no_port_name = "No Port";

}  // namespace

int comms_open(const std::string& name, int baud, std::uint8_t stop_bits, bool parity_enabled, bool even_parity,
               std::uint8_t data_bits)
{
    int port_id = -1;
    if (equal_ignoring_case(name, "TELNET")) {
        // The baud rate, parity and bit counts have no use here and are left aside.
        port_id = telnet_connect();
    } else {
        port_id = serial_open(name, baud, stop_bits, parity_enabled, even_parity, data_bits);
        if (port_id < 0)
            show_error("Unable to open " + name +
                       ".\nThis port may be in use by another\nprogram or may not exist on this PC.\n\n"
                       "Close the other program or choose another port.\n\n");
    }
    // A failed open replaces the stored name too, so the setting does not go on naming an earlier
    // port. On success the name is kept in the caller's spelling, "telnet" as "telnet".
    settings().write_string(comms_port_key, port_id >= 0 ? std::string_view(name) : no_port_name);
    return port_id;
}

void comms_close(int port_id)
{
    // Telnet must be tested first: its id is also >= 0 and would otherwise reach serial_close.
    if (port_id == telnet_port_id)
        telnet_close();
    else if (port_id >= 0)
        serial_close(port_id);
}

void comms_write(int port_id, const std::uint8_t* bytes, int count)
{
    if (port_id == telnet_port_id)
        telnet_write(bytes, count);
    else
        serial_write(port_id, bytes, count);
}

void comms_write(int port_id, std::string_view bytes)
{
    // The length is narrowed to int, so the text must be no longer than INT_MAX bytes.
    comms_write(port_id, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

int comms_read(int port_id, std::uint8_t* buffer, int max_count)
{
    return port_id == telnet_port_id ? telnet_read(buffer, max_count) : serial_read(port_id, buffer, max_count);
}

int comms_rx_available(int port_id)
{
    return port_id == telnet_port_id ? telnet_poll() : serial_rx_count(port_id);
}

int comms_tx_pending(int port_id)
{
    return port_id == telnet_port_id ? telnet_tx_pending() : serial_tx_pending(port_id);
}

void comms_set_xonxoff(int port_id, bool on)
{
    // On Telnet the request is dropped; on a serial port the result is discarded, so the caller
    // does not learn whether it took effect.
    if (port_id != telnet_port_id)
        (void)serial_set_xonxoff(port_id, on);
}

void comms_set_event_handler(comms_event_function handler)
{
    // The handler goes to the Telnet link alone, whichever port is open.
    telnet_set_event_handler(std::move(handler));
}

bool comms_is_open(int port_id)
{
    return port_id == telnet_port_id ? telnet_is_open() : serial_is_open(port_id);
}

std::string comms_status_text(int port_id)
{
    return port_id == telnet_port_id ? telnet_status_text() : serial_status_text(port_id);
}

}  // namespace zk46
