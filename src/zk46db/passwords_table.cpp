#include "zk46db/passwords_table.h"

#include "table/json.h"
#include "util/password.h"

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
static_assert(std::size(password_columns) == Tzk46_passwords_table::column_total);

constexpr const char* hidden_password_text = "********";

std::string_view string_of(const json_value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// The stored password "key|salt" split at its bar; empty parts when it has none.
bool split_stored_password(std::string_view stored, std::string_view& key, std::string_view& salt)
{
    const std::size_t bar = stored.find('|');
    if (bar == std::string_view::npos)
        return false;
    key = stored.substr(0, bar);
    salt = stored.substr(bar + 1);
    return true;
}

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
    if (text.empty()) {
        cell(digits_only, row).value = 0;
        cell(valid_length, row).value = 1;
        cell(strong, row).value = 1;
        cell(password, row).text.clear();
        return;
    }
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Derive first: a failure leaves the row as it was.
    const vec<char> salt = random_bytes(salt_bytes);
    std::string stored = derived_key_text(text, salt) + "|" + base64_encode(salt);
    cell(digits_only, row).value = digits ? 1 : 0;
    cell(valid_length, row).value = text.size() <= (digits ? 8u : 20u) ? 1 : 0;
    cell(strong, row).value = (digits ? text.size() > 4 : is_strong_password(text)) ? 1 : 0;
    cell(password, row).text = std::move(stored);
    set_cell_text("", password_confirm, row);
}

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
        if (salt != value.MemberEnd())
            stored += string_of(salt->value);
        set_cell_text_value(std::move(stored), col, row);
        return;
    }
    Tzk46_cell_table::read_json_cell(value, col, row);
}

bool Tzk46_passwords_table::is_tab_enabled(int col)
{
    return col != digits_only && col != valid_length && col != strong;
}

bool Tzk46_passwords_table::is_column_printable(int col)
{
    return col != digits_only && Tzk46_cell_table::is_column_printable(col);
}

}  // namespace zk46
