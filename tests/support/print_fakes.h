#pragma once

#include "platform/print_sink.h"
#include "support/recording_canvas.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk46::test {

// What a recording print sink saw; owned by the test, so that it outlives
// the job that owns the sink.
struct print_record {
    struct page {
        int width = 0;
        int height = 0;
        Tpoint origin;
        std::unique_ptr<recording_canvas> canvas;
    };
    struct outline_entry {
        std::string caption;
        int page = 0;  // from 1
        int y = 0;
        bool operator==(const outline_entry&) const = default;
    };
    std::vector<page> pages;
    std::vector<outline_entry> outline;
    bool ended = false;
    bool aborted = false;
    // The page (from 1) whose end fails, as a full disk would; 0 for none.
    int fail_ending_page = 0;

    // The texts drawn on a page (from 1), in order.
    [[nodiscard]] std::vector<std::string> texts(int page) const;
    // Every call on a page (from 1) that starts with the prefix.
    [[nodiscard]] std::vector<std::string> calls(int page, std::string_view prefix) const;
};

// Text is measured with a fixed advance per character, so layouts can be
// worked out by hand: 50 thousandths of an inch.
inline constexpr int print_test_advance = 50;

std::unique_ptr<Tprint_sink> make_recording_sink(print_record& record);

// Printers for the printer path: a fixed list and paper, and the jobs sent.
class fake_printers final : public printer_services {
public:
    fake_printers() = default;
    fake_printers(const fake_printers&) = delete;
    fake_printers& operator=(const fake_printers&) = delete;

    std::vector<std::string> printers() override { return names; }
    Tpaper_area paper_area(const std::string& printer) override { return paper; }
    int submit(const std::string& pdf_path, const std::string& title, const Tprint_settings& settings) override;

    std::vector<std::string> names{"Office", "Lab"};
    Tpaper_area paper;
    struct submitted_job {
        std::string title;
        Tprint_settings settings;
        std::uintmax_t pdf_bytes = 0;
    };
    std::vector<submitted_job> submitted;

private:
    decltype(zk46::printers)::scope installation{zk46::printers, *this};
};

// A print dialog that answers from a queue (Cancel when it is empty) and
// records what it was offered.
class scripted_print_dialog final : public print_dialog_services {
public:
    scripted_print_dialog() = default;
    scripted_print_dialog(const scripted_print_dialog&) = delete;
    scripted_print_dialog& operator=(const scripted_print_dialog&) = delete;

    bool choose(const std::vector<std::string>& printer_names, bool page_numbers, Tprint_settings& settings) override;

    // Print with these settings; nothing: Cancel.
    void answer(std::optional<Tprint_settings> settings) { answers.push_back(std::move(settings)); }
    std::vector<Tprint_settings> offered;
    std::vector<bool> page_numbers_offered;

private:
    std::deque<std::optional<Tprint_settings>> answers;
    decltype(zk46::print_dialog)::scope installation{zk46::print_dialog, *this};
};

}  // namespace zk46::test
