/*
 * Supplies documents, windows and registered types for tests of opening files, with switches that
 * make a load or a check fail on demand. registered_test_types puts the document and window
 * factories in place and takes the types away again. A fake window owns the document it is given,
 * and recording_open_host deletes the windows it was told of, which frees their documents too.
 */
#include "support/opener_fakes.h"

#include "table/db_types.h"
#include "table/column_def.h"

#include <stdexcept>

namespace zk46::test {

namespace {

constexpr column_def site_columns[] = {
    {.name = "Site No", .type = ft_int, .flags = cf_key | 999},
    {.name = "Site Name", .type = ft_string, .flags = 40},
};

std::unique_ptr<Tgendb> make_xml_document()
{
    return std::make_unique<xml_document>();
}

std::unique_ptr<Tgendb> make_other_document()
{
    return std::make_unique<other_document>();
}

}  // namespace

xml_document::xml_document() : sites(add<test_table>("Sites", site_columns, 3))
{
    for (int r = 0; r < 3; ++r)
        sites.set_cell_value(r + 1, 0, r);
}

bool xml_document::load_from_file(const std::string& path, bool import)
{
    // Recorded before the outcome is decided, so failed loads are listed as well. When both
    // switches ask for a failure, load_throws wins over load_result.
    loaded_from.push_back(path);
    import_flags.push_back(import);
    if (load_throws)
        throw std::runtime_error("load failed on purpose");
    if (!load_result)
        return false;
    return read_xml_file(path, panel_marker, "");
}

bool xml_document::check_database()
{
    // A false check_result fails at once, without running the inherited check.
    return check_result && test_document::check_database();
}

bool xml_document::export_json(int)
{
    ++exports;
    return true;
}

fake_document_window::fake_document_window(std::unique_ptr<Tgendb> document) : document(std::move(document))
{
    // The parameter of the same name is empty after the move, so the member has to be named
    // through this.
    this->document->window = this;
    ++live;
    ++made;
}

fake_document_window::~fake_document_window()
{
    --live;
}

Twindow_view* make_fake_document_window(std::unique_ptr<Tgendb> document)
{
    return new fake_document_window(std::move(document));
}

registered_test_types::registered_test_types(bool both)
{
    // Starting from an empty list makes the XML type number 0 and the optional second type number
    // 1, the numbers the window factories are set for.
    clear_db_types();
    add_db_type({.name = "ZK46",
                 .extension = "zk46",
                 .import_extension = "cfg",
                 .panel_marker = "ZK46",
                 .template_file = "normal.zk46t",
                 .header_line = ";Created by ZkCfg",
                 .zip_tagged = true,
                 .factory = make_xml_document});
    set_window_factory(0, make_fake_document_window);
    if (both) {
        Tdb_type generic = generic_db_type(make_other_document);
        generic.header_line_2 = "#second generic";
        add_db_type(generic);
        set_window_factory(1, make_fake_document_window);
    }
    // These switches are static, so a value set by an earlier test would otherwise carry over.
    xml_document::load_result = true;
    xml_document::load_throws = false;
    xml_document::check_result = true;
    xml_document::transfer_at_start = false;
}

registered_test_types::~registered_test_types()
{
    // Each pass must take the last document off the list, or the loop would not end.
    while (!open_documents().empty())
        forget_open_document(open_documents().back());
    clear_db_types();
}

recording_open_host::~recording_open_host()
{
    for (Twindow_view* window : shown)
        delete window;
}

void recording_open_host::window_opened(Twindow_view& window, Tgendb&)
{
    shown.push_back(&window);
}

std::string sites_text(std::string_view marker, std::string_view first_site_name)
{
    // Marker ZK46 and name North give a root element ZK46 holding one Sites element with SiteNo 1
    // and SiteName North. Both go in as they are, so a name with quotes or ampersands must come
    // already escaped.
    const std::string root(marker);
    return "<" + root + ">\r\n<Sites SiteNo=\"1\" SiteName=\"" + std::string(first_site_name) + "\" />\r\n</" + root +
           ">\r\n";
}

}  // namespace zk46::test
