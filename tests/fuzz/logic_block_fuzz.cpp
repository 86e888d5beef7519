// Running a logic-block definition against a small document: the input is
// the definition's text. Every form is answered with its defaults and every
// information box with OK. A block that was written is then generated again
// from its own header, so that old answers are read back too. The bounds are
// tighter than the program's, so that each input ends quickly; a crash, a
// hang or memory that grows without bound is a finding.

#include "import/logic_block.h"
#include "platform/exception.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/column_def.h"
#include "util/results.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace zk46;

constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
};

// OK to every form and box, and nothing kept of what was shown.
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
        return true;
    }
    void results_line_added(const std::string&) override {}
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view definition(reinterpret_cast<const char*>(data), size);
    default_answers ui;
    fuzz_document doc;
    Tlogic_block_interpreter interpreter("/nonexistent");
    interpreter.limits.max_lines_run = 20'000;
    interpreter.limits.max_text_bytes = 64 << 10;
    interpreter.limits.max_total_bytes = 1 << 20;
    interpreter.limits.max_work_bytes = 32 << 20;
    for (const int header_line : {1, -1}) {
        try {
            if (interpreter.run_logic_block_text(doc, header_line, "Fuzz", definition)) {
                const std::vector<std::string>& lines = doc.main.text_control->lines();
                for (std::size_t n = lines.size(); n-- > 0;)
                    if (is_logic_block_header(lines[n])) {
                        interpreter.run_logic_block_text(doc, static_cast<int>(n), {}, definition);
                        break;
                    }
            }
        } catch (const Exception&) {
        }
        results_clear();
    }
    return 0;
}
