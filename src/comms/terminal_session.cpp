/*
 * Runs the terminal between a port, the screen model, the files and a database. Each poll_port()
 * hands received bytes to the database, the capture file and the screen, in that order, then tops
 * up the port's queue from the file being sent. Commands change the port, the files or the
 * transfer flags and then call refresh(), after which the view can read the new state from
 * controls(). An open_id below zero means no port, and most methods test it first.
 */
#include "comms/terminal_session.h"

#include "comms/serial_port_list.h"

#include "platform/clipboard.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "table/db_types.h"
#include "table/gendb.h"
#include "util/accelerators.h"
#include "util/folders.h"
#include "util/program.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace zk46 {
namespace {

// The cast to unsigned char is needed because toupper() is undefined for negative values, which a
// plain char above 127 can be.
std::string upper_case(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string file_name_only(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void copy_to_clipboard(const std::string& text)
{
    clipboard().put({}, text);
}

// Picks background index 15 and foreground index 0, the two indexes that stand for the user's own
// option colours.
constexpr std::uint8_t background_15_foreground_0 = 0xF0;

}  // namespace

// Resetting or replacing a file pointer closes the file through this, so no other code here calls
// fclose().
void Tterminal_session::file_closer::operator()(std::FILE* file) const
{
    std::fclose(file);
}

// One buffer serves both reading from the port and reading the file to send, so it takes the
// larger of the two sizes. The port layer is held by reference and must outlive the session.
Tterminal_session::Tterminal_session(Tterminal_ports& port_layer)
    : ports(port_layer), screen_model(std::make_unique<Tterminal_screen>()),
      poll_buffer(static_cast<std::size_t>(std::max(max_received_per_poll, send_block_bytes)))
{
}

Tterminal_session::~Tterminal_session() = default;

// Losing the port also ends a database transfer. The argument must be false: with true,
// stop_database_transfer() would call refresh() again without end.
void Tterminal_session::refresh()
{
    if (open_id < 0) {
        stop_database_transfer(false);
        show_status("");
    }
    if (view)
        view->update_controls();
}

void Tterminal_session::set_polling(bool on)
{
    if (view)
        view->set_polling(on);
}

void Tterminal_session::write(std::string_view bytes)
{
    if (open_id < 0 || bytes.empty())
        return;
    ports.write(open_id, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A negative rate means search for the panel's port and use 115200; otherwise the port saved in
// the settings is used at the given rate. The database current at this moment is kept in
// terminal_db, and the hooks go to it from then on.
void Tterminal_session::open_terminal(int baud)
{
    terminal_db = current_db;
    std::string name = settings().read_string(comms_port_key, "");
    if (baud < 0) {
        name = ports.find_panel_port();
        baud = 115200;
    }
    label = name.empty() ? "No port" : name;
    baud_requested = baud;
    // No item means take label as it stands, so label and baud_requested have to be set before
    // this call.
    select_port(std::nullopt);
    if (view)
        view->show_window();
    screen_model->set_current_attr(background_15_foreground_0);
    screen_model->clear_buffer();
    show_status("");
    refresh();
}

// select_port() recognises the fixed entries by their text, so a change of wording here has to be
// matched there.
std::vector<std::string> Tterminal_session::port_menu_items()
{
    std::vector<std::string> items{"No Port"};
    for (std::string& name : ports.list_ports())
        items.push_back(std::move(name));
    items.emplace_back(other_port_item);
    items.emplace_back("Telnet");
    return items;
}

std::optional<std::string> Tterminal_session::ask_port_path()
{
    std::vector<std::string> texts{settings().read_string(other_port_key, "")};
    if (!ui().multi_input("Other Port", {"Device path of the serial port (/dev/ttyUSB0, /dev/pts/3, ...)"}, texts,
                          {""}) ||
        texts.empty() || texts.front().empty())
        return std::nullopt;
    const std::string& path = texts.front();
    // Saved before the check, so a path that turns out to be wrong is offered again for correction
    // next time.
    settings().write_string(other_port_key, path);
    if (const std::string problem = serial_device_problem(path); !problem.empty()) {
        show_error(problem);
        return std::nullopt;
    }
    return path;
}

void Tterminal_session::select_port(const std::optional<std::string>& item)
{
    // A port the list does not offer is named by its device path.
    if (item && strip_accelerator(*item) == other_port_item) {
        // The path comes back through select_port() as an ordinary port name. If the user cancels,
        // the present connection is left alone.
        if (const std::optional<std::string> path = ask_port_path())
            select_port(*path);
        return;
    }
    if (item)
        label = strip_accelerator(*item);
    // A copy, so the steps below keep to the name asked for even if label changes on the way.
    const std::string name = label;
    const std::string upper = upper_case(name);
    // Telnet is left out of this shortcut, so choosing it again closes and reopens the connection.
    if (upper != "TELNET" && upper != "NO PORT" && open_id >= 0 && ports.status_text(open_id) == name &&
        baud_requested == baud_now)
        return;  // the port is open at the rate asked for: the connection stays

    // Polling stops before the port is closed and starts again only after a successful open.
    set_polling(false);
    if (open_id >= 0)
        ports.close(open_id);
    open_id = -1;
    if (upper == "NO PORT") {
        // refresh() without a port resets the status to its default, so the "No port" text has to
        // be set after it.
        refresh();
        show_status("No port");
        return;
    }
    open_id = ports.open(name, baud_requested);
    if (open_id < 0) {
        label = "No port";
        refresh();
        show_status("No port");
        return;
    }
    // The handler captures this, so the port layer must not call it once the session is gone.
    ports.set_event_handler([this](bool connected) { on_connection_changed(connected); });
    baud_now = baud_requested;
    if (xoff_ticked && open_id != ports.telnet_id()) {
        // Flow control applies to serial ports, not Telnet. The XON byte that follows lets a
        // sender held by an earlier XOFF go on.
        ports.set_xonxoff(open_id, true);
        write(std::string_view(reinterpret_cast<const char*>(&xon_byte), 1));
    }
    refresh();
    set_polling(true);
    show_status("");
}

void Tterminal_session::change_baud(int baud)
{
    if (open_id >= 0)
        ports.close(open_id);
    baud_now = baud;
    // If this open fails, open_id is below zero and the refresh() below ends any database
    // transfer.
    open_id = ports.open(label, baud_now);
    // A fresh open starts without flow control; the ticked box still asks for it.
    if (open_id >= 0 && xoff_ticked && open_id != ports.telnet_id())
        ports.set_xonxoff(open_id, true);
    show_status("");
    refresh();
}

void Tterminal_session::set_xoff(bool ticked)
{
    // Remembered even without a port, so that the next open can apply it.
    xoff_ticked = ticked;
    if (open_id < 0 || open_id == ports.telnet_id())
        return;
    ports.set_xonxoff(open_id, ticked);
    if (ticked)
        write(std::string_view(reinterpret_cast<const char*>(&xon_byte), 1));
}

// Called by the port layer. On a loss only the id and label are reset; polling may still be on,
// and poll_port() then returns at once.
void Tterminal_session::on_connection_changed(bool connected)
{
    if (!connected) {
        open_id = -1;
        label = "No port";
    }
    refresh();
}

void Tterminal_session::close_removed_port()
{
    label = "No port";
    set_polling(false);
    if (open_id >= 0)
        ports.close(open_id);
    open_id = -1;
    refresh();
    show_status("No port");
}

std::string Tterminal_session::current_port_name() const
{
    return open_id >= 0 ? label : std::string();
}

// A nested call returns at once, because it would overwrite poll_buffer while the outer call is
// still using it.
void Tterminal_session::poll_port()
{
    if (open_id < 0 || poll_busy)
        return;
    poll_busy = true;
    // Clears the flag on every way out, exceptions included; a flag left set would stop polling
    // for good.
    struct busy_guard {
        bool& flag;
        ~busy_guard() { flag = false; }
    } guard{poll_busy};

    // While paused, bytes are left with the port. Sending goes on below all the same.
    if (!reading_paused) {
        const int count = ports.read(open_id, poll_buffer.data(), max_received_per_poll);
        if (count > 0)
            terminal_receive({poll_buffer.data(), static_cast<std::size_t>(count)});
    }
    // The first argument of both hooks tells the stage: 0 from the button that starts, 1 on each
    // poll while the flag is set, 2 after the user cancels.
    if (terminal_db) {
        if (sending_database)
            terminal_db->hook_26(1, 0);
        if (capturing_database)
            terminal_db->hook_25(1, 0);
    }
    feed_outgoing_file();
}

void Tterminal_session::terminal_receive(std::span<const std::uint8_t> bytes)
{
    if (terminal_db)
        terminal_db->hook_27(static_cast<int>(bytes.size()), reinterpret_cast<const char*>(bytes.data()));
    // Each block reaches the file as it comes: a crash, or another program
    // reading the file meanwhile, finds everything received so far.
    if (capture && (std::fwrite(bytes.data(), 1, bytes.size(), capture.get()) != bytes.size() ||
                    std::fflush(capture.get()) != 0)) {
        // Reported once: the capture ends rather than failing on every block.
        const std::string message = "Could not write the capture file " + capture_path + ": " + std::strerror(errno);
        // The message is built before this because end_capture() clears the path and closing the
        // file may change errno. The error is shown last, when the state is settled, and the bytes
        // still reach the screen afterwards.
        end_capture();
        refresh();
        show_status("");
        show_error(message);
    }
    screen_model->receive(bytes);
}

// Tops up the port until at least one block is waiting. A block is added only when less than one
// is pending, so the queue stays below two blocks however large the file is.
void Tterminal_session::feed_outgoing_file()
{
    while (outgoing && open_id >= 0 && ports.tx_pending(open_id) < send_block_bytes) {
        // The end mark appears only after a read has hit the end. If the file is an exact multiple
        // of the block size, a further read returns 0, the method leaves, and the next poll
        // arrives here.
        if (std::feof(outgoing.get())) {
            // The file is done only once the port has sent its last block.
            if (ports.tx_pending(open_id) == 0) {
                outgoing.reset();
                refresh();
                show_status("");
            }
            return;
        }
        // poll_buffer is free again by now, since poll_port() has finished with the received
        // bytes.
        const std::size_t count = std::fread(poll_buffer.data(), 1, send_block_bytes, outgoing.get());
        if (count == 0) {
            if (std::ferror(outgoing.get())) {
                outgoing.reset();
                refresh();
                show_status("");
                show_error("Could not read the file being sent; sending stopped");
            }
            return;
        }
        ports.write(open_id, {poll_buffer.data(), count});
    }
}

void Tterminal_session::end_capture()
{
    capture.reset();
    capture_path.clear();
}

// The same button starts and ends a capture. The members are set only once the file is open, so a
// cancelled dialog or a failed open leaves no half-started capture.
void Tterminal_session::capture_file_click()
{
    if (!capture) {
        file_dialog_request request;
        request.title = "Capture to file";
        request.path = "capture.txt";
        request.initial_folder = data_dir();
        request.save = true;
        const std::optional<file_dialog_answer> answer = ui().file_dialog(request);
        if (!answer)
            return;
        // Binary mode keeps the received bytes unchanged; an existing file is emptied.
        file_ptr file(std::fopen(answer->path.c_str(), "wb"));
        if (!file) {
            show_error("Could not open " + answer->path + " for writing: " + std::strerror(errno));
            return;
        }
        capture = std::move(file);
        capture_path = answer->path;
    } else {
        end_capture();
    }
    refresh();
    show_status("");
}

void Tterminal_session::send_file_click()
{
    if (!outgoing) {
        file_dialog_request request;
        request.title = "File to send";
        request.initial_folder = data_dir();
        const std::optional<file_dialog_answer> answer = ui().file_dialog(request);
        if (!answer)
            return;
        file_ptr file(std::fopen(answer->path.c_str(), "rb"));
        if (!file) {
            show_error("Could not open file " + answer->path);
            return;
        }
        // Nothing is sent here: the next poll_port() finds the open file and starts feeding it.
        outgoing = std::move(file);
    } else {
        outgoing.reset();  // the send is cancelled
    }
    refresh();
    show_status("");
}

void Tterminal_session::send_db_click()
{
    if (sending_database) {
        // The flags are cleared before the database is told of the cancel, so the hook finds the
        // transfer already stopped.
        stop_database_transfer(true);
        if (terminal_db)
            terminal_db->hook_26(2, 0);
    } else if (terminal_db) {
        terminal_db->hook_26(0, 0);
    }
    refresh();
}

void Tterminal_session::capture_db_click()
{
    // The counterpart of send_db_click(), with the same order of steps but hook_25.
    if (capturing_database) {
        stop_database_transfer(true);
        if (terminal_db)
            terminal_db->hook_25(2, 0);
    } else if (terminal_db) {
        terminal_db->hook_25(0, 0);
    }
    refresh();
}

void Tterminal_session::stop_database_transfer(bool refresh_controls)
{
    capturing_database = false;
    sending_database = false;
    set_current_db(current_db);
    // A transfer may end while reading is paused; without this, poll_port() would read nothing
    // more.
    reading_paused = false;
    show_status("");
    if (refresh_controls)
        refresh();
}

Tkey_result Tterminal_session::key_down(Tterminal_key key, bool shift, bool ctrl)
{
    Tterminal_screen& s = *screen_model;
    switch (key) {
    case Tterminal_key::f1:
        // F1 opens help unless the user has given it a string; Shift+F1 opens help in either case.
        if (term_options.key_strings[0].empty() || shift)
            return Tkey_result::help;
        break;
    case Tterminal_key::page_up:
        // Ctrl jumps to the oldest row, otherwise the view goes back 24 rows. The model clamps the
        // value: from top 10 the result -14 becomes 0.
        s.set_view_top(ctrl ? 0 : s.view_top() - term_screen_rows);
        // Marks the whole window as changed, which also makes the widget's show_changes() move the
        // scroll bar.
        s.request_repaint();
        return Tkey_result::consumed;
    case Tterminal_key::page_down:
        s.set_view_top(ctrl ? s.max_view_top() : s.view_top() + term_screen_rows);
        s.request_repaint();
        return Tkey_result::consumed;
    default:
        break;
    }
    const std::string bytes = key_string(key, term_options);
    // Without a port a key string is not sent and the key counts as ignored.
    if (open_id >= 0 && !bytes.empty()) {
        write(bytes);
        return Tkey_result::consumed;
    }
    // F10 would otherwise move to the menu bar.
    return key == Tterminal_key::f10 ? Tkey_result::consumed : Tkey_result::ignored;
}

void Tterminal_session::key_press(char32_t character)
{
    if (open_id < 0)
        return;
    // With a selection, Ctrl+C copies it and sends nothing, and the selection stays. Without one,
    // byte 3 goes to the port like any other character.
    if (character == 3 && screen_model->selection().selecting) {  // Ctrl+C
        copy_to_clipboard(screen_model->copy_selection());
        return;
    }
    // One byte per character: U+00E9 is sent as E9.
    const char byte = static_cast<char>(character & 0xFF);
    write(std::string_view(&byte, 1));
    screen_model->end_selection();
}

void Tterminal_session::tab_key()
{
    write("\t");
}

void Tterminal_session::paste()
{
    if (open_id < 0)
        return;
    // The text goes out as it is, with no change of line ends. A clipboard without text sends
    // nothing.
    if (const std::optional<std::string> text = clipboard().text())
        write(*text);
}

// Takes the answer from controls(), so closing follows the same rule as the button. Without a port
// that is the default of Tterminal_controls.
bool Tterminal_session::can_close() const
{
    return controls().close_enabled;
}

void Tterminal_session::close()
{
    set_polling(false);
    if (open_id >= 0)
        ports.close(open_id);
    open_id = -1;
    end_capture();
    outgoing.reset();
}

// The port stays open and polling goes on, so the screen keeps receiving. Files and transfers end,
// and dropping terminal_db stops further hook calls to that database.
void Tterminal_session::hidden()
{
    end_capture();
    stop_database_transfer(false);
    outgoing.reset();
    terminal_db = nullptr;
}

// The order is the priority: a file being sent hides a capture, and both hide the connection. The
// last rate is given even when no port is open, which is why callers set "No port" themselves.
std::string Tterminal_session::default_status() const
{
    if (outgoing)
        return "Sending File";
    if (capture)
        return "Capturing File";
    if (open_id >= 0 && open_id == ports.telnet_id())
        return ports.status_text(open_id);
    if (baud_now != 0)
        return std::to_string(baud_now) + " baud";
    return {};
}

// An empty text asks for the default, worked out now and stored; it does not follow later changes
// until the next call.
void Tterminal_session::show_status(const std::string& text)
{
    status = text.empty() ? default_status() : text;
}

Tterminal_controls Tterminal_session::controls() const
{
    Tterminal_controls c;
    Tgendb* db = terminal_db;
    c.caption = std::string(program_name) + " Terminal";
    if (db)
        c.caption += " (" + db->type_name + ")";
    c.send_db_hint = "Send a DB file to Panel";
    // Without a port only the caption and hint are filled in; everything else keeps its default.
    if (open_id < 0)
        return c;

    const bool file_sending = outgoing != nullptr;
    const bool db_busy = sending_database || capturing_database;
    c.auto_send_enabled = db && db->hook_23();
    // A running transfer keeps its own button enabled, since that button now cancels it. The other
    // transfers are locked out, as they would share the same port.
    c.send_db_enabled = sending_database || (db && db->hook_22() && !capturing_database && !file_sending);
    if (sending_database)
        c.send_db_hint = "Cancel Sending Database";
    else if (db && db->window)
        c.send_db_hint = "Send " + file_name_only(db->file_name) + " or a DB file to Panel";
    // A file capture does not hold up closing: close() simply ends it.
    c.close_enabled = !db_busy && !file_sending;
    c.return_enabled = c.close_enabled;
    c.send_file_enabled = file_sending || !db_busy;
    c.send_file_caption = file_sending ? "Cancel Sending File" : "Send File";
    c.capture_db_enabled = capturing_database || (!sending_database && db && db->hook_24() && !file_sending);
    c.capture_file_enabled = true;
    c.capture_file_caption = capture ? "End File Capture" : "Capture to File";
    c.baud_enabled = open_id != ports.telnet_id();
    // A rate that is not in the menu leaves checked_baud at its default, so no wrong entry is
    // ticked.
    if (std::find(terminal_baud_rates.begin(), terminal_baud_rates.end(), baud_now) != terminal_baud_rates.end())
        c.checked_baud = baud_now;
    return c;
}

// Created on the first call and shared by all callers from then on.
Tterminal_session& terminal_session()
{
    static Tterminal_session session(program_ports());
    return session;
}

// Counts database transfers only; a plain file being sent is not busy here, although controls()
// does disable closing for it.
bool terminal_is_busy(const Tterminal_session& terminal)
{
    return terminal.sending_database || terminal.capturing_database;
}

}  // namespace zk46
