/*
 * Tests the registry of document types and the two global pointers that depend on it, current_db
 * and terminal_db. The fixture registers two types, at index 0 and 1, whose factory counts its
 * calls and can be made to fail. Tests then change the current document and watch whether the
 * terminal's document follows, stays or falls back to the default one of its type. All of this
 * state is global, so it is reset before and after every test.
 */
#include "table/db_types.h"

#include "app/register_db_types.h"
#include "comms/terminal_session.h"
#include "table/gendb.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zk46 {
namespace {

// Globals rather than fixture members, because the registry takes a plain function as factory and
// that function has no fixture to reach.
int factory_calls = 0;
bool factory_fails = false;

std::unique_ptr<Tgendb> counting_factory()
{
    // Counted before the failure is thrown, so a failed attempt counts as a call too.
    ++factory_calls;
    if (factory_fails)
        throw std::runtime_error("factory failed");
    return std::make_unique<Tgendb>();
}

class DbTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_db_types();
        factory_calls = 0;
        factory_fails = false;
        terminal_session().sending_database = false;
        terminal_session().capturing_database = false;
        // The flags are read whenever the check is asked, so a test can make the terminal busy
        // just by setting one of them.
        set_terminal_busy_check([] { return terminal_is_busy(terminal_session()); });
        // Registration order gives the index: this type is 0, as in default_db(0), and the next is
        // 1. The second leaves out the optional fields, among them the import extension.
        add_db_type({.name = "ZK46",
                     .extension = "zk46",
                     .import_extension = "cfg",
                     .panel_marker = "ZK46",
                     .template_file = "normal.zk46t",
                     .header_line = ";Created by ZkCfg",
                     .zip_tagged = true,
                     .factory = counting_factory});
        add_db_type({.name = "OTHER",
                     .extension = "oth",
                     .panel_marker = "OTH",
                     .template_file = "normal.otht",
                     .factory = counting_factory});
    }
    void TearDown() override
    {
        clear_db_types();
        terminal_session().sending_database = false;
        terminal_session().capturing_database = false;
    }

    static std::unique_ptr<Tgendb> document(const char* type)
    {
        // Built directly and not through the factory, so factory_calls counts default documents
        // alone.
        auto db = std::make_unique<Tgendb>();
        db->type_name = type;
        return db;
    }
};

TEST_F(DbTypes, DefaultDocumentIsBuiltOnceWithoutWindow)
{
    Tgendb& first = default_db(0);
    Tgendb& again = default_db(0);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(factory_calls, 1);
    // The factory sets no name, so this one must come from the registry entry. The panel marker
    // stays empty although the entry has one.
    EXPECT_EQ(first.type_name, "ZK46");
    EXPECT_EQ(first.file_name, "");
    EXPECT_EQ(first.panel_marker, "");
}

TEST_F(DbTypes, FailingFactoryKeepsNoDefaultDocument)
{
    factory_fails = true;
    EXPECT_THROW(default_db(0), std::runtime_error);
    // The slot must stay empty after the exception. Otherwise the second call would hand out a
    // broken document instead of trying the factory again.
    EXPECT_EQ(db_types.default_dbs[0], nullptr);
    factory_fails = false;
    EXPECT_EQ(default_db(0).type_name, "ZK46");
}

TEST_F(DbTypes, WithoutTerminalDocumentOnlyCurrentChanges)
{
    auto db = document("ZK46");
    set_current_db(db.get());
    EXPECT_EQ(current_db, db.get());
    EXPECT_EQ(terminal_db, nullptr);
    // A terminal without a document must not cause a default one to be built.
    EXPECT_EQ(factory_calls, 0);
}

TEST_F(DbTypes, TerminalFollowsCurrentDocumentOfItsType)
{
    auto a = document("ZK46");
    auto b = document("ZK46");
    terminal_db = a.get();
    set_current_db(b.get());
    EXPECT_EQ(terminal_db, b.get());
}

TEST_F(DbTypes, TerminalFallsBackToDefaultDocumentOfItsType)
{
    auto a = document("ZK46");
    auto other = document("OTHER");
    terminal_db = a.get();
    // The new current document has another type, so the terminal cannot follow it and gets the
    // default document of its own type, index 0.
    set_current_db(other.get());
    EXPECT_EQ(current_db, other.get());
    EXPECT_EQ(terminal_db, &default_db(0));

    auto c = document("ZK46");
    terminal_db = c.get();
    // Closing the last document has the same effect. The default document already built is used
    // again, which is why the count ends at 1.
    set_current_db(nullptr);
    EXPECT_EQ(terminal_db, &default_db(0));
    EXPECT_EQ(factory_calls, 1);
}

TEST_F(DbTypes, BusyTerminalKeepsItsDocument)
{
    auto a = document("ZK46");
    auto b = document("ZK46");
    terminal_db = a.get();
    // Sets one flag at a time, to show that either alone keeps the terminal's document while the
    // current one still changes.
    for (bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "sending" : "capturing");
        terminal_session().sending_database = sending;
        terminal_session().capturing_database = !sending;
        EXPECT_TRUE(terminal_is_busy(terminal_session()));
        set_current_db(b.get());
        EXPECT_EQ(current_db, b.get());
        EXPECT_EQ(terminal_db, a.get());
    }
}

TEST_F(DbTypes, UnregisteredTypeLeavesTerminalDocumentAlone)
{
    // This name is not in the registry, so there is no default document to fall back to.
    auto stray = document("NOPE");
    auto other = document("OTHER");
    terminal_db = stray.get();
    set_current_db(other.get());
    EXPECT_EQ(terminal_db, stray.get());
}

TEST_F(DbTypes, DyingDocumentIsForgotten)
{
    auto db = document("ZK46");
    set_current_db(db.get());
    terminal_db = db.get();
    // Destroying the document must clear both pointers, which would otherwise dangle.
    db.reset();
    EXPECT_EQ(current_db, nullptr);
    EXPECT_EQ(terminal_db, nullptr);
}

TEST_F(DbTypes, TwentyFirstRegistrationIsRefused)
{
    // Starts from the two types of the fixture, so 18 more fill the table to its limit of 20.
    for (int i = db_types.count; i < max_db_types; ++i)
        EXPECT_EQ(add_db_type({.name = "T", .extension = "t", .panel_marker = "T", .template_file = "n.tt", .factory = counting_factory}), 0);
    EXPECT_EQ(db_types.count, max_db_types);
    try {
        add_db_type({.name = "EXTRA",
                     .extension = "x",
                     .panel_marker = "X",
                     .template_file = "n.xt",
                     .factory = counting_factory});
        FAIL() << "a 21st type must be refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot register document type \"EXTRA\": at most 20 document types can be registered");
    }
    // The refused entry must not have been counted.
    EXPECT_EQ(db_types.count, max_db_types);
}

TEST_F(DbTypes, FileNamesFindTheirType)
{
    struct Case {
        const char* path;
        int type;
    };
    // The last extension decides, whatever its case, and may be the document's, the template's or
    // the import one. A dot in a folder name does not count, and neither does a known extension
    // followed by another.
    const Case cases[] = {
        {"/data/x.cfg", 0},         {"/data/y.txt", -1},      {"/data/site.ZK46", 0}, {"/data/normal.zk46t", 0},
        {"/data/a.oth", 1},         {"/data/b.otht", 1},      {"/data/noext", -1},    {"/data.zk46/file", -1},
        {"/data/x.zk46.bak", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(db_type_of_file_name(c.path), c.type);
    }
}

TEST_F(DbTypes, PanelTypeRegistersItsRow)
{
    // Removes the fixture's types, so that the count of 1 comes from register_db_types alone.
    clear_db_types();
    register_db_types();
    ASSERT_EQ(db_types.count, 1);
    const Tdb_type& t = db_types.entries[0];
    EXPECT_STREQ(t.name, "ZK46");
    EXPECT_STREQ(t.extension, "zk46");
    EXPECT_STREQ(t.import_extension, "cfg");
    EXPECT_STREQ(t.panel_marker, "ZK46");
    EXPECT_STREQ(t.template_file, "normal.zk46t");
    EXPECT_STREQ(t.header_line, ";Created by ZkCfg");
    EXPECT_EQ(t.header_line_2, nullptr);
    EXPECT_TRUE(t.zip_tagged);
    // Builds the default document through the registered factory, which shows that the entry makes
    // the real panel document and not merely a Tgendb.
    EXPECT_NE(dynamic_cast<Tzk46db*>(&default_db(0)), nullptr);
}

}  // namespace
}  // namespace zk46
