#pragma once

#include "print/print_job.h"
#include "support/fixed_clock.h"
#include "support/print_fakes.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "util/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zk46::test {

// A PDF-shaped job on a recording sink, with the recording canvas's fixed
// advance of 50 per character, a fixed clock and a scripted user interface.
class print_fixture : public ::testing::Test {
protected:
    print_fixture()
    {
        job.document_path = "/data/site.zk46";
        open_print_job(job, make_recording_sink(record), true, Tpaper_area{});
    }
    ~print_fixture() override { abort_print_job(job); }

    // Ends the job, declining to view the PDF.
    void finish()
    {
        ui.answer(1);
        ASSERT_TRUE(end_print_job(job));
    }

    [[nodiscard]] bool page_has(int page, const std::string& text) const
    {
        const std::vector<std::string> texts = record.texts(page);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    scripted_ui ui;
    fixed_clock clock;
    print_record record;
    Tprint_job job;
};

// A job that has not begun, with the program's arguments put back afterwards
// and a private folder for the PDF files it may write.
class pdf_choice_test : public ::testing::Test {
protected:
    void SetUp() override { saved = program_arguments(); }
    void TearDown() override
    {
        abort_print_job(job);
        set_program_arguments(saved);
    }

    scripted_ui ui;
    temp_folder folder;
    Tprint_job job;
    std::vector<std::string> saved;
};

// The same with printers and a print dialog that answers from a queue.
class printer_path_test : public pdf_choice_test {
protected:
    fake_printers printers;
    scripted_print_dialog dialog;
};

}  // namespace zk46::test
