#include "table/gendb.h"

#include "app/db_type.h"
#include "app/util/exception.h"
#include "app/util/int_text.h"
#include "table/base_table.h"

namespace zk46 {

Tgendb::~Tgendb()
{
    forget_document(this);
}

void Tgendb::register_table(Tbase_table& table)
{
    if (table_count >= max_tables - 1) {
        std::string message = "A document holds at most ";
        append_int(message, max_tables - 1);
        message += " tables";
        throw Exception(message);
    }
    tables[static_cast<std::size_t>(table_count)] = &table;
    ++table_count;
    tables[static_cast<std::size_t>(table_count)] = nullptr;
    table.document = this;
}

}  // namespace zk46
