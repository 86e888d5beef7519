// Running a logic-block definition against a small document: the input is
// the definition's text. Each run answers its forms with their defaults, or
// cancels the first, second or third form; every information box is OK. A
// block that was written is then generated again from its own header, so
// that old answers are read back too. A run that is cancelled or fails must
// leave the Main Script, every table and the undo history as they were. The
// bounds are tighter than the program's, so that each input ends quickly; a
// crash, a hang or memory that grows without bound is a finding.

#include "import/logic_block.h"
#include "platform/exception.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "util/results.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zk46;

constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
};

// OK to every form and box, or Cancel to one form; nothing kept of what was
// shown.
class default_answers final : public test::scripted_ui {
public:
    int message_dialog(const std::string&, const std::string&, const std::string&, int focus_index, int,
                       int) override
    {
        return focus_index;
    }
    bool multi_input(const std::string&, const std::vector<std::string>&, std::vector<std::string>&,
                     const std::vector<std::string>&) override
    {
        return ++forms != cancel_at;
    }
    void results_line_added(const std::string&) override {}

    // The form to cancel, counting from 1; 0 for none.
    int cancel_at = 0;
    int forms = 0;
};

struct fuzz_document : test::test_document {
    fuzz_document() : main(add_text_table("Main Script")), zones(add<test::test_table>("Zones", zone_columns, 4))
    {
        extension = ".tst";
        main.text_control->set_text("first\n***** Logic block Old {a}=1 {b}=x{y\nold body\n***** End of Logic block *********");
        for (int r = 0; r < 4; ++r)
            zones.set_cell_value(r + 1, 0, r);
    }
    test::test_table& main;
    test::test_table& zones;
};

// What a failed or cancelled run must leave alone: every table's cells, the
// Main Script's lines and lock, and the undo history (read through the
// document's undo history and the Undo command's description).
std::vector<std::string> document_state(fuzz_document& doc)
{
    std::vector<std::string> state = test::document_texts(doc);
    state.push_back(doc.get_undo_description());
    for (const Tundo_record& record : doc.undo_history())
        state.push_back(std::to_string(record.column) + "," + std::to_string(record.row) + "," +
                        std::to_string(reinterpret_cast<std::uintptr_t>(record.table)) + " " + record.text);
    return state;
}

// Runs the definition; true when it wrote its block. A cancel or a failure
// must leave the document as it was.
bool run(Tlogic_block_interpreter& interpreter, fuzz_document& doc, int header_line, const std::string& name,
         std::string_view definition)
{
    const std::vector<std::string> before = document_state(doc);
    bool written = false;
    try {
        written = interpreter.run_logic_block_text(doc, header_line, name, definition);
    } catch (const Exception&) {
    }
    results_clear();
    if (!written && document_state(doc) != before)
        std::abort();
    return written;
}

// The header line of the last block in the Main Script; -1 when there is none.
int last_block_header(fuzz_document& doc)
{
    const std::vector<std::string>& lines = doc.main.text_control->lines();
    for (std::size_t n = lines.size(); n-- > 0;)
        if (is_logic_block_header(lines[n]))
            return static_cast<int>(n);
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view definition(reinterpret_cast<const char*>(data), size);
    default_answers ui;
    Tlogic_block_interpreter interpreter("/nonexistent");
    interpreter.limits.max_lines_run = 20'000;
    interpreter.limits.max_text_bytes = 64 << 10;
    interpreter.limits.max_total_bytes = 1 << 20;
    interpreter.limits.max_work_bytes = 32 << 20;
    for (const int header_line : {1, -1}) {
        // The run that answers every form comes first: it counts the forms.
        int forms = 0;
        for (int cancel_at = 0; cancel_at <= std::min(forms, 3); ++cancel_at) {
            fuzz_document doc;
            ui.cancel_at = cancel_at;
            ui.forms = 0;
            const bool written = run(interpreter, doc, header_line, "Fuzz", definition);
            if (cancel_at != 0)
                continue;
            forms = ui.forms;
            if (const int header = last_block_header(doc); written && header >= 0)
                run(interpreter, doc, header, {}, definition);
        }
    }
    return 0;
}
