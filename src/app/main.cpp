/*
 * Starts the program through run_program, passing register_db_types as a callback.
 */
#include "app/register_db_types.h"
#include "table/db_types.h"
#include "app/qt/startup.h"

int main(int argc, char** argv)
{
    return zk46::run_program(argc, argv, zk46::register_db_types);
}
