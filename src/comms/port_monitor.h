#pragma once

#include <memory>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace zk46 {

// Tells when a serial port disappears (a USB serial adapter unplugged).
// Its descriptor is watched by the main window's event loop.
class Tport_removal_monitor {
public:
    // Without udev (a container, a test) the monitor stays silent: fd() is -1.
    Tport_removal_monitor();
    ~Tport_removal_monitor();
    Tport_removal_monitor(const Tport_removal_monitor&) = delete;
    Tport_removal_monitor& operator=(const Tport_removal_monitor&) = delete;

    [[nodiscard]] int fd() const;
    // Device nodes of the tty ports removed since the last call ("/dev/ttyUSB0").
    [[nodiscard]] std::vector<std::string> removed_ports();

private:
    struct udev_deleter {
        void operator()(udev* u) const;
    };
    struct monitor_deleter {
        void operator()(udev_monitor* m) const;
    };
    std::unique_ptr<udev, udev_deleter> context;
    std::unique_ptr<udev_monitor, monitor_deleter> monitor;
};

class Tterminal_session;

// A port went away: when it is the terminal's, the terminal closes it.
void port_removed(const std::string& port_name);
void port_removed(const std::string& port_name, Tterminal_session& terminal);

}  // namespace zk46
