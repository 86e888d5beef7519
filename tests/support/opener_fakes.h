#pragma once

#include "app/document_opener.h"
#include "platform/window_view.h"
#include "support/test_document.h"

#include <memory>
#include <string>
#include <vector>

namespace zk46::test {

// A generic document read from its XML-style text form: one table of sites
// (number, name). Counts what the main window's commands ask of it.
class xml_document : public test_document {
public:
    xml_document();

    bool load_from_file(const std::string& path, bool import) override;
    bool check_database() override;
    bool export_json(int unused) override;
    void transfer_to_from_panel() override { ++transfers; }
    int hook_31() override { return transfer_at_start ? 1 : 0; }

    test_table& sites;
    std::vector<std::string> loaded_from;
    std::vector<bool> import_flags;
    int exports = 0;
    int transfers = 0;

    // What the next documents answer, set before they are made.
    static inline bool load_result = true;
    static inline bool load_throws = false;
    static inline bool check_result = true;
    static inline bool transfer_at_start = false;
};

// Another kind of document, for commands that tell kinds apart.
class other_document : public xml_document {};

// A document window that does nothing when told; fakes override what they watch.
class quiet_window_view : public Twindow_view {
public:
    bool is_visible() const override { return true; }
    void update_caption() override {}
    void update_table_selector() override {}
    void select_table_row(Tbase_table&, int) override {}
    void show_table_position(Tbase_table&, int, int, int, int) override {}
    bool tabs_shown() const override { return false; }
    void hide_tabs() override {}
    std::vector<std::string> tab_captions() const override { return {}; }
    void set_tabs(const std::vector<std::string>&) override {}
    void select_tab(int) override {}
    void set_tab_width(int) override {}
    void enable_command(Twindow_command, bool) override {}
    bool is_form_view_shown() const override { return false; }
    void refresh_form_view() override {}
    void focus_form_field(int) override {}
    void open_find_dialog() override {}
};

// The document window as a test sees it: owns its document; counts the live
// windows and every window ever made.
class fake_document_window final : public quiet_window_view {
public:
    explicit fake_document_window(std::unique_ptr<Tgendb> document);
    ~fake_document_window() override;

    void update_caption() override { ++caption_updates; }
    void clear_back_history() override { ++back_history_clears; }

    std::unique_ptr<Tgendb> document;
    int caption_updates = 0;
    int back_history_clears = 0;
    static inline int live = 0;
    static inline int made = 0;
};

Twindow_view* make_fake_document_window(std::unique_ptr<Tgendb> document);

// Registers two kinds of documents: "ZK46" (zip-tagged, marker "ZK46",
// header ";Created by ZkCfg", template normal.zk46t) and "GEN" (marker
// "GENDOC", header lines "#generic" and "#second generic", template
// blank.gent, no import form), each with the fake window; clears them and
// the open documents at the end.
class registered_test_types {
public:
    explicit registered_test_types(bool both = true);
    ~registered_test_types();
    registered_test_types(const registered_test_types&) = delete;
    registered_test_types& operator=(const registered_test_types&) = delete;
};

// Records what the opener asks of the main window; the windows shown are
// kept until the host goes.
class recording_open_host final : public Topen_host {
public:
    ~recording_open_host() override;
    void window_opened(Twindow_view& window, Tgendb& document) override;
    void add_recent_file(const std::string& path) override { recent.push_back(path); }

    std::vector<Twindow_view*> shown;
    std::vector<std::string> recent;
};

// The text form of a document of the given marker holding sites.
std::string sites_text(std::string_view marker, std::string_view first_site_name);

}  // namespace zk46::test
