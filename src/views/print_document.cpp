/*
 * Runs each print command as a single job: the document path is set, begin_print_job opens the
 * job, and the drawing is handed to complete_print_job as a callback whose outcome is returned.
 * Tables are committed before the job is touched, then go out as text, tab by tab or whole. Plain
 * lines are laid out here directly, page by page.
 */
#include "views/print_document.h"

#include "platform/canvas.h"
#include "print/print_job.h"
#include "table/base_table.h"
#include "table/gendb.h"
#include "views/document_compare.h"

namespace zk46 {

namespace {

// One table as the print commands print it: text, tab by tab, or whole.
void print_one_table(Tprint_job& job, Tgendb& document, Tbase_table& table, int only_tab)
{
    const std::string system_name = document.get_system_name();
    // A text table is printed as one text under its title, so only_tab has no effect on it.
    if (table.text_control) {
        print_text_table(job, table, system_name, table.get_title());
        return;
    }
    // Tab -1 means the whole table. With three tabs printed separately, only_tab -1 prints tabs 0,
    // 1 and 2, while only_tab 1 prints just that one.
    if (table.get_tab_count() > 0 && table.print_tabs_separately()) {
        if (only_tab >= 0) {
            table.print(system_name, only_tab);
            return;
        }
        const int tabs = table.get_tab_count();
        for (int tab = 0; tab < tabs; ++tab)
            table.print(system_name, tab);
        return;
    }
    table.print(system_name, -1);
}

}  // namespace

bool print_tables(Tprint_job& job, Tgendb& document, int mode, int content)
{
    if (!commit_document_tables(document))
        return false;
    job.document_path = document.file_name;
    if (!begin_print_job(job, mode == print_pdf, false, mode == print_current_table, 0, false))
        return false;
    return complete_print_job(job, [&] {
        if (mode == print_current_table) {
            if (Tbase_table* table = document.current_table)
                print_one_table(job, document, *table, table->current_tab);
        } else {
            for (int i = 0; i < document.table_count; ++i) {
                Tbase_table& table = *document.tables[static_cast<std::size_t>(i)];
                if (table.get_table_state() == table_not_applicable)
                    continue;
                // The content choice filters PDFs only; printing all tables ignores it.
                if (mode == print_pdf && !table.include_in_print(content))
                    continue;
                print_one_table(job, document, table, -1);
            }
        }
    });
}

bool print_text_lines(Tprint_job& job, const std::vector<std::string>& lines)
{
    job.document_path.clear();
    if (!begin_print_job(job, false, false, true, 0, false))
        return false;
    constexpr int margin = 500;
    return complete_print_job(job, [&] {
        start_page(job, -1, -1);
        Tfont_spec font;
        font.name = "Arial";
        // An eighth of an inch per line.
        font.height = 106;
        job.canvas->set_font(font);
        const int page_height = job.usable_height + print_margin_total;
        int y = margin;
        for (const std::string& line : lines) {
            job.canvas->text_out(margin, y, line, 0);
            // An empty line is measured as a space so that it still takes up a line's height.
            y += job.canvas->text_extent(line.empty() ? " " : line).height;
            if (page_height - margin < y) {
                end_page(job);
                start_page(job, -1, -1);
                job.canvas->set_font(font);
                y = margin;
            }
        }
    });
}

}  // namespace zk46
