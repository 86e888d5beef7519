/*
 * Checks how a document's passwords table keeps, judges, saves and moves passwords. A typed
 * password is kept as key and salt joined by a bar, its confirmation as a key made with that same
 * salt, so a password has to be set before its confirmation. The fixture installs a counting byte
 * source, which makes the salts and the expected keys known beforehand; the number of draws then
 * shows whether a step made a new salt. Tests of single rules build fresh documents, while the
 * editing tests put the fixture's own table behind a grid in memory and drive it through
 * selections, commands and undo.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "table/json.h"
#include "util/password.h"
#include "support/memory_clipboard.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using pw = Tzk46_passwords_table;

// Keys of the panel's format (PBKDF2-HMAC-SHA1, 10000 iterations), worked
// out by another implementation for these salts.
constexpr const char* salt_1 = "AQIDBA==";  // 01 02 03 04
constexpr const char* salt_2 = "BQYHCA==";  // 05 06 07 08
constexpr const char* key_abc_1 = "+wDzi+LBYtVgWf7uGU4W/L2f4+U=";  // "Abcdef1!" with salt_1
constexpr const char* key_abc_2 = "4emtovIM5ep1goZNkFqDiIGgUs0=";  // "Abcdef1!" with salt_2
constexpr const char* key_12345_1 = "X+BI17uvvEj74dj48ZPTHrNYixg=";  // "12345" with salt_1
constexpr const char* key_wrong_1 = "0jIfm6jdL7eE57eio+/2CoQ0IJs=";  // "Wrong1!x" with salt_1

// Salts 01 02 03 04, 05 06 07 08, ... in turn; counts what was drawn.
class PasswordsTable : public ::testing::Test {
protected:
    // The source captures this and works on the fixture's own counters, so it can be used only
    // while the fixture lives.
    PasswordsTable()
        : source([this](std::span<char> out) {
              // The increment comes first, so the first byte drawn is 1 and a salt of four bytes
              // leaves the counter at 4 for the next one.
              for (char& c : out)
                  c = static_cast<char>(++next_byte);
              // One call counts as one draw however many bytes it fills, so a new salt adds one.
              ++draws;
          })
    {
    }

    Tzk46_passwords_table& table() { return doc.passwords; }
    // Gives the text the cell really holds, key and salt included, where get_cell_text() gives
    // only stars for a password.
    std::string stored(int col, int row) { return table().cell(col, row).text; }
    std::vector<int> derived(int row)
    {
        // The order is that of the three flags in the cases of the judging test, which compares
        // the whole vector.
        return {table().value(pw::digits_only, row), table().value(pw::valid_length, row),
                table().value(pw::strong, row)};
    }
    // Everything a password is kept as, for comparing byte for byte.
    std::vector<std::string> kept(int row)
    {
        // The password's text goes in first; the paste test relies on finding it at index 0.
        std::vector<std::string> parts{stored(pw::password, row), stored(pw::password_confirm, row)};
        for (int flag : derived(row))
            parts.push_back(std::to_string(flag));
        return parts;
    }
    // Closing the undo group after each text makes it a step of its own, so one undo() takes back
    // one typed text and not a run of them.
    void type(std::string_view text, int col, int row)
    {
        table().edit_cell_text(text, col, row);
        table().close_undo_group("Typing");
    }
    // A grid over the table, its current cell and selection on display rows.
    void show_in_grid()
    {
        // The display order has to be rebuilt before the row count is read from it. The one row
        // added to that count is the fixed heading row.
        table().rebuild_display_order(true);
        grid.set_row_count(table().get_display_row_count() + 1);
        grid.set_col_count(table().get_column_count());
        grid.set_fixed_rows(1);
        grid.set_fixed_cols(1);
        table().set_grid(&grid);
    }
    // Takes display rows counted from 0 and adds the heading row, so row 0 becomes grid row 1;
    // columns pass unchanged. The current cell goes to the top left corner of the selection.
    void select(int left_col, int top_row, int right_col, int bottom_row)
    {
        grid.set_col(left_col);
        grid.set_row(top_row + 1);
        grid.set_selection({left_col, top_row + 1, right_col, bottom_row + 1});
    }

    test::scripted_ui ui;
    test::memory_grid grid;
    Tzk46db doc;
    int next_byte = 0;
    int draws = 0;
    random_source source;
    // Members are built in the order they are declared and destroyed in reverse, so this scope
    // begins after the source exists and ends before it goes.
    Tinstalled<const random_source, none_installed::null>::scope installed_source{installed_random_source, source};
};

TEST_F(PasswordsTable, TypedPasswordsAreKeptAsKnownKeysOfTheirSalt)
{
    type("Abcdef1!", pw::password, 0);
    EXPECT_EQ(stored(pw::password, 0), std::string(key_abc_1) + "|" + salt_1);
    EXPECT_EQ(table().get_cell_text(pw::password, 0), "********");

    type("Wrong1!x", pw::password_confirm, 0);
    EXPECT_EQ(stored(pw::password_confirm, 0), key_wrong_1) << "the confirmation takes the password's salt";
    // Two texts but one draw: only the password took a salt.
    EXPECT_EQ(draws, 1);
    type("Abcdef1!", pw::password_confirm, 0);
    EXPECT_EQ(stored(pw::password_confirm, 0), key_abc_1);
    EXPECT_EQ(table().get_cell_text(pw::password_confirm, 0), "********");

    // The same password again: a new salt, another key, and the
    // confirmation must be typed again.
    doc.modified = false;
    type("Abcdef1!", pw::password, 0);
    // The confirmations took no bytes, so this second draw goes on at 05 and gives salt_2.
    EXPECT_EQ(stored(pw::password, 0), std::string(key_abc_2) + "|" + salt_2);
    EXPECT_EQ(stored(pw::password_confirm, 0), "");
    EXPECT_TRUE(doc.modified) << "a new key under the same stars is a change";

    // A confirmation typed before its password stays empty.
    type("Abcdef1!", pw::password_confirm, 5);
    // Row 5 has no password and therefore no salt to make the confirmation's key with.
    EXPECT_EQ(stored(pw::password_confirm, 5), "");
    // Clearing leaves an empty text, neither the key of an empty password nor a lone bar.
    type("", pw::password, 0);
    EXPECT_EQ(stored(pw::password, 0), "");
    EXPECT_EQ(table().get_cell_text(pw::password, 0), "");
}

TEST_F(PasswordsTable, KnownKeyOfADigitPassword)
{
    // The expected key holds only for salt_1, so the bytes have to start from 01.
    next_byte = 0;
    type("12345", pw::password, 2);
    EXPECT_EQ(stored(pw::password, 2), std::string(key_12345_1) + "|" + salt_1);
}

TEST_F(PasswordsTable, TypedPasswordsAreJudgedForDigitsLengthAndStrength)
{
    struct Case {
        const char* text;
        int digits_only;
        int valid_length;
        int strong;
    };
    // Digits alone are a valid length up to 8, other texts up to 20 characters. Five digits count
    // as strong and four do not; eight small letters do not, but twenty do. An empty password is
    // not digits only, yet passes the other two. The accented literal is split because the b after
    // the escape is a hexadecimal digit and would be read as part of it.
    const Case cases[] = {
        {"12345", 1, 1, 1},
        {"1234", 1, 1, 0},
        {"12345678", 1, 1, 1},
        {"123456789", 1, 0, 1},
        {"abc", 0, 1, 0},
        {"abcdefgh", 0, 1, 0},
        {"Abcdef1!", 0, 1, 1},
        {"abcdefghijklmnopqrst", 0, 1, 1},
        {"abcdefghijklmnopqrstu", 0, 0, 1},
        // Twenty characters in 25 bytes: still a valid length.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "bcdefghijklmnop", 0, 1, 1},
        {"", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Another password goes in first, so each case, the empty one included, has to replace
        // flags left by a different text.
        table().set_cell_text("Xyz12345!", pw::password, 3);
        table().set_cell_text(c.text, pw::password, 3);
        EXPECT_EQ(derived(3), (std::vector<int>{c.digits_only, c.valid_length, c.strong}));
    }
}

TEST_F(PasswordsTable, EditRulesMarkTheCellAndSayWhy)
{
    // The setup prepares row 0 of a new document, and col names the cell of that row to be judged,
    // which need not be the cell the setup changed.
    struct Case {
        const char* name;
        std::function<void(Tzk46_passwords_table&)> setup;
        int col;
        const char* message;  // null: the cell is valid
    };
    // A row left wholly empty is valid, but a name, a right or an LCD level alone makes its empty
    // password an error.
    const Case cases[] = {
        {"an empty row", [](Tzk46_passwords_table&) {}, pw::password, nullptr},
        {"a name without a password", [](Tzk46_passwords_table& t) { t.set_cell_text("Ann", pw::user_name, 0); },
         pw::password, "Empty password not permitted"},
        {"a right without a password",
         [](Tzk46_passwords_table& t) { t.set_cell_value(1, pw::firmware_programming, 0); }, pw::password,
         "Empty password not permitted"},
        {"LCD without a password", [](Tzk46_passwords_table& t) { t.set_cell_value(1, pw::lcd_level_3, 0); },
         pw::password, "Empty password not permitted"},
        {"nine digits", [](Tzk46_passwords_table& t) { t.set_cell_text("123456789", pw::password, 0); },
         pw::password, "Maximum of 8 digits allowed"},
        {"21 characters",
         [](Tzk46_passwords_table& t) { t.set_cell_text("abcdefghijklmnopqrstu", pw::password, 0); },
         pw::password, "Maximum of 20 characters allowed"},
        {"letters for the LCD",
         [](Tzk46_passwords_table& t) {
             t.set_cell_text("Abcdef1!", pw::password, 0);
             t.set_cell_value(1, pw::lcd_level_3, 0);
         },
         pw::password, "Only digits can be entered on LCD for password"},
        {"too long and letters for the LCD",
         [](Tzk46_passwords_table& t) {
             // These 21 letters break two rules at once; the LCD rule is the one reported, ahead
             // of the length.
             t.set_cell_text("abcdefghijklmnopqrstu", pw::password, 0);
             t.set_cell_value(1, pw::lcd_level_3, 0);
         },
         pw::password, "Only digits can be entered on LCD for password"},
        {"digits for the LCD",
         [](Tzk46_passwords_table& t) {
             // Four digits are too few to be judged strong, as with "1234" above, yet the cell is
             // valid: strength plays no part in this rule.
             t.set_cell_text("2468", pw::password, 0);
             t.set_cell_value(1, pw::lcd_level_3, 0);
         },
         pw::password, nullptr},
        {"no confirmation yet", [](Tzk46_passwords_table& t) { t.set_cell_text("Abcdef1!", pw::password, 0); },
         pw::password_confirm, "Passwords don't match"},
        {"a wrong confirmation",
         [](Tzk46_passwords_table& t) {
             t.set_cell_text("Abcdef1!", pw::password, 0);
             t.set_cell_text("Abcdef1?", pw::password_confirm, 0);
         },
         pw::password_confirm, "Passwords don't match"},
        {"the right confirmation",
         [](Tzk46_passwords_table& t) {
             t.set_cell_text("Abcdef1!", pw::password, 0);
             // The confirmation is set second because its key is made with the password's salt;
             // the two keys can then be compared.
             t.set_cell_text("Abcdef1!", pw::password_confirm, 0);
         },
         pw::password_confirm, nullptr},
        {"diagnostics without date/recall", [](Tzk46_passwords_table& t) { t.set_cell_value(1, pw::diagnostics, 0); },
         pw::date_recall, "Date/Recall must be ticked when Diagnostics is ticked"},
        {"diagnostics with date/recall",
         [](Tzk46_passwords_table& t) {
             // Ticking Diagnostics puts the error on the Date/Recall cell, so both cases look at
             // that column.
             t.set_cell_value(1, pw::diagnostics, 0);
             t.set_cell_value(1, pw::date_recall, 0);
         },
         pw::date_recall, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        c.setup(d.passwords);
        EXPECT_EQ(d.passwords.is_cell_valid(c.col, 0), c.message == nullptr);
        // The message is compared only for an invalid cell; what validate_cell() gives for a valid
        // one is left open here.
        if (c.message) {
            EXPECT_EQ(d.passwords.validate_cell(c.col, 0), c.message);
        }
    }
}

TEST_F(PasswordsTable, CheckWarnsPerUserAndNeedsASiteAccount)
{
    // The warnings are expected in the order they are logged. They are compared even when fails is
    // set, which means that check() ends in a Tzk46_check_error.
    struct Case {
        const char* name;
        std::function<void(Tzk46_passwords_table&)> setup;
        std::vector<std::string> warnings;
        bool fails;
    };
    // Fills a complete user row, with the password before its confirmation so that the two match.
    // Each right listed is a column that gets the value 1.
    auto user = [](Tzk46_passwords_table& t, int row, const char* name, const char* password,
                   std::initializer_list<int> rights) {
        t.set_cell_text(name, pw::user_name, row);
        t.set_cell_text(password, pw::password, row);
        t.set_cell_text(password, pw::password_confirm, row);
        for (int right : rights)
            t.set_cell_value(1, right, row);
    };
    // The setups hold the user helper by reference, so it has to stay in scope as long as the
    // cases do.
    const Case cases[] = {
        {"ten empty rows", [](Tzk46_passwords_table&) {}, {}, true},
        {"one site engineer",
         [&](Tzk46_passwords_table& t) { user(t, 0, "Eng", "Abcdef1!", {pw::site_configuration}); }, {}, false},
        {"a user without rights",
         [&](Tzk46_passwords_table& t) {
             user(t, 0, "Eng", "Abcdef1!", {pw::site_configuration});
             // The user ID in a warning is the row counted from 0, hence row 4 is "User ID 4".
             user(t, 4, "Guest", "Abcdef1!", {});
         },
         {"User ID 4 has no access rights"}, false},
        {"a nameless firmware user",
         [&](Tzk46_passwords_table& t) {
             user(t, 2, "", "Abcdef1!", {pw::site_configuration, pw::firmware_programming});
         },
         {"User ID 2 has empty user name, but has access rights that require it"}, false},
        {"a nameless LCD user needs no name",
         [&](Tzk46_passwords_table& t) {
             user(t, 0, "Eng", "Abcdef1!", {pw::site_configuration});
             user(t, 3, "", "13579", {pw::lcd_level_3});
         },
         {}, false},
        {"weak passwords",
         [&](Tzk46_passwords_table& t) {
             user(t, 0, "Eng", "abc", {pw::site_configuration});
             // Five digits are warned about for a user with these rights, while the same password
             // on the LCD-only row above is not, so the warning depends on the rights as well.
             user(t, 1, "Op", "13579", {pw::diagnostics, pw::date_recall});
         },
         {"User ID 0 password does not meet recommended password strength requirements.",
          "User ID 1 password does not meet recommended password strength requirements."},
         false},
        {"the site right only on a skipped row",
         [&](Tzk46_passwords_table& t) {
             // Row 6 has the right but neither name nor password. The check passes over it without
             // a warning, and its site right does not count as an account.
             t.set_cell_value(1, pw::site_configuration, 6);
             user(t, 0, "Op", "Abcdef1!", {pw::diagnostics, pw::date_recall});
         },
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scripted_ui for each case starts with an empty log, so no case sees the lines of
        // the one before.
        test::scripted_ui case_ui;
        Tzk46db d;
        c.setup(d.passwords);
        if (c.fails) {
            // The error is caught by hand because its message, table and cell are examined too.
            // The failure after check() is reached only if nothing was thrown.
            try {
                d.passwords.check();
                ADD_FAILURE() << "no check error";
            } catch (const Tzk46_check_error& e) {
                EXPECT_EQ(e.message(), "No account present with site specification configuration access");
                EXPECT_EQ(e.table, &d.passwords);
                EXPECT_EQ(e.row, 0);
                EXPECT_EQ(e.column, 0);
            }
        } else {
            EXPECT_TRUE(d.passwords.check());
        }
        std::vector<std::string> lines;
        // The log holds other kinds of entry as well; only those marked "line: " are warnings, and
        // the 6 characters of the mark are cut off.
        for (const std::string& entry : case_ui.results_log)
            if (entry.starts_with("line: "))
                lines.push_back(entry.substr(6));
        EXPECT_EQ(lines, c.warnings);
    }
}

TEST_F(PasswordsTable, JsonCarriesKeyAndSaltBothWaysWithoutDerivingAgain)
{
    type("Abcdef1!", pw::password, 0);
    type("Abcdef1!", pw::password_confirm, 0);
    // Nine digits are too long, so row 1 carries a valid_length of 0 through the file, while row 2
    // stays empty.
    type("123456789", pw::password, 1);

    // This document only lends its allocator to the cell values written below.
    json_document json;
    json.SetObject();
    json_value out;
    table().write_json_cell(out, pw::password, 0, json.GetAllocator());
    ASSERT_TRUE(out.IsObject());
    EXPECT_EQ(std::string(out["Key"].GetString()), key_abc_1);
    EXPECT_EQ(std::string(out["Salt"].GetString()), salt_1);
    // The same value is used again, so writing an empty password has to replace the key and salt
    // it still holds.
    table().write_json_cell(out, pw::password, 2, json.GetAllocator());
    EXPECT_TRUE(out.IsObject() && out.ObjectEmpty()) << "an empty password is an empty object";
    table().write_json_cell(out, pw::password_confirm, 0, json.GetAllocator());
    EXPECT_EQ(std::string(out.GetString()), key_abc_1);

    // Through the whole configuration and into another document.
    memory_stream written;
    doc.write_config_json(written, "/data/panel.zk46");
    Tzk46db reopened;
    const std::string text(written.view());
    memory_stream in(text);
    // A new key for a password would draw a new salt, so an unchanged count shows that the stored
    // keys were taken over.
    const int drawn = draws;
    ASSERT_TRUE(reopened.read_config_json(in, static_cast<std::int64_t>(text.size())));
    EXPECT_EQ(draws, drawn) << "nothing is derived while loading";
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(reopened.passwords.cell(pw::password, row).text, stored(pw::password, row));
        EXPECT_EQ(reopened.passwords.cell(pw::password_confirm, row).text, stored(pw::password_confirm, row));
        // The length cannot be worked out from a key, so the 0 of row 1 has to come from the file.
        EXPECT_EQ(reopened.passwords.value(pw::valid_length, row), table().value(pw::valid_length, row));
    }

    struct Case {
        const char* name;
        const char* json;
        const char* stored;
    };
    const Case cases[] = {
        {"key and salt", R"({"Key": "K0=", "Salt": "S0="})", "K0=|S0="},
        {"no key", R"({"Salt": "S0="})", ""},
        {"empty object", "{}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json_document cell;
        cell.Parse(c.json);
        // Row 7 gets a password first, so an empty result shows that reading cleared the cell. A
        // salt without a key clears it as well.
        table().set_cell_text("Abcdef1!", pw::password, 7);
        table().read_json_cell(cell, pw::password, 7);
        EXPECT_EQ(stored(pw::password, 7), c.stored);
    }
}

TEST_F(PasswordsTable, APasswordSurvivesUndoFillRowCommandsAndPasteUnchanged)
{
    // The clipboard is handed to nobody: constructing it is enough for the copy and paste commands
    // to use it.
    test::memory_clipboard clipboard;
    test::memory_window window;
    doc.window = &window;
    show_in_grid();
    type("Ann", pw::user_name, 0);
    type("Abcdef1!", pw::password, 0);
    type("Abcdef1!", pw::password_confirm, 0);
    const std::vector<std::string> ann = kept(0);
    const std::vector<std::string> empty = kept(5);

    // Typing over it and undoing gives back its key, salt and confirmation.
    type("Zz9!zzzz", pw::password, 0);
    EXPECT_NE(kept(0), ann);
    // Counted after the password typed over the first one has drawn its salt. None of the commands
    // up to the comparison below may draw another.
    const int drawn = draws;
    table().undo();
    EXPECT_EQ(kept(0), ann);

    // Fill Down copies it with its confirmation, and undo takes the copies back.
    select(pw::password, 0, pw::password_confirm, 2);
    table().fill_down();
    EXPECT_EQ(kept(1), ann);
    EXPECT_EQ(kept(2), ann);
    table().undo();
    EXPECT_EQ(kept(1), empty);
    EXPECT_EQ(kept(0), ann);

    // Delete Row above it moves it up; Insert Row Above moves it back.
    select(pw::user_name, 0, pw::user_name, 0);
    // The blank row goes in at the selected row 0 and pushes the password down to row 1;
    // delete_row() then removes that blank row again.
    table().insert_row();
    EXPECT_EQ(kept(1), ann);
    EXPECT_EQ(kept(0), empty);
    table().delete_row();
    EXPECT_EQ(kept(0), ann);
    // Two commands were run, so two undos are needed: the first brings the blank row back, the
    // second takes it out.
    table().undo();
    EXPECT_EQ(kept(1), ann);
    table().undo();
    EXPECT_EQ(kept(0), ann);

    // Delete clears it; undo restores it.
    select(pw::password, 0, pw::password, 0);
    table().delete_selection();
    EXPECT_EQ(stored(pw::password, 0), "");
    table().undo();
    EXPECT_EQ(kept(0), ann);
    EXPECT_EQ(draws, drawn) << "no key was derived from the stars";

    // A copy that holds a password puts nothing on the clipboard.
    clipboard.put({}, "before");
    // The selection also holds the name, but the copy is refused as a whole, so the earlier
    // clipboard text stays.
    select(pw::user_name, 0, pw::password, 0);
    table().copy_selection(false);
    EXPECT_EQ(clipboard.stored_text, "before");

    // Text pasted over it is a new password; undo brings the old one back.
    clipboard.put({}, "Bob\tNew1!pass\r\n");
    // Only the name cell is selected; the tab in the text carries "New1!pass" on into the password
    // column beside it.
    select(pw::user_name, 0, pw::user_name, 0);
    table().paste();
    EXPECT_EQ(table().get_cell_text(pw::user_name, 0), "Bob");
    EXPECT_NE(stored(pw::password, 0), ann[0]);
    table().undo();
    EXPECT_EQ(table().get_cell_text(pw::user_name, 0), "Ann");
    EXPECT_EQ(kept(0), ann);

    // Fill Series has no series of passwords to make.
    select(pw::user_name, 0, pw::password, 2);
    // Earlier messages are dropped so that the comparison sees only what fill_series() says.
    ui.messages.clear();
    table().fill_series();
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Passwords cannot be filled as a series"});
    EXPECT_EQ(kept(1), empty);
    EXPECT_EQ(kept(0), ann);
    table().set_grid(nullptr);
    // The window is a local that is destroyed before the fixture's document, so the document must
    // not keep pointing to it.
    doc.window = nullptr;
}

TEST_F(PasswordsTable, TheSharedEditBoxShowsNoStarsToTypeOnto)
{
    test::memory_cell_editor_box box;
    show_in_grid();
    type("Ann", pw::user_name, 0);
    type("Abcdef1!", pw::password, 0);
    // An edit box filled with the stars would turn them into part of the new password, so the box
    // opens empty and masked.
    table().show_cell_in_editor(pw::password, 0);
    EXPECT_EQ(box.content, "");
    EXPECT_TRUE(box.masked);
    table().show_cell_in_editor(pw::user_name, 0);
    EXPECT_EQ(box.content, "Ann");
    table().set_grid(nullptr);
}

}  // namespace
}  // namespace zk46
