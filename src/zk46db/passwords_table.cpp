/*
 * Keeps account passwords as PBKDF2 keys with random salts and judges each account by its password
 * and rights. Typed text goes through set_cell_text to store_password or store_confirmation, while
 * loaded and carried values arrive already derived and bypass both. Whether a password is all
 * digits, of valid length and strong can be told from the clear text alone, so those answers are
 * worked out at typing time and kept as flags in the row. is_cell_valid, validate_cell and check
 * then work from the flags and from comparing keys. A password must be stored before its
 * confirmation, which is derived with the password's salt.
 */
#include "zk46db/passwords_table.h"

#include "table/gendb.h"
#include "table/json.h"
#include "util/password.h"
#include "util/results.h"

#include <algorithm>

namespace zk46 {

namespace {

constexpr std::uint32_t yes = 1;

constexpr column_def password_columns[] = {
    {.name = "User ID", .type = ft_int, .flags = cf_key | 9, .width = 30, .form_width = 100},
    {.name = "User Name", .type = ft_string, .flags = 20, .width = 75, .form_width = 100},
    {.name = "Password", .type = ft_string, .flags = cf_password, .width = 75, .form_width = 100},
    {.name = "Password is digits only", .type = ft_bool},
    {.name = "Password is valid length", .type = ft_bool, .flags = yes},
    {.name = "Password is strong", .type = ft_bool, .flags = yes},
    {.name = "Password Confirm", .type = ft_string, .flags = cf_password, .width = 75, .form_width = 100},
    {.name = "Site Specific Configuration", .type = ft_bool, .width = 65},
    {.name = "Firmware Programming", .type = ft_bool, .width = 65},
    {.name = "Date/Recall", .type = ft_bool, .width = 60},
    {.name = "Diagnostics", .type = ft_bool, .width = 60},
    {.name = "LCD Level 3", .type = ft_bool, .width = 60},
};
// The columns are addressed by the header's enum, so a column added to one list must be added at
// the same place in the other.
static_assert(std::size(password_columns) == Tzk46_passwords_table::column_total);

// The same eight stars whatever the password's length, so the display does not give the length
// away.
constexpr const char* hidden_password_text = "********";
// Between the parts of a carried password; no Base64 text holds it.
constexpr char carried_separator = '\n';
// The digits_only, valid_length and strong flags, in the order get_carried_text writes them and
// set_carried_text reads them.
constexpr std::size_t derived_flag_count = 3;

// Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) are skipped, so an accented
// letter of two bytes counts as one.
std::size_t character_count(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string_view string_of(const json_value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// The stored password "key|salt" split at its bar; empty parts when it has none.
bool split_stored_password(std::string_view stored, std::string_view& key, std::string_view& salt)
{
    // Base64 has no bar in its alphabet, so the first bar is the one between key and salt.
    const std::size_t bar = stored.find('|');
    if (bar == std::string_view::npos)
        return false;
    key = stored.substr(0, bar);
    salt = stored.substr(bar + 1);
    return true;
}

// The same text and salt give the same key, which is what lets a confirmation be compared without
// keeping the text. The raw key is wiped once encoded.
std::string derived_key_text(std::string_view text, std::span<const char> salt)
{
    vec<char> key = pbkdf2_sha1(text, salt, Tzk46_passwords_table::key_iterations);
    std::string encoded = base64_encode(key);
    wipe(key);
    return encoded;
}

}  // namespace

Tzk46_passwords_table::Tzk46_passwords_table()
    : Tzk46_cell_table("Passwords", password_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(user_id, 0);
}

bool Tzk46_passwords_table::set_cell_text(std::string_view text, int col, int row)
{
    if (col == password) {
        store_password(text, row);
        return true;
    }
    if (col == password_confirm) {
        store_confirmation(text, row);
        return true;
    }
    return Tzk46_cell_table::set_cell_text(text, col, row);
}

// The flags are left alone here, because they cannot be worked out from a key.
bool Tzk46_passwords_table::set_cell_text_value(std::string text, int col, int row)
{
    if (col == password || col == password_confirm) {
        cell(col, row).text = std::move(text);
        return true;
    }
    return Tzk46_cell_table::set_cell_text_value(std::move(text), col, row);
}

void Tzk46_passwords_table::store_password(std::string_view text, int row)
{
    // No password counts as not digits, of valid length and strong, so an unused account fails
    // neither the length rule nor the strength advice. No salt is drawn and no key derived.
    if (text.empty()) {
        cell(digits_only, row).value = 0;
        cell(valid_length, row).value = 1;
        cell(strong, row).value = 1;
        cell(password, row).text.clear();
        return;
    }
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t length = character_count(text);
    // Derive first: a failure leaves the row as it was.
    const vec<char> salt = random_bytes(salt_bytes);
    std::string stored = derived_key_text(text, salt) + "|" + base64_encode(salt);
    cell(digits_only, row).value = digits ? 1 : 0;
    // Up to 8 characters when all are digits, otherwise up to 20: "123456789" is too long, while
    // "12345678a" is measured against 20 and fits. The password is stored even when too long;
    // is_cell_valid reports it from this flag.
    cell(valid_length, row).value = length <= (digits ? 8u : 20u) ? 1 : 0;
    // Digits alone are strong from five on: "1234" is not, "12345" is.
    cell(strong, row).value = (digits ? length > 4 : is_strong_password(text)) ? 1 : 0;
    cell(password, row).text = std::move(stored);
    // The confirmation no longer matches. A typed or pasted password is
    // recorded for undo (a paste records its own cells), so the
    // confirmation it empties is recorded with it.
    if (document && !cell(password_confirm, row).text.empty() && (!document->undo_recording_off || pasting))
        push_undo(get_carried_text(password_confirm, row), password_confirm, row);
    // An empty text reaches store_confirmation, which clears the cell, so the user has to confirm
    // the new password.
    set_cell_text("", password_confirm, row);
}

// Derives the confirmation with the salt of the stored password, so equal texts give equal keys.
// Without a password there is no salt to use and the confirmation is dropped.
void Tzk46_passwords_table::store_confirmation(std::string_view text, int row)
{
    std::string_view key;
    std::string_view salt;
    if (text.empty() || !split_stored_password(cell(password, row).text, key, salt)) {
        cell(password_confirm, row).text.clear();
        return;
    }
    cell(password_confirm, row).text = derived_key_text(text, base64_decode(salt));
}

std::string Tzk46_passwords_table::get_cell_text(int col, int row)
{
    if ((col == password || col == password_confirm) && !cell(col, row).text.empty())
        return hidden_password_text;
    return Tzk46_cell_table::get_cell_text(col, row);
}

std::string Tzk46_passwords_table::get_cell_save_text(int col, int row)
{
    // The stored key and salt, never the stars: the text form must keep them.
    if (col == password || col == password_confirm)
        return cell(col, row).text;
    return Tzk46_cell_table::get_cell_save_text(col, row);
}

void Tzk46_passwords_table::write_json_cell(json_value& out, int col, int row, json_allocator& allocator)
{
    if (col == password) {
        // An account without a password is written as an empty object, which read_json_cell takes
        // back as no password.
        out.SetObject();
        std::string_view key;
        std::string_view salt;
        if (split_stored_password(cell(password, row).text, key, salt)) {
            out.AddMember("Key", json_value(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator),
                          allocator);
            out.AddMember("Salt", json_value(salt.data(), static_cast<rapidjson::SizeType>(salt.size()), allocator),
                          allocator);
        }
        return;
    }
    if (col == password_confirm) {
        const std::string& text = cell(col, row).text;
        out.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
        return;
    }
    Tzk46_cell_table::write_json_cell(out, col, row, allocator);
}

void Tzk46_passwords_table::read_json_cell(const json_value& value, int col, int row)
{
    if (col == password) {
        const auto key = value.FindMember("Key");
        if (key == value.MemberEnd()) {
            set_cell_text_value({}, col, row);
            return;
        }
        std::string stored(string_of(key->value));
        stored += '|';
        const auto salt = value.FindMember("Salt");
        // A missing salt still leaves the bar in place, so the text splits into its key and an
        // empty salt.
        if (salt != value.MemberEnd())
            stored += string_of(salt->value);
        set_cell_text_value(std::move(stored), col, row);
        return;
    }
    Tzk46_cell_table::read_json_cell(value, col, row);
}

std::string Tzk46_passwords_table::get_carried_text(int col, int row)
{
    if (col == password_confirm)
        return cell(col, row).text;
    if (col != password)
        return Tzk46_cell_table::get_carried_text(col, row);
    // key|salt, then the three flags worked out from the typed text.
    std::string text = cell(password, row).text;
    // A strong password of letters with a valid length is carried as key|salt, the separator and
    // then "011".
    text += carried_separator;
    for (const int flag : {digits_only, valid_length, strong})
        text += value(flag, row) != 0 ? '1' : '0';
    return text;
}

bool Tzk46_passwords_table::set_carried_text(std::string_view text, int col, int row)
{
    if (col == password_confirm) {
        cell(col, row).text.assign(text);
        return true;
    }
    // A row the row commands leave empty has the flags of an empty password.
    if ((col == digits_only || col == valid_length || col == strong) && text.empty()) {
        cell(col, row).value = get_default_value(col, row);
        return true;
    }
    if (col != password)
        return Tzk46_cell_table::set_carried_text(text, col, row);
    // Goes through store_password so the flags are reset together with the text.
    if (text.empty()) {
        store_password({}, row);
        return true;
    }
    const std::size_t separator = text.find(carried_separator);
    // The length must fit exactly and the flags must be 0 or 1. Both tests come before the first
    // write, so a refused text leaves the row as it was.
    if (separator == std::string_view::npos || text.size() != separator + 1 + derived_flag_count)
        return false;
    const std::string_view flags = text.substr(separator + 1);
    if (flags.find_first_not_of("01") != std::string_view::npos)
        return false;
    // Written straight to the cells: store_password would derive a key from the key and empty the
    // confirmation.
    cell(password, row).text.assign(text.substr(0, separator));
    cell(digits_only, row).value = flags[0] - '0';
    cell(valid_length, row).value = flags[1] - '0';
    cell(strong, row).value = flags[2] - '0';
    return true;
}

bool Tzk46_passwords_table::has_access_right(int row)
{
    // Relies on the access rights standing together in the enum, from site_configuration to
    // lcd_level_3.
    for (int col = site_configuration; col <= lcd_level_3; ++col)
        if (value(col, row) != 0)
            return true;
    return false;
}

bool Tzk46_passwords_table::is_cell_valid(int col, int row)
{
    switch (col) {
    // An empty password is accepted while the account has neither a name nor a right. LCD level 3
    // demands a password of digits, whatever other rights the account has.
    case password: {
        const bool empty = cell(password, row).text.empty();
        if (empty && (!cell(user_name, row).text.empty() || has_access_right(row)))
            return false;
        if (value(valid_length, row) == 0)
            return false;
        return !(value(lcd_level_3, row) != 0 && value(digits_only, row) == 0);
    }
    case password_confirm: {
        std::string_view key;
        std::string_view salt;
        // With a password stored, an empty confirmation differs from its key and is invalid. With
        // none stored there is nothing to confirm.
        return !split_stored_password(cell(password, row).text, key, salt) || cell(password_confirm, row).text == key;
    }
    case date_recall:
        return !(value(diagnostics, row) != 0 && value(date_recall, row) == 0);
    default:
        return Tzk46_cell_table::is_cell_valid(col, row);
    }
}

// Gives the reason for the cells that is_cell_valid refuses. The LCD rule is asked before the
// length, so a password of 25 letters on an LCD level 3 account is reported for its letters first.
std::string Tzk46_passwords_table::validate_cell(int col, int row)
{
    switch (col) {
    case password:
        if (cell(password, row).text.empty())
            return "Empty password not permitted";
        if (value(lcd_level_3, row) != 0 && value(digits_only, row) == 0)
            return "Only digits can be entered on LCD for password";
        if (value(valid_length, row) != 0)
            return Tzk46_cell_table::validate_cell(col, row);
        // The digits flag picks the limit to name, as it picked the limit in store_password.
        return value(digits_only, row) != 0 ? "Maximum of 8 digits allowed" : "Maximum of 20 characters allowed";
    case password_confirm:
        return is_cell_valid(col, row) ? std::string() : "Passwords don't match";
    case date_recall:
        return is_cell_valid(col, row) ? std::string() : "Date/Recall must be ticked when Diagnostics is ticked";
    default:
        return Tzk46_cell_table::validate_cell(col, row);
    }
}

// Weak passwords and odd combinations of rights are listed in the results and do not stop the
// check. Having no account with site configuration access raises an error, after the whole list
// has been written.
bool Tzk46_passwords_table::check()
{
    bool site_account = false;
    for (int row = 0; row < row_total; ++row) {
        // A row with neither name nor password is an unused account. If it has rights,
        // is_cell_valid refuses its password cell instead.
        if (cell(user_name, row).text.empty() && cell(password, row).text.empty())
            continue;
        const int id = value(user_id, row);
        if (!has_access_right(row))
            results_printf("User ID %d has no access rights", id);
        // LCD level 3 is not among these rights: an account with that right alone may go without a
        // name.
        if (cell(user_name, row).text.empty() &&
            (value(site_configuration, row) != 0 || value(firmware_programming, row) != 0 ||
             value(date_recall, row) != 0 || value(diagnostics, row) != 0))
            results_printf("User ID %d has empty user name, but has access rights that require it", id);
        // Digits are accepted as strong enough on an account with LCD level 3, which can have
        // nothing else. Elsewhere "12345" is reported although its strong flag is set.
        if (value(strong, row) == 0 || (value(digits_only, row) != 0 && value(lcd_level_3, row) == 0))
            results_printf("User ID %d password does not meet recommended password strength requirements.", id);
        if (value(site_configuration, row) != 0)
            site_account = true;
    }
    if (!site_account)
        throw_check_error(user_id, 0, "No account present with site specification configuration access");
    return Tzk46_cell_table::check();
}

// The three flags follow from the password text in store_password, so they are not stops for
// typing.
bool Tzk46_passwords_table::is_tab_enabled(int col)
{
    return col != digits_only && col != valid_length && col != strong;
}

bool Tzk46_passwords_table::is_column_printable(int col)
{
    return col != digits_only && Tzk46_cell_table::is_column_printable(col);
}

}  // namespace zk46
