#pragma once

#include <string>
#include <string_view>

namespace zk46 {

// The setting that names the terminal's serial port ("/dev/ttyUSB0", or "COMn" from older versions).
inline constexpr std::string_view comms_port_key = "CommsPortStr";

// The terminal's state that the rest of the program reads: whether it is busy
// moving a document, and which port it has open.
class Tterminal_session {
public:
    bool sending_document = false;
    bool capturing_document = false;

    // The open port's name as shown to the user; "" when no port is open.
    [[nodiscard]] const std::string& port_name() const { return open_port_name; }
    [[nodiscard]] int port_id() const { return open_port_id; }
    void port_opened(std::string name, int id);
    void close_port();

private:
    std::string open_port_name;
    int open_port_id = -1;
};

// The program's one terminal.
Tterminal_session& terminal_session();

// True while the terminal sends or captures a document.
bool terminal_is_busy(const Tterminal_session& terminal);

}  // namespace zk46
