/*
 * Forwards the terminal's port calls to the port layer's comms_ functions, so that code holding a
 * Tterminal_ports reference needs none of them directly. The adapter keeps no state: the caller
 * passes the port id with each call that concerns one port.
 */
#include "comms/comms.h"
#include "comms/serial_port.h"
#include "comms/terminal_session.h"
#include "util/command_line.h"

namespace zk46 {
namespace {

// The terminal's ports through the port layer: serial ports with 8 data bits,
// 1 stop bit and no parity, or the Telnet connection.
class comms_ports final : public Tterminal_ports {
public:
    int open(const std::string& name, int baud) override { return comms_open(name, baud, 1, false, false, 8); }
    void close(int port_id) override { comms_close(port_id); }
    void write(int port_id, std::span<const std::uint8_t> bytes) override
    {
        // The count is passed as an int, so a span must not hold more bytes than an int can
        // express.
        comms_write(port_id, bytes.data(), static_cast<int>(bytes.size()));
    }
    int read(int port_id, std::uint8_t* buffer, int max_count) override
    {
        return comms_read(port_id, buffer, max_count);
    }
    int tx_pending(int port_id) override { return comms_tx_pending(port_id); }
    void set_xonxoff(int port_id, bool on) override { comms_set_xonxoff(port_id, on); }
    void set_event_handler(std::function<void(bool)> handler) override
    {
        comms_set_event_handler(std::move(handler));
    }
    std::string status_text(int port_id) override { return comms_status_text(port_id); }
    int telnet_id() const override { return telnet_port_id; }
    std::vector<std::string> list_ports() override
    {
        std::vector<std::string> names;
        // With this switch the list is COM1 to COM8, whether or not such ports exist, and the
        // system's list is not consulted.
        if (has_switch("/com1-8")) {
            for (int i = 1; i <= 8; ++i)
                names.push_back("COM" + std::to_string(i));
            return names;
        }
        list_com_ports(names);
        return names;
    }
    std::string find_panel_port() override { return find_panel_com_port(); }
};

}  // namespace

Tterminal_ports& program_ports()
{
    // Built on the first call and shared by all callers; the reference stays valid until static
    // objects are destroyed at exit.
    static comms_ports ports;
    return ports;
}

}  // namespace zk46
