/*
 * Gives a terminal session ports and a window that live in plain members, so a test can feed input
 * and look at the output. A test fills openable before open is called, queues bytes with receive
 * for read to take, and finds in written what the session sent. The queue, the written text and
 * the pending count are shared by all port ids. No event is raised by itself: a test calls handler
 * when it wants the session told.
 */
#pragma once

#include "comms/terminal_session.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace zk46::test {

// The terminal's ports in memory: names that open (with their ids), bytes
// waiting to be read, what was written, and how much the port still holds.
class fake_terminal_ports final : public Tterminal_ports {
public:
    static constexpr int telnet = 12345;

    int open(const std::string& name, int baud) override
    {
        // Recorded before the lookup, so refused names show up too: COM1 at 9600 gives COM1@9600.
        opens.push_back(name + "@" + std::to_string(baud));
        const auto found = openable.find(name);
        if (found == openable.end())
            return -1;
        status[found->second] = found->second == telnet ? "host Connected" : name;
        return found->second;
    }
    void close(int port_id) override
    {
        closes.push_back(port_id);
        status.erase(port_id);
    }
    void write(int port_id, std::span<const std::uint8_t> bytes) override
    {
        written.append(bytes.begin(), bytes.end());
        // Nothing here counts this down; a test lowers pending to act as if the bytes had gone
        // out.
        pending += static_cast<int>(bytes.size());
    }
    int read(int port_id, std::uint8_t* buffer, int max_count) override
    {
        reads.push_back(max_count);
        // Does not wait for more: with 5 bytes queued and max_count 3, successive calls return 3,
        // then 2, then 0.
        int count = 0;
        while (count < max_count && !incoming.empty()) {
            buffer[count++] = static_cast<std::uint8_t>(incoming.front());
            incoming.pop_front();
        }
        return count;
    }
    int tx_pending(int port_id) override { return pending; }
    void set_xonxoff(int port_id, bool on) override { xonxoff.push_back(on); }
    void set_event_handler(std::function<void(bool)> new_handler) override { handler = std::move(new_handler); }
    std::string status_text(int port_id) override
    {
        const auto found = status.find(port_id);
        // A port has an entry from a successful open until its close, so the fallback texts cover
        // ids not yet opened as well as closed ones.
        return found != status.end() ? found->second : port_id == telnet ? "host NOT Connected" : "Port Closed";
    }
    int telnet_id() const override { return telnet; }
    std::vector<std::string> list_ports() override { return port_list; }
    std::string find_panel_port() override { return panel_port; }

    void receive(std::string_view bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }

    std::map<std::string, int> openable;
    std::vector<std::string> port_list;
    std::string panel_port;
    std::deque<char> incoming;
    // Bytes written and not yet sent, as the port layer counts them.
    int pending = 0;

    std::vector<std::string> opens;  // "name@baud"
    std::vector<int> closes;
    std::string written;
    std::vector<int> reads;
    std::vector<bool> xonxoff;
    std::function<void(bool)> handler;

private:
    std::map<int, std::string> status;
};

// Records what the session asks of its window.
class recording_terminal_view final : public Tterminal_view {
public:
    void update_controls() override { ++updates; }
    void set_polling(bool on) override { polling = on; }
    void show_window() override { shown = true; }

    int updates = 0;
    bool polling = false;
    bool shown = false;
};

}  // namespace zk46::test
