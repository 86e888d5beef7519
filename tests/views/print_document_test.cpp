// The document window's print commands on a job: into a PDF named by the
// switch, and on a printer chosen in the dialog.
#include "views/print_document.h"

#include "support/print_fixture.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zk46::test {
namespace {

// The switch supplies the path, so neither a file dialog nor a message may appear, and the output
// goes to out.pdf, not to a name taken from the document.
TEST_F(pdf_choice_test, SwitchNamesTheFileWithoutAnyQuestion)
{
    const std::string file = folder.path() + "/out.pdf";
    set_program_arguments({"zk46config", "/pdf:" + file});
    test_document document;
    document.file_name = folder.path() + "/site.zk46";
    test_table& notes = document.add_text_table("Notes");
    notes.text_control->set_text("first line\nsecond line");
    ASSERT_TRUE(print_tables(job, document, print_pdf, 0));

    EXPECT_TRUE(ui.file_dialogs.empty());
    EXPECT_TRUE(ui.messages.empty());
    // file_size throws for a missing file, so this also fails if nothing was written.
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

// Prints twice on the same job to show what carries over: the chosen printer stays, while copies
// and page range return to their defaults. The title is the file name without its folder. Page
// numbers are offered for the current table but not for all tables.
TEST_F(printer_path_test, SubmitsTheCompletedJobWithTheDialogsChoice)
{
    test_document document;
    document.file_name = "/data/site.zk46";
    test_table& notes = document.add_text_table("Notes");
    notes.text_control->set_text("a line");
    Tprint_settings chosen;
    chosen.printer = "Lab";
    chosen.copies = 2;
    chosen.from_page = 1;
    chosen.to_page = 3;
    // Queued first, because print_tables opens the dialog before it returns.
    dialog.answer(chosen);
    ASSERT_TRUE(print_tables(job, document, print_all_tables, 0));

    ASSERT_EQ(dialog.offered.size(), 1u);
    EXPECT_EQ(dialog.offered[0].printer, "Office");
    EXPECT_FALSE(dialog.page_numbers_offered[0]);
    ASSERT_EQ(printers.submitted.size(), 1u);
    EXPECT_EQ(printers.submitted[0].title, "site.zk46");
    EXPECT_EQ(printers.submitted[0].settings, chosen);
    EXPECT_GT(printers.submitted[0].pdf_bytes, 0u);

    // The next dialog opens on the last printer, with the whole range again.
    dialog.answer(std::nullopt);
    // An empty answer cancels the dialog: the call reports failure and the list of submitted jobs
    // stays at one.
    EXPECT_FALSE(print_tables(job, document, print_current_table, 0));
    ASSERT_EQ(dialog.offered.size(), 2u);
    EXPECT_EQ(dialog.offered[1].printer, "Lab");
    EXPECT_EQ(dialog.offered[1].copies, 1);
    EXPECT_EQ(dialog.offered[1].to_page, last_print_page);
    EXPECT_TRUE(dialog.page_numbers_offered[1]);
    EXPECT_EQ(printers.submitted.size(), 1u);
}

}  // namespace
}  // namespace zk46::test
