// The program with one generic kind of document ("GEN", files *.gen in the
// text form, marker GENDOC) shown in a placeholder window: for end-to-end
// runs of start-up, opening and the batch switches.

#include "app/db_type.h"
#include "app/qt/startup.h"
#include "support/opener_fakes.h"
#include "support/qt/placeholder_document_window.h"

namespace {

std::unique_ptr<zk46::Tgendb> make_document()
{
    return std::make_unique<zk46::test::xml_document>();
}

void register_generic_type()
{
    zk46::add_db_type("GEN", "gen", "", "GENDOC", "blank.gent", "#generic", nullptr, false, make_document, nullptr);
    zk46::set_window_factory(0, zk46::test::make_placeholder_document_window);
}

}  // namespace

int main(int argc, char** argv)
{
    return zk46::run_program(argc, argv, register_generic_type);
}
