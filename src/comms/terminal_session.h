#pragma once

#include "comms/terminal_keys.h"
#include "comms/terminal_options.h"
#include "comms/terminal_screen.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The setting that names the terminal's serial port ("/dev/ttyUSB0", or "COMn" from older versions).
inline constexpr std::string_view comms_port_key = "CommsPortStr";

inline constexpr int poll_interval_ms = 30;
// Received bytes handled per poll, and the file-send block: a slow port never
// has more than one block queued.
inline constexpr int max_received_per_poll = 1000;
inline constexpr int send_block_bytes = 500;

inline constexpr std::array<int, 8> terminal_baud_rates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

inline constexpr std::uint8_t xon_byte = 17;

// What the terminal uses of the port layer; the program's one goes to the
// serial driver and Telnet, tests give their own.
class Tterminal_ports {
public:
    virtual ~Tterminal_ports() = default;

    // 8 data bits, 1 stop bit, no parity. The port id, or -1 after the reason was shown.
    [[nodiscard]] virtual int open(const std::string& name, int baud) = 0;
    virtual void close(int port_id) = 0;
    virtual void write(int port_id, std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual int read(int port_id, std::uint8_t* buffer, int max_count) = 0;
    [[nodiscard]] virtual int tx_pending(int port_id) = 0;
    virtual void set_xonxoff(int port_id, bool on) = 0;
    virtual void set_event_handler(std::function<void(bool connected)> handler) = 0;
    [[nodiscard]] virtual std::string status_text(int port_id) = 0;
    [[nodiscard]] virtual int telnet_id() const = 0;
    // The names the port menu offers between "No Port" and "Telnet".
    [[nodiscard]] virtual std::vector<std::string> list_ports() = 0;
    // The panel's own USB serial port; "" when none is connected.
    [[nodiscard]] virtual std::string find_panel_port() = 0;
};

// The port layer of the program (serial driver and Telnet).
Tterminal_ports& program_ports();

// What the terminal window is told by its session.
class Tterminal_view {
public:
    virtual ~Tterminal_view() = default;
    // The session's state changed: captions, enabled items and status line.
    virtual void update_controls() = 0;
    // Whether the 30 ms poll timer runs.
    virtual void set_polling(bool on) = 0;
    // open_terminal shows the window; the main window enables its Terminal item.
    virtual void show_window() = 0;
};

// The enabled states, captions and texts of the window's controls.
struct Tterminal_controls {
    std::string caption;
    bool auto_send_enabled = false;
    bool send_db_enabled = false;
    std::string send_db_hint;
    bool capture_db_enabled = false;
    bool close_enabled = true;
    bool return_enabled = true;
    bool send_file_enabled = false;
    std::string send_file_caption = "Send File";
    bool capture_file_enabled = false;
    std::string capture_file_caption = "Capture to File";
    // Baud rates apply to an open serial port only.
    bool baud_enabled = false;
    // The rate ticked in the baud menu; 0 when none is.
    int checked_baud = 0;
};

// What a key press asks of the window.
enum class Tkey_result {
    ignored,   // left to the platform
    consumed,  // handled here
    help,      // open the window's help
};

// The terminal: its screen, options, port, the status line and controls, the
// poll step with capture and file send, and the document's database send and
// capture. Runs on the UI thread.
// The port menu's item for a port the list does not offer, and the setting
// that remembers the path typed for it.
inline constexpr std::string_view other_port_item = "Other Port...";
inline constexpr std::string_view other_port_key = "terminal_other_port";

class Tterminal_session {
public:
    explicit Tterminal_session(Tterminal_ports& ports);
    ~Tterminal_session();
    Tterminal_session(const Tterminal_session&) = delete;
    Tterminal_session& operator=(const Tterminal_session&) = delete;

    void set_view(Tterminal_view* new_view) { view = new_view; }

    Tterminal_screen& screen() { return *screen_model; }
    [[nodiscard]] const Tterminal_screen& screen() const { return *screen_model; }
    Tterminal_options& options() { return term_options; }
    [[nodiscard]] const Tterminal_options& options() const { return term_options; }

    // Shows the terminal on the remembered port; a negative rate means the
    // panel's USB serial port at 115200.
    void open_terminal(int baud);
    // The port menu's item (with its accelerator), or the labelled port when none.
    void select_port(const std::optional<std::string>& item);
    // The names the port menu offers, in order; other_port_item asks for a
    // device path.
    [[nodiscard]] std::vector<std::string> port_menu_items();
    void change_baud(int baud);
    void set_xoff(bool ticked);
    // The Telnet link broke (connected false).
    void on_connection_changed(bool connected);
    // The port's device went away.
    void close_removed_port();

    // The timer's step: received bytes, document steps, file send.
    void poll_port();
    // Received bytes: the document, the capture file, the screen.
    void terminal_receive(std::span<const std::uint8_t> bytes);

    // "C&apture to File" / "End File Capture".
    void capture_file_click();
    // "Send File" / "Cancel Sending File".
    void send_file_click();
    void send_db_click();
    void capture_db_click();
    void stop_database_transfer(bool refresh);

    // Key handling; the key strings come from the options.
    Tkey_result key_down(Tterminal_key key, bool shift, bool ctrl);
    // A typed character (its low 8 bits are sent).
    void key_press(char32_t character);
    void tab_key();
    void paste();

    // Whether the window may close now; close() then releases port and files.
    [[nodiscard]] bool can_close() const;
    void close();
    // The window hid: files closed, transfers stopped, no document.
    void hidden();

    [[nodiscard]] Tterminal_controls controls() const;
    // Sets the status line: a text, or the default text when empty.
    void show_status(const std::string& text);
    [[nodiscard]] const std::string& status_text() const { return status; }
    [[nodiscard]] std::string default_status() const;

    // The port control's text, and the name of the open port ("" when none).
    [[nodiscard]] const std::string& port_label() const { return label; }
    [[nodiscard]] std::string current_port_name() const;
    [[nodiscard]] int port_id() const { return open_id; }
    // A serial port is open (not the Telnet connection).
    [[nodiscard]] bool serial_port_open() const { return open_id >= 0 && open_id != ports.telnet_id(); }
    [[nodiscard]] int current_baud() const { return baud_now; }
    [[nodiscard]] int requested_baud() const { return baud_requested; }
    [[nodiscard]] bool xoff() const { return xoff_ticked; }
    [[nodiscard]] bool capturing_file() const { return capture != nullptr; }
    [[nodiscard]] bool sending_file() const { return outgoing != nullptr; }

    // A document's database send or capture; set by the document's steps.
    bool capturing_database = false;
    bool sending_database = false;
    // While set, poll_port does not read the port.
    bool reading_paused = false;

private:
    struct file_closer {
        void operator()(std::FILE* file) const;
    };
    using file_ptr = std::unique_ptr<std::FILE, file_closer>;

    void refresh();
    void set_polling(bool on);
    void feed_outgoing_file();
    void end_capture();
    // The device path the user types for other_port_item, checked; none
    // when cancelled or refused (the reason shown).
    std::optional<std::string> ask_port_path();
    void write(std::string_view bytes);

    Tterminal_ports& ports;
    Tterminal_view* view = nullptr;
    std::unique_ptr<Tterminal_screen> screen_model;
    Tterminal_options term_options;
    std::string label = "No port";
    std::string status;
    int open_id = -1;
    int baud_now = 0;
    int baud_requested = 0;
    bool xoff_ticked = true;
    bool poll_busy = false;
    file_ptr capture;
    std::string capture_path;
    file_ptr outgoing;
    std::vector<std::uint8_t> poll_buffer;
};

// The program's one terminal.
Tterminal_session& terminal_session();

// True while the terminal sends or captures a document.
bool terminal_is_busy(const Tterminal_session& terminal);

}  // namespace zk46
