#include "zk46db/labels.h"

#include "support/print_fixture.h"
#include "support/program_output.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

using zone_buttons = Tzk46zone_button_mapping_table;

// Buttons 1 to count show zones 1 to count, named "Zone n".
void name_zone_buttons(Tzk46db& doc, int count)
{
    for (int b = 1; b <= count; ++b) {
        doc.zones.set_cell_text("Zone " + std::to_string(b), Tzk46zone_table::zone_name, b - 1);
        doc.zone_button_mapping.set_cell_value(b, zone_buttons::evac_zone, b - 1);
    }
}

// The texts drawn in boxes on a page, with each box's top left corner: "x,y [text]".
std::vector<std::string> placed_texts(const test::print_record& record, int page)
{
    std::vector<std::string> placed;
    for (const std::string& call : record.calls(page, "text ")) {
        const std::size_t corner_end = call.find('-');
        const std::size_t text_end = call.rfind(']');
        placed.push_back(call.substr(5, corner_end - 5) + " " + call.substr(call.find('['), text_end - call.find('[') + 1));
    }
    return placed;
}

// Just the texts of placed_texts.
std::vector<std::string> label_texts(const test::print_record& record, int page)
{
    std::vector<std::string> texts;
    for (const std::string& placed : placed_texts(record, page))
        texts.push_back(placed.substr(placed.find('[')));
    return texts;
}

class Labels : public test::print_fixture {
protected:
    Labels() { doc.sys.set_cell_text("North Quay", Tzk46sys_table::system_name, 0); }
    Tzk46db doc;
};

TEST_F(Labels, CountsTheLastButtonWithALabel)
{
    EXPECT_EQ(user_labels(doc).count, 8);
    EXPECT_EQ(wip_labels(doc).count, 0);
    EXPECT_EQ(zone_labels(doc).count, 0);
    doc.wip_button_mapping.set_cell_text("Level 3", Tzk46wip_button_mapping_table::label_column(3), 11);
    doc.wip_button_mapping.set_cell_text("Level 1", Tzk46wip_button_mapping_table::label_column(1), 4);
    EXPECT_EQ(wip_labels(doc).count, 12);
    name_zone_buttons(doc, 3);
    // A button naming a zone without a name shows nothing.
    doc.zone_button_mapping.set_cell_value(40, zone_buttons::evac_zone, 6);
    EXPECT_EQ(zone_labels(doc).count, 3);
}

// Nine zone buttons: two strips, the higher-numbered module first, its
// labels from 16 at the top down to 9.
TEST_F(Labels, ZoneLabelsRunInReverseOverTwoCaptionedStrips)
{
    name_zone_buttons(doc, 9);
    print_label_pages(job, "North Quay", zone_labels(doc));
    ASSERT_EQ(record.pages.size(), 1u);
    const std::vector<std::string> texts = record.texts(1);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "North Quay /data/site.zk46");
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()),
              (std::vector<std::string>{"Zone Labels", "Module 2", "Module 1"}));
    // Header 250, title line 300, a gap of 500: the strips start at 1050,
    // drawn with the pen of boxed cells.
    EXPECT_EQ(record.calls(1, "pen"), std::vector<std::string>{"pen #00000000 w6"});
    EXPECT_EQ(record.calls(1, "poly"),
              (std::vector<std::string>{"poly 500,1550 500,6353 2547,6353 2547,1550 500,1550",
                                        "poly 2747,1550 2747,6353 4794,6353 4794,1550 2747,1550"}));
    // Captions are centred on the strips, just above their tops.
    const std::vector<std::string> captions = record.calls(1, "textout");
    ASSERT_EQ(captions.size(), 6u);
    EXPECT_TRUE(captions[4].starts_with("textout 1323,1405 [Module 2]")) << captions[4];
    EXPECT_TRUE(captions[5].starts_with("textout 3570,1405 [Module 1]")) << captions[5];

    std::vector<std::string> expected;
    // Buttons 10 to 16 name zones 10 to 16 (their defaults), which have no names.
    for (int label = 16; label >= 10; --label) {
        expected.push_back("[" + std::to_string(label) + ".  ]");
        expected.push_back("[]");
    }
    for (int label = 9; label >= 1; --label) {
        expected.push_back("[" + std::to_string(label) + ".  ]");
        expected.push_back("[Zone " + std::to_string(label) + "]");
    }
    EXPECT_EQ(label_texts(record, 1), expected);
    // Labels start 118 in and 5.5 mm (216) down and follow every 590; each
    // text is centred in the label's 492 (a recorded line is 13 high).
    const std::vector<std::string> placed = placed_texts(record, 1);
    EXPECT_EQ(placed[0], "618,2005 [16.  ]");
    EXPECT_EQ(placed[2], "618,2595 [15.  ]");
    EXPECT_EQ(placed[14], "618,6135 [9.  ]");
    EXPECT_EQ(placed[15], "818,6135 [Zone 9]");
    EXPECT_EQ(placed[16], "2865,2005 [8.  ]");
}

TEST_F(Labels, StripsThatPassThePageWidthStartANewPageWithItsHeader)
{
    name_zone_buttons(doc, 40);
    ASSERT_EQ(job.usable_width, 7267);
    print_label_pages(job, "North Quay", zone_labels(doc));
    // Three strips fit the width: 0, 2247 and 4494; a fourth would end at 8988.
    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_EQ(record.calls(1, "poly").size(), 3u);
    EXPECT_EQ(record.calls(2, "poly"),
              (std::vector<std::string>{"poly 500,1550 500,6353 2547,6353 2547,1550 500,1550",
                                        "poly 2747,1550 2747,6353 4794,6353 4794,1550 2747,1550"}));
    const std::vector<std::string> page_1 = record.texts(1);
    const std::vector<std::string> page_2 = record.texts(2);
    EXPECT_EQ(std::vector<std::string>(page_1.begin() + 3, page_1.end()),
              (std::vector<std::string>{"Zone Labels", "Module 5", "Module 4", "Module 3"}));
    EXPECT_EQ(page_2[0], "North Quay /data/site.zk46");
    EXPECT_EQ(std::vector<std::string>(page_2.begin() + 3, page_2.end()),
              (std::vector<std::string>{"Zone Labels", "Module 2", "Module 1"}));
    EXPECT_EQ(label_texts(record, 2).front(), "[16.  ]");
    EXPECT_EQ(label_texts(record, 2).back(), "[Zone 1]");
}

TEST_F(Labels, UserLabelsAreOneUncaptionedStripOfTheFirstEightCommandScripts)
{
    using cmd = Tzk46_cmd_scripts_table;
    doc.cmd_scripts.set_cell_text("Evacuate All", cmd::description, 0);
    doc.cmd_scripts.set_cell_text("Silence", cmd::description, 7);
    doc.cmd_scripts.set_cell_text("Not on a label", cmd::description, 8);
    print_label_pages(job, "North Quay", user_labels(doc));
    ASSERT_EQ(record.pages.size(), 1u);
    EXPECT_EQ(record.calls(1, "poly").size(), 1u);
    EXPECT_EQ(record.texts(1).back(), "User Labels");
    const std::vector<std::string> texts = label_texts(record, 1);
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts[0], "[1.  ]");
    EXPECT_EQ(texts[1], "[Evacuate All]");
    EXPECT_EQ(texts[14], "[8.  ]");
    EXPECT_EQ(texts[15], "[Silence]");
    EXPECT_EQ(placed_texts(record, 1)[0], "618,2005 [1.  ]");
}

TEST_F(Labels, WipLabelsAreThreeLinesInThirdsOfTheLabel)
{
    using wip = Tzk46wip_button_mapping_table;
    doc.wip_button_mapping.set_cell_text("Stair A", wip::label_column(1), 1);
    doc.wip_button_mapping.set_cell_text("Lift Lobby", wip::label_column(3), 1);
    print_label_pages(job, "North Quay", wip_labels(doc));
    const std::vector<std::string> lines = record.calls(1, "text ");
    ASSERT_EQ(lines.size(), 24u);
    // Reverse order: labels 8 down to 1; button 2 is the seventh label, 4.25 mm (167) down.
    const int top = 1050 + 167 + 6 * 590 + 500;
    EXPECT_TRUE(lines[18].starts_with("text 618," + std::to_string(top) + "-2547," + std::to_string(top + 164) +
                                      " [1.  Stair A]"))
        << lines[18];
    EXPECT_TRUE(lines[19].starts_with("text 618," + std::to_string(top + 164) + "-2547," +
                                      std::to_string(top + 328) + " [2.  ]"))
        << lines[19];
    EXPECT_TRUE(lines[20].find("[3.  Lift Lobby]") != std::string::npos) << lines[20];
}

TEST_F(Labels, MillimetresAreTruncatedToThousandthsOfAnInch)
{
    EXPECT_EQ(mm_to_units(5.5), 216);
    EXPECT_EQ(mm_to_units(4.25), 167);
    EXPECT_EQ(mm_to_units(2.5), 98);
    EXPECT_EQ(mm_to_units(12.5), 492);
}

class Label_printing : public test::printer_path_test {
protected:
    Tzk46db doc;
};

TEST_F(Label_printing, NoLabelsStartsNoJobAndSaysWhy)
{
    struct Case {
        int answer;
        const char* message;
    };
    for (const Case c : {Case{1, "No WIP Labels to print: no WIP button has a label."},
                         Case{2, "No Zone Labels to print: no zone button shows a zone name."}}) {
        SCOPED_TRACE(c.message);
        ui.messages.clear();
        ui.answer(c.answer);
        doc.print_labels();
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, "Print what type of label ?");
        EXPECT_EQ(ui.messages[0].buttons, "Print User labels|Print WIP labels|Print Zone labels|Cancel Print");
        EXPECT_EQ(ui.messages[1].text, c.message);
    }
    EXPECT_TRUE(dialog.offered.empty());
    EXPECT_TRUE(printers.submitted.empty());
}

TEST_F(Label_printing, PrintsOneSidedInLandscapeOnTheChosenPrinter)
{
    name_zone_buttons(doc, 2);
    Tprint_settings chosen;
    chosen.printer = "Lab";
    chosen.orientation = 1;
    chosen.duplex = 2;
    dialog.answer(chosen);
    ui.answer(2);
    doc.print_labels();
    ASSERT_EQ(printers.submitted.size(), 1u);
    EXPECT_EQ(printers.submitted[0].settings.printer, "Lab");
    EXPECT_EQ(printers.submitted[0].settings.orientation, 2);
    EXPECT_EQ(printers.submitted[0].settings.duplex, 1);
    EXPECT_GT(printers.submitted[0].pdf_bytes, 0u);

    // Cancelling the print dialog prints nothing; so does Cancel Print.
    ui.answer(2);
    doc.print_labels();
    ui.answer(3);
    doc.print_labels();
    EXPECT_EQ(printers.submitted.size(), 1u);
}

TEST_F(Label_printing, WithoutAPrinterLabelsGoToAPdfFile)
{
    if (!test::have_program("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    set_program_arguments({"zk46config"});
    printers.names.clear();
    name_zone_buttons(doc, 2);
    Tprint_settings chosen;
    chosen.to_pdf_file = true;
    dialog.answer(chosen);
    ui.answer(2);
    const std::string file = folder.file("labels.pdf");
    ui.answer_file_dialog(file_dialog_answer{file});
    doc.print_labels();
    EXPECT_TRUE(printers.submitted.empty());
    const std::string text = test::output_of("pdftotext -layout '" + file + "' -");
    EXPECT_NE(text.find("Zone Labels"), std::string::npos) << text;
    EXPECT_NE(text.find("Zone 2"), std::string::npos) << text;
    // Labels are landscape on the PDF's A4 paper as on a printer's.
    const std::string info = test::output_of("pdfinfo '" + file + "'");
    EXPECT_NE(info.find("841.68 x 595.224"), std::string::npos) << info;
}

// The strips of 20 zone labels in a real PDF, looked at page by page.
TEST_F(Label_printing, APdfOfLabelsShowsEveryStripOnItsPage)
{
    if (!test::have_program("pdftoppm") || !test::have_program("pdftotext"))
        GTEST_SKIP() << "pdftoppm and pdftotext are not installed (scripts/setup installs poppler-utils)";
    name_zone_buttons(doc, 20);
    const std::string file = folder.file("labels.pdf");
    open_print_job(job, make_pdf_sink(file, {"labels", "", "ZK46Config"}), true, Tpaper_area{});
    print_label_pages(job, "North Quay", zone_labels(doc));
    ui.answer(1);
    ASSERT_TRUE(end_print_job(job));

    // 24 labels: three strips on the first A4 page.
    const std::string text = test::output_of("pdftotext -layout '" + file + "' -");
    EXPECT_NE(text.find("Module 3"), std::string::npos);
    EXPECT_NE(text.find("Module 1"), std::string::npos);
    EXPECT_NE(text.find("Zone 20"), std::string::npos);
    EXPECT_NE(text.find("Zone Labels"), std::string::npos);
    // The page as grey pixels (72 dpi, PGM): the strips' frames are drawn
    // where the layout puts them, at 1/1000 inch = 0.072 pixels.
    const std::string pgm = test::output_of("pdftoppm -r 72 -gray -f 1 -l 1 '" + file + "'");
    ASSERT_TRUE(pgm.starts_with("P5")) << pgm.substr(0, 20);
    std::size_t at = 2;
    int numbers[3] = {};
    for (int& n : numbers) {
        at = pgm.find_first_not_of(" \n", at);
        const std::size_t end = pgm.find_first_of(" \n", at);
        n = std::stoi(pgm.substr(at, end - at));
        at = end;
    }
    const int width = numbers[0];
    const std::string pixels = pgm.substr(at + 1);
    ASSERT_EQ(width, 596);
    const auto dark = [&](int x, int y) {
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < 128;
    };
    // The first strip's left edge at x = 500 (36 px) from y = 1550 to 6353
    // (112 to 457 px); nothing to its left at mid-height.
    int edge_rows = 0;
    for (int y = 120; y < 450; ++y)
        edge_rows += dark(36, y) || dark(35, y) || dark(37, y);
    EXPECT_GT(edge_rows, 300);
    EXPECT_FALSE(dark(20, 300));
}

}  // namespace
}  // namespace zk46
