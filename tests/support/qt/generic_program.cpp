// The program with one generic kind of document ("GEN", files *.gen in the
// text form, marker GENDOC) shown in the program's own document window: for
// end-to-end runs of start-up, opening and the batch switches.

#include "table/db_types.h"
#include "app/qt/startup.h"
#include "support/opener_fakes.h"

namespace {

std::unique_ptr<zk46::Tgendb> make_document()
{
    return std::make_unique<zk46::test::xml_document>();
}

void register_generic_type()
{
    zk46::add_db_type(zk46::test::generic_db_type(make_document));
}

}  // namespace

int main(int argc, char** argv)
{
    return zk46::run_program(argc, argv, register_generic_type);
}
