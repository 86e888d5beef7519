/*
 * Listens to udev for tty devices that disappear and closes the terminal's port when it is the one
 * removed. The event loop watches fd(), removed_ports() drains the waiting events into device
 * nodes, and port_removed compares such a node with the terminal's port. A null monitor is the one
 * sign that set-up failed.
 */
#include "comms/port_monitor.h"

#include "comms/serial_port.h"
#include "comms/terminal_session.h"

#include <libudev.h>

#include <cstring>

namespace zk46 {

void Tport_removal_monitor::udev_deleter::operator()(udev* u) const
{
    udev_unref(u);
}

void Tport_removal_monitor::monitor_deleter::operator()(udev_monitor* m) const
{
    udev_monitor_unref(m);
}

Tport_removal_monitor::Tport_removal_monitor() : context(udev_new())
{
    if (!context)
        return;
    monitor.reset(udev_monitor_new_from_netlink(context.get(), "udev"));
    if (!monitor)
        return;
    // The filter goes in before receiving starts, so events of other subsystems do not queue up. A
    // failure of either call drops the monitor, which makes fd() return -1.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0)
        monitor.reset();
}

Tport_removal_monitor::~Tport_removal_monitor() = default;

int Tport_removal_monitor::fd() const
{
    return monitor ? udev_monitor_get_fd(monitor.get()) : -1;
}

std::vector<std::string> Tport_removal_monitor::removed_ports()
{
    std::vector<std::string> removed;
    if (!monitor)
        return removed;
    // The socket is non-blocking: read until it is empty.
    while (udev_device* device = udev_monitor_receive_device(monitor.get())) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        // Other events, such as "add", are read and dropped. The node text belongs to the device,
        // so it is copied before the unref below can free it.
        if (action && node && std::strcmp(action, "remove") == 0)
            removed.emplace_back(node);
        udev_device_unref(device);
    }
    return removed;
}

void port_removed(const std::string& port_name)
{
    port_removed(port_name, terminal_session());
}

void port_removed(const std::string& port_name, Tterminal_session& terminal)
{
    // Tested first, so an open port's name is compared only when there is one.
    if (port_name.empty() || !terminal.serial_port_open())
        return;
    // The terminal may hold the port as "COM2" or "ttyUSB0"; the monitor
    // reports device nodes.
    if (serial_device_path(port_name) == serial_device_path(terminal.current_port_name()))
        terminal.close_removed_port();
}

}  // namespace zk46
