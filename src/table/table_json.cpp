// The configuration JSON form of one table: its value, its rows and cells,
// and list items.
#include "table/base_table.h"

#include "table/gendb.h"

#include "util/results.h"
#include "platform/exception.h"
#include "util/int_text.h"
#include "util/scoped_flag.h"
#include "util/scoped_value.h"
#include "util/text_case.h"
#include "platform/ui.h"
#include "table/json.h"
#include "table/keys.h"
#include "table/number_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace zk46 {

namespace {

constexpr const char* subrows_member = "Subrows";

std::string_view string_of(const json_value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// The group each column's cell goes into: a column with a group text starts
// a group, the columns after it stay in it until the next group text (an
// empty one ends it). Worked out once per table, not once per row.
std::vector<std::string> json_groups_of_columns(Tbase_table& table)
{
    const int cols = table.get_column_count();
    std::vector<std::string> groups(static_cast<std::size_t>(cols));
    std::string current;
    for (int c = 0; c < cols; ++c) {
        if (const char* group = table.get_json_group(c))
            current = make_key(group);
        groups[static_cast<std::size_t>(c)] = current;
    }
    return groups;
}

// The key columns of rows read from JSON: the table's key column, or column 0
// when it carries the key flag; the column after it when that one does too.
int json_key_columns(Tbase_table& table, int& second)
{
    int first = table.get_key_column();
    if (first < 0 && table.get_column_count() > 0 && (table.get_column_flags(0) & cf_key))
        first = 0;
    second = -1;
    if (first >= 0 && first + 1 < table.get_column_count() && (table.get_column_flags(first + 1) & cf_key))
        second = first + 1;
    return first;
}

// A list's numbers are never negative: as text, the sign would read as a
// separator or be dropped ("1, -5" is the range 1-5), and the cell would hold
// another list than the file. Refused like a value of the wrong kind.
int list_number(const json_value& value)
{
    const int number = value.GetInt();
    if (number < 0)
        throw_json_assert("expected numbers of 0 or more");
    return number;
}

// What format_list_item(col, read_json_item(value)) gives, appended without
// building the item: the numbers, then letters when the last element is a
// text; an element of another kind raises as there.
void append_json_list_item(std::string& out, const json_value& value, const Tbase_table::Tlist_item_form& form)
{
    const auto elements = value.GetArray();
    const rapidjson::SizeType count = elements.Size();
    const bool lettered = count > 0 && elements[count - 1].IsString();
    const rapidjson::SizeType numbers = lettered ? count - 1 : count;
    const std::string_view prefix = lettered ? string_of(elements[count - 1]) : std::string_view();
    if (!form.suffix)
        out += prefix;
    for (rapidjson::SizeType i = 0; i < numbers; ++i) {
        const int number = list_number(elements[i]);
        if (i > 0)
            out += form.separator;
        append_int(out, number);
    }
    if (form.suffix)
        out += prefix;
}

// What write_json_item(out, parse_list_item(col, text)) writes, without
// building the item: the numbers, then the letters when there are any.
void write_json_list_item(json_value& out, std::string_view text, const Tbase_table::Tlist_item_form& form,
                          json_allocator& allocator)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    const auto read_letters = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && is_ascii_letter(text[pos]))
            ++pos;
        return text.substr(start, pos - start);
    };
    std::string_view prefix = read_letters();
    // Room for the parts of a sub-point and its letters: the array grows to
    // sixteen values at its first value otherwise.
    out.SetArray();
    out.Reserve(4, allocator);
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        out.PushBack(read_digit_run(text, pos), allocator);
        if (pos < text.size() && form.separates(text[pos]))
            ++pos;
    }
    // Letters after the numbers, as in 12B, when none came before them.
    if (prefix.empty())
        prefix = read_letters();
    if (!prefix.empty())
        out.PushBack(json_string_copy(prefix, allocator), allocator);
}

// Keys as the index holds them. Texts compare without regard to case, so
// they are kept folded, with their length in front; numbers are their four
// bytes. So two parts can never run into each other.
enum class Tkey_kind { none, blank, plain };

Tkey_kind append_key_text(std::string& key, std::string_view text)
{
    // The length in one byte, or 255 and its four bytes: short names keep
    // their key within the string's own storage.
    const auto length = static_cast<std::uint32_t>(text.size());
    const std::size_t length_size = length < 255 ? 1 : 1 + sizeof length;
    // One resize for the whole part: the key is made for every row read.
    const std::size_t start = key.size();
    key.resize(start + length_size + 1 + text.size());
    char* out = key.data() + start;
    if (length < 255) {
        *out++ = static_cast<char>(length);
    } else {
        *out++ = static_cast<char>(255);
        std::memcpy(out, &length, sizeof length);
        out += sizeof length;
    }
    *out++ = 's';
    for (const char c : text)
        *out++ = ascii_upper(c);
    return text.empty() ? Tkey_kind::blank : Tkey_kind::plain;
}

void append_key_number(std::string& key, int number)
{
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key += 'i';
    key.append(bytes, sizeof bytes);
}

// The key of a model row: what it matches is nothing (a key column of another
// kind), rows by an empty name (rare, and kept out of the index), or rows by
// name or number.
Tkey_kind row_key(Tbase_table& table, int first, int second, int row, std::string& key)
{
    key.clear();
    Tkey_kind kind = Tkey_kind::plain;
    for (const int col : {first, second}) {
        if (col < 0)
            continue;
        switch (table.column_info(col).type) {
        case ft_string:
            if (append_key_text(key, table.get_cell_text(col, row)) == Tkey_kind::blank)
                kind = Tkey_kind::blank;
            break;
        case ft_int:
            append_key_number(key, table.get_cell_value(col, row));
            break;
        default:
            return Tkey_kind::none;
        }
    }
    return kind;
}

// What a load cannot place is lost at the next save unless the user knows.
void note_left_out(Tbase_table& table)
{
    if (table.document)
        table.document->note_left_out();
}

}  // namespace

// Rows by key while a table is read: open addressing over hashes of the
// rows' keys, one slot per row, so that finding, adding and moving a row
// costs no allocation. Rows with equal keys share a probe chain.
class Tkey_index {
public:
    void reset(int rows)
    {
        std::size_t capacity = 16;
        while (capacity < static_cast<std::size_t>(rows) * 2)
            capacity *= 2;
        slots.assign(capacity, {0, empty_slot});
        row_keys.assign(static_cast<std::size_t>(rows), {});
        taken = 0;
    }

    [[nodiscard]] const std::string& key_of(int row) const { return row_keys[static_cast<std::size_t>(row)]; }

    // The last row with the key, or the first; -1 when there is none.
    [[nodiscard]] int find(const std::string& key, bool last) const
    {
        const std::uint64_t hash = hash_of(key);
        int found = -1;
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const slot& s = slots[i];
            if (s.row == empty_slot)
                return found;
            if (s.row >= 0 && s.hash == hash && key_of(s.row) == key &&
                (found < 0 || (last ? s.row > found : s.row < found)))
                found = s.row;
        }
    }

    void insert(int row, const std::string& key)
    {
        if ((taken + 1) * 4 > slots.size() * 3)
            rebuild();
        row_keys[static_cast<std::size_t>(row)] = key;
        const std::uint64_t hash = hash_of(key);
        std::size_t i = hash & mask();
        while (slots[i].row >= 0)
            i = (i + 1) & mask();
        if (slots[i].row == empty_slot)
            ++taken;
        slots[i] = {hash, row};
    }

    void erase(int row)
    {
        const std::string& key = key_of(row);
        for (std::size_t i = hash_of(key) & mask(); slots[i].row != empty_slot; i = (i + 1) & mask()) {
            if (slots[i].row == row) {
                slots[i].row = removed_slot;
                break;
            }
        }
        row_keys[static_cast<std::size_t>(row)].clear();
    }

private:
    static constexpr int empty_slot = -1;
    // Keeps a probe chain going past a row that left it.
    static constexpr int removed_slot = -2;

    struct slot {
        std::uint64_t hash;
        int row;
    };

    // Keys are short (a length, a letter and a name or four bytes): eight
    // bytes at a time, mixed by a multiplication, cost a fraction of the
    // library's string hash.
    static std::uint64_t hash_of(const std::string& key)
    {
        constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15u;
        std::uint64_t hash = key.size();
        std::size_t i = 0;
        for (; i + 8 <= key.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, key.data() + i, sizeof word);
            hash = (hash ^ word) * multiplier;
            hash ^= hash >> 29;
        }
        // The last bytes: a fixed-size load where the key is long enough.
        std::uint64_t tail = 0;
        if (key.size() >= 8)
            std::memcpy(&tail, key.data() + key.size() - 8, sizeof tail);
        else
            for (; i < key.size(); ++i)
                tail = (tail << 8) | static_cast<unsigned char>(key[i]);
        hash = (hash ^ tail) * multiplier;
        // Every input bit reaches the low bits, which pick the slot.
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDu;
        return hash ^ (hash >> 33);
    }
    [[nodiscard]] std::size_t mask() const { return slots.size() - 1; }

    // Drops the slots of rows that left, once they fill a quarter of the table.
    void rebuild()
    {
        for (slot& s : slots)
            s = {0, empty_slot};
        taken = 0;
        for (std::size_t r = 0; r < row_keys.size(); ++r) {
            if (row_keys[r].empty())
                continue;
            const std::uint64_t hash = hash_of(row_keys[r]);
            std::size_t i = hash & mask();
            while (slots[i].row != empty_slot)
                i = (i + 1) & mask();
            slots[i] = {hash, static_cast<int>(r)};
            ++taken;
        }
    }

    std::vector<slot> slots;
    // Per row the key it is indexed under; empty for a row not in the index.
    std::vector<std::string> row_keys;
    // Slots holding a row or the mark of one that left.
    std::size_t taken = 0;
};

// While a table's list of rows is read: rows found by key without a pass over
// every row for every row read, and members found by column in the order
// they usually come.
struct Tjson_read_context {
    explicit Tjson_read_context(Tbase_table& table) : table(table)
    {
        first_key = json_key_columns(table, second_key);
        const int cols = table.get_column_count();
        column_keys.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c)
            column_keys.push_back(table.get_column_key(c));
        for (int a = 0; a < cols && !duplicate_column_keys; ++a)
            for (int b = a + 1; b < cols && !duplicate_column_keys; ++b)
                duplicate_column_keys = equal_ignoring_case(column_keys[a], column_keys[b]);
        for (int c = 0; c < cols; ++c) {
            const char* group = table.get_json_group(c);
            if (!group)
                continue;
            std::string key = make_key(group);
            const bool known = std::any_of(groups.begin(), groups.end(), [&](const Tgroup& g) {
                return equal_ignoring_case(g.key, key);
            });
            if (key.empty() || known)
                continue;
            const bool names_column = std::any_of(column_keys.begin(), column_keys.end(), [&](std::string_view k) {
                return equal_ignoring_case(k, key);
            });
            groups.push_back({std::move(key), c, names_column});
        }
        if (first_key < 0)
            return;
        const int rows = table.get_row_count();
        index.reset(rows);
        for (int r = 0; r < rows; ++r)
            update_row(r);
    }

    // The column after the last one found when the member names it exactly
    // (which find_column_by_key would find first); else -1.
    [[nodiscard]] int next_column_named(std::string_view name)
    {
        const auto next = static_cast<std::size_t>(next_column);
        if (duplicate_column_keys || next >= column_keys.size() || name.empty() || !is_ascii_alnum(name[0]) ||
            column_keys[next] != name)
            return -1;
        return next_column++;
    }
    // The first column of the group a member names when no column has that
    // name too, so that the member needs no search of the columns; else -1.
    [[nodiscard]] int group_naming_no_column(std::string_view name) const
    {
        for (const Tgroup& group : groups)
            if (equal_ignoring_case(group.key, name))
                return group.names_column ? -1 : group.start;
        return -1;
    }
    // The last row with the key, or with two key columns the first; -1 for none.
    [[nodiscard]] int row_with_key(const std::string& key) const { return index.find(key, second_key < 0); }

    // Follows a row whose key cells may have been stored.
    void update_row(int row)
    {
        const bool indexed = row_key(table, first_key, second_key, row, key_buffer) == Tkey_kind::plain;
        const std::string& kept = index.key_of(row);
        if (indexed && kept == key_buffer)
            return;
        if (!kept.empty())
            index.erase(row);
        if (indexed)
            index.insert(row, key_buffer);
    }

    Tbase_table& table;
    int first_key = -1;
    int second_key = -1;
    // The column keys, asked once: they stay as they are while the table is read.
    std::vector<std::string_view> column_keys;
    bool duplicate_column_keys = false;
    // The column after the last one found: members come in column order.
    int next_column = 0;
    // Group keys with the column that starts each.
    struct Tgroup {
        std::string key;
        int start;
        // Some column's key is the group's name too: that column wins.
        bool names_column;
    };
    std::vector<Tgroup> groups;
    Tkey_index index;
    std::string key_buffer;
    // The key the row object being read was placed by, as the index holds keys.
    std::string placement_key;
};

// Where a row object went and by what.
struct Tjson_placement {
    bool skip = false;
    // No row had its key: it went to its position in the list.
    bool by_position = false;
    // Its key is empty, which the index of keys leaves out.
    bool blank_key = false;
    // Found by its key, not by position.
    bool found = false;
    // Key members that would give the row another key than it has are not
    // stored: such a row would read back elsewhere, over another row.
    bool keep_key = false;
    // The first key member not stored.
    const json_value* refused_member = nullptr;
    int first_key = -1;
    int second_key = -1;
    // The key members, for the report.
    const json_value* first_member = nullptr;
    const json_value* second_member = nullptr;
};

// Writing.

bool Tbase_table::write_json_to(Tjson_pretty_output& output)
{
    return false;
}

void Tbase_table::write_json(json_document& document)
{
    json_allocator& allocator = document.GetAllocator();
    json_value value;
    if (text_control) {
        value.SetObject();
        value.AddMember("Locked", json_value(text_locked), allocator);
        json_value lines(rapidjson::kArrayType);
        const std::vector<std::string>& text_lines = text_control->lines();
        lines.Reserve(static_cast<rapidjson::SizeType>(text_lines.size()), allocator);
        for (const std::string& line : text_lines)
            lines.PushBack(json_string_copy(line, allocator), allocator);
        value.AddMember("Lines", lines, allocator);
    } else if (get_row_count() == 1) {
        value.SetObject();
        write_json_row(value, allocator, 0);
    } else {
        const std::vector<std::string> groups = json_groups_of_columns(*this);
        const Tscoped_value<const std::vector<std::string>*> writing(json_writing_groups, &groups);
        value.SetArray();
        write_json_rows(value, allocator);
    }
    document.AddMember(json_string_copy(get_key(), allocator), value, allocator);
}

void Tbase_table::write_json_rows(json_value& rows, json_allocator& allocator)
{
    const int row_total = get_row_count();
    int r = 0;
    while (r < row_total) {
        if (!is_row_saved(r)) {
            ++r;
            continue;
        }
        json_value object(rapidjson::kObjectType);
        write_json_row(object, allocator, r);
        int next = r + 1;
        if (has_subrows(r)) {
            json_value subrows(rapidjson::kArrayType);
            for (; next < row_total && get_subrow_index(next) != 0; ++next) {
                if (!is_row_saved(next))
                    continue;
                json_value sub(rapidjson::kObjectType);
                write_json_row(sub, allocator, next);
                subrows.PushBack(sub, allocator);
            }
            object.AddMember(rapidjson::StringRef(subrows_member), subrows, allocator);
        }
        rows.PushBack(object, allocator);
        r = next;
    }
}

std::string_view Tbase_table::saved_column_key(int col)
{
    const std::string_view key = get_column_key(col);
    if (key.empty()) {
        std::string message = "Trying to save data in column ";
        append_int(message, col);
        message += " which has no name\nTable ";
        message += get_title();
        show_error(message);
    }
    return key;
}

void Tbase_table::write_json_row(json_value& object, json_allocator& allocator, int row)
{
    std::vector<std::string> own_groups;
    if (!json_writing_groups)
        own_groups = json_groups_of_columns(*this);
    const std::vector<std::string>& groups = json_writing_groups ? *json_writing_groups : own_groups;
    const int cols = get_column_count();
    for (int c = 0; c < cols; ++c) {
        if (!is_cell_saved(c, row))
            continue;
        const std::string_view key = saved_column_key(c);
        if (key.empty())
            continue;
        json_value cell;
        write_json_cell(cell, c, row, allocator);
        // The name refers to the column key the table keeps: the values are
        // written out while the table stands, and copying every name of
        // every row would cost as much as writing it.
        json_value name(rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
        const std::string& group = groups[static_cast<std::size_t>(c)];
        if (group.empty()) {
            object.AddMember(name, cell, allocator);
            continue;
        }
        // Later cells of the group, also of a separate run of columns of the
        // same group, join the object made for its first saved cell.
        auto member = std::find_if(object.MemberBegin(), object.MemberEnd(), [&](const auto& m) {
            return m.value.IsObject() && string_of(m.name) == group;
        });
        if (member == object.MemberEnd()) {
            object.AddMember(json_string_copy(group, allocator), json_value(rapidjson::kObjectType), allocator);
            member = object.MemberEnd() - 1;
        }
        member->value.AddMember(name, cell, allocator);
    }
}

void Tbase_table::write_json_cell(json_value& out, int col, int row, json_allocator& allocator)
{
    const std::uint32_t flags = column_info(col).flags;
    switch (column_info(col).type) {
    case ft_int: {
        const int value = get_cell_value(col, row);
        if (const char* word = int_value_word(value, flags))
            out.SetString(rapidjson::StringRef(word));
        else
            out.SetInt(value);
        return;
    }
    case ft_choice: {
        const std::string text = get_cell_text(col, row);
        out.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
        return;
    }
    case ft_bool:
        if (get_cell_value(col, row) != 0)
            out.SetBool(true);
        else if (flags & cf_blank_zero)
            out.SetString(rapidjson::StringRef(""));
        else
            out.SetBool(false);
        return;
    case ft_string:
        break;
    default:
        out.SetNull();
        return;
    }

    if (flags & cf_list) {
        if (!(flags & cf_reference)) {
            write_number_list(out, col, row, allocator);
            return;
        }
        const std::string text = get_cell_text(col, row);
        const Tlist_item_form form = list_item_form(col);
        out.SetArray();
        std::size_t pos = 0;
        std::string_view token;
        while (next_list_token(text, pos, token)) {
            json_value item;
            write_json_list_item(item, token, form, allocator);
            out.PushBack(item, allocator);
        }
        return;
    }
    if (flags & cf_reference) {
        write_json_list_item(out, get_cell_save_text(col, row), list_item_form(col), allocator);
        return;
    }
    if (flags & cf_multiline) {
        const std::string text = get_cell_text(col, row);
        out.SetArray();
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find("\r\n", start);
            out.PushBack(json_string_copy(std::string_view(text).substr(start, end - start), allocator), allocator);
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return;
    }
    const std::string text = get_cell_save_text(col, row);
    out.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

void Tbase_table::write_number_list(json_value& out, int col, int row, json_allocator& allocator)
{
    const std::string text = get_cell_text(col, row);
    // Reused from cell to cell: a save writes thousands of lists.
    thread_local std::vector<Tlist_number> numbers;
    numbers.clear();
    const Tlist_fault fault = scan_json_number_list(text, (column_info(col).flags & cf_disabled) != 0,
                                                    get_min_value(col, row), get_max_value(col, row), &numbers);
    if (writer_refuses(fault)) {
        // The panel would take a refused value for another; the save stops
        // and says which cell to mend.
        std::string message = fault == Tlist_fault::non_digit ? "Non-digit" : "Out-of-range";
        message += " in list \"";
        message += text;
        message += "\"\nTable ";
        message += get_title();
        message += ", row ";
        append_int(message, row + 1);
        message += ", column ";
        message += get_column_name(col);
        throw Exception(message);
    }
    out.SetArray();
    out.Reserve(static_cast<rapidjson::SizeType>(numbers.size()), allocator);
    for (const Tlist_number& number : numbers) {
        if (!number.is_range) {
            out.PushBack(number.first, allocator);
            continue;
        }
        json_value range(rapidjson::kObjectType);
        range.AddMember("First", number.first, allocator);
        range.AddMember("Last", number.last, allocator);
        out.PushBack(range, allocator);
    }
}

void Tbase_table::write_json_item(json_value& out, const Tcell_item& item, json_allocator& allocator)
{
    out.SetArray();
    out.Reserve(static_cast<rapidjson::SizeType>(item.numbers.size() + 1), allocator);
    for (const int number : item.numbers)
        out.PushBack(number, allocator);
    if (!item.prefix.empty())
        out.PushBack(json_string_copy(item.prefix, allocator), allocator);
}

// Reading.

void Tbase_table::read_json(const json_value& value)
{
    if (text_control) {
        bool locked = false;
        const auto member = value.FindMember("Locked");
        if (member != value.MemberEnd())
            locked = member->value.GetBool();
        text_locked = locked;
        text_control->set_locked(locked);
        for (const json_value& line : value["Lines"].GetArray())
            text_control->append_line(std::string(string_of(line)));
        text_control->select(0, 0);
        return;
    }
    if (get_row_count() == 1) {
        read_json_row(value, 0);
        return;
    }
    Tjson_read_context context(*this);
    const Tscoped_value<Tjson_read_context*> reading(json_reading, &context);
    // A row that matches no row by its keys goes to the row at its place in
    // the file, sub-rows counted: they follow their main row.
    int position = 0;
    for (const json_value& element : value.GetArray()) {
        read_json_row_reporting(element, position++);
        if (!element.IsObject())
            continue;
        const auto subrows = element.FindMember(subrows_member);
        if (subrows == element.MemberEnd())
            continue;
        if (!subrows->value.IsArray()) {
            results_printf("Table %s, entry %d: sub-rows not read (expected a list)", get_title().c_str(), position);
            note_left_out(*this);
            continue;
        }
        for (const json_value& sub : subrows->value.GetArray())
            read_json_row_reporting(sub, position++);
    }
}

void Tbase_table::read_json_row_reporting(const json_value& object, int row)
{
    // A row of the wrong kind is reported and the others are read.
    try {
        read_json_row(object, row);
    } catch (const JsonAssertException& e) {
        results_printf("Table %s, entry %d not read (%s)", get_title().c_str(), row + 1,
                       expected_in_words(e.what()).c_str());
        note_left_out(*this);
    }
}

void Tbase_table::read_json_row(const json_value& object, int row)
{
    Tscoped_flag guard(loading);
    if (!object.IsObject())
        throw_json_assert("IsObject()");
    Tjson_placement placement;
    const int target = find_json_target_row(object, row, placement);
    if (placement.skip)
        return;
    if (target < 0 || target >= get_row_count()) {
        results_printf("Table %s, entry %d not read: the table has %d rows", get_title().c_str(), row + 1,
                       get_row_count());
        note_left_out(*this);
        return;
    }
    // The key of a row that a row object takes by position; looked at only
    // then, and kept as text only when there is one.
    std::string key_before;
    if (placement.by_position || placement.blank_key) {
        std::string indexed;
        const bool named = json_reading ? !json_reading->index.key_of(target).empty()
                                        : row_key(*this, placement.first_key, placement.second_key, target,
                                                  indexed) == Tkey_kind::plain;
        if (named)
            key_before = key_text(target, placement);
    }
    // A row found by its key keeps it; so does a row whose key is fixed (a
    // card's address, a zone's number), whatever an entry read by position
    // into it says.
    placement.keep_key = placement.first_key >= 0 &&
                         (placement.found || (!key_before.empty() && (column_info(placement.first_key).flags & cf_key)));
    // The index follows the rows whose keys a row object stored.
    const bool key_stored = read_json_members(object, target, placement) && json_reading->first_key >= 0;
    if (key_stored)
        json_reading->update_row(target);
    const bool key_changed =
        key_stored && placement.first_key >= 0 &&
        json_reading->index.key_of(target) != (placement.blank_key ? std::string() : json_reading->placement_key);
    if (!key_before.empty() || key_changed || placement.refused_member)
        report_json_placement(placement, row, target, key_before);
}

std::string Tbase_table::key_text(int row, const Tjson_placement& placement)
{
    std::string text = get_cell_text(placement.first_key, row);
    if (placement.second_key >= 0)
        text += ", " + get_cell_text(placement.second_key, row);
    return text;
}

void Tbase_table::report_json_placement(const Tjson_placement& placement, int entry, int row,
                                        const std::string& key_before)
{
    const auto member_text = [this](const json_value* member) {
        if (!member)
            return std::string();
        if (member->IsString())
            return std::string(string_of(*member));
        return int_to_text(json_int_value(*member));
    };
    std::string key = member_text(placement.first_member);
    if (placement.second_member)
        key += ", " + member_text(placement.second_member);
    const std::string title = get_title();
    if (!key_before.empty() && placement.keep_key)
        results_printf("Table %s, entry %d: no row has the key \"%s\"; it was read into row %d, which keeps its key "
                       "\"%s\"",
                       title.c_str(), entry + 1, key.c_str(), row + 1, key_before.c_str());
    else if (!key_before.empty())
        results_printf("Table %s, entry %d: no row has the key \"%s\"; it was read into row %d in place of \"%s\"",
                       title.c_str(), entry + 1, key.c_str(), row + 1, key_before.c_str());
    else if (placement.refused_member)
        results_printf("Table %s, entry %d: placed in row %d by the key \"%s\"; its other key \"%s\" was not stored",
                       title.c_str(), entry + 1, row + 1, key.c_str(), member_text(placement.refused_member).c_str());
    else
        results_printf("Table %s, entry %d: placed in row %d by the key \"%s\", it stored the key \"%s\" there",
                       title.c_str(), entry + 1, row + 1, key.c_str(), key_text(row, placement).c_str());
}

int Tbase_table::find_json_target_row(const json_value& object, int row, Tjson_placement& placement)
{
    int second = -1;
    const int first = json_reading ? json_reading->first_key : json_key_columns(*this, second);
    if (json_reading)
        second = json_reading->second_key;
    placement.first_key = first;
    placement.second_key = second;
    if (first < 0)
        return row;

    // The member of a key column: by its exact name, else as any member is
    // matched to a column.
    std::string local_key;
    std::string& key = json_reading ? json_reading->placement_key : local_key;
    key.clear();
    Tkey_kind kind = Tkey_kind::plain;
    for (const int col : {first, second}) {
        if (col < 0)
            continue;
        const std::string_view name =
            json_reading ? json_reading->column_keys[static_cast<std::size_t>(col)] : get_column_key(col);
        // The key member is written first.
        auto member = object.MemberBegin();
        if (member == object.MemberEnd() || string_of(member->name) != name)
            member = object.FindMember(json_value(rapidjson::StringRef(name.data(), name.size())));
        if (member == object.MemberEnd())
            member = std::find_if(object.MemberBegin(), object.MemberEnd(),
                                  [&](const auto& m) { return find_column_by_key(string_of(m.name), 0) == col; });
        if (member == object.MemberEnd()) {
            // Written for a row whose name was empty: it cannot be placed.
            results_printf("Table %s, entry %d not read: it has no \"%s\"", get_title().c_str(), row + 1,
                           std::string(name).c_str());
            note_left_out(*this);
            placement.skip = true;
            return row;
        }
        (col == first ? placement.first_member : placement.second_member) = &member->value;
        switch (column_info(col).type) {
        case ft_string:
            if (append_key_text(key, string_of(member->value)) == Tkey_kind::blank)
                kind = Tkey_kind::blank;
            break;
        case ft_int:
            append_key_number(key, json_int_value(member->value));
            break;
        default:
            // Keys of other kinds match no row.
            placement.first_key = -1;
            return row;
        }
    }

    placement.blank_key = kind == Tkey_kind::blank;
    // A blank name matches no row: rows written without one keep their place
    // in the file, one after another, instead of falling on one blank row.
    if (kind == Tkey_kind::blank && second < 0)
        return row;
    // One key: the last row with that key; two keys: the first with both.
    if (json_reading && kind == Tkey_kind::plain) {
        const int found = json_reading->row_with_key(key);
        placement.by_position = found < 0;
        placement.found = found >= 0;
        return found < 0 ? row : found;
    }
    int target = -1;
    std::string candidate;
    const int rows = get_row_count();
    for (int r = 0; r < rows; ++r) {
        if (row_key(*this, first, second, r, candidate) == Tkey_kind::none || candidate != key)
            continue;
        target = r;
        if (second >= 0)
            break;
    }
    placement.by_position = target < 0;
    placement.found = target >= 0;
    return target < 0 ? row : target;
}

bool Tbase_table::names_key_of_row(const json_value& value, int col, int row)
{
    if (column_info(col).type == ft_int)
        return (value.IsInt() || value.IsString()) && json_int_value(value) == get_cell_value(col, row);
    return value.IsString() && equal_ignoring_case(string_of(value), get_cell_text(col, row));
}

// Inline: a wrapper around every cell read.
inline void Tbase_table::read_json_cell_reporting(const json_value& value, int col, int row, std::string_view name)
{
    // A value of the wrong kind is reported and the cell keeps what it had.
    try {
        read_json_cell(value, col, row);
    } catch (const JsonAssertException& e) {
        results_printf("Table %s, row %d: \"%s\" not read (%s)", get_title().c_str(), row + 1,
                       std::string(name).c_str(), expected_in_words(e.what()).c_str());
        note_left_out(*this);
    }
}

bool Tbase_table::read_json_members(const json_value& object, int row, Tjson_placement& placement)
{
    bool key_stored = false;
    const auto is_key = [this](int col) {
        return json_reading && (col == json_reading->first_key || col == json_reading->second_key);
    };
    // A key member the row may not take: it names another key than the row
    // has. The members a row was found by name its key already.
    const auto refused = [&](const json_value& value, int col) {
        if (!placement.keep_key || (col != placement.first_key && col != placement.second_key) ||
            (placement.found && (&value == placement.first_member || &value == placement.second_member)) ||
            names_key_of_row(value, col, row))
            return false;
        if (!placement.refused_member)
            placement.refused_member = &value;
        return true;
    };
    if (json_reading)
        json_reading->next_column = 0;
    for (const auto& member : object.GetObject()) {
        const std::string_view name = string_of(member.name);
        // Members come in column order: most name the next column exactly.
        int col = json_reading ? json_reading->next_column_named(name) : -1;
        int group_start = -1;
        if (col < 0) {
            group_start = json_reading ? json_reading->group_naming_no_column(name) : -1;
            col = group_start >= 0 ? -1 : find_column_by_key(name, 0);
        }
        if (col >= 0) {
            if (refused(member.value, col))
                continue;
            read_json_cell_reporting(member.value, col, row, name);
            key_stored = key_stored || is_key(col);
            continue;
        }
        // With the context, a group whose name is a column's too was found as that column.
        if (!json_reading) {
            const int cols = get_column_count();
            for (int c = 0; c < cols && group_start < 0; ++c) {
                const char* group = get_json_group(c);
                if (group && *group && equal_ignoring_case(make_key(group), name))
                    group_start = c;
            }
        }
        // A member that names neither a column nor a group is ignored.
        if (group_start < 0)
            continue;
        if (!member.value.IsObject()) {
            results_printf("Table %s, row %d: group \"%s\" not read (IsObject())", get_title().c_str(), row + 1,
                           std::string(name).c_str());
            note_left_out(*this);
            continue;
        }
        for (const auto& inner : member.value.GetObject()) {
            const std::string_view inner_name = string_of(inner.name);
            const int inner_col = find_column_by_key(inner_name, group_start);
            if (inner_col < 0 || refused(inner.value, inner_col))
                continue;
            read_json_cell_reporting(inner.value, inner_col, row, inner_name);
            key_stored = key_stored || is_key(inner_col);
        }
    }
    return key_stored;
}

void Tbase_table::read_json_cell(const json_value& value, int col, int row)
{
    const Tcolumn_info info = column_info(col);
    const std::uint32_t flags = info.flags;
    switch (info.type) {
    case ft_int:
        if (value.IsString())
            set_cell_value(equal_ignoring_case(string_of(value), "All") ? list_all_value : 0, col, row);
        else
            set_cell_value(value.GetInt(), col, row);
        return;
    case ft_bool:
        if (value.IsString() && value.GetStringLength() == 0)
            set_cell_value(0, col, row);
        else
            set_cell_value(value.GetBool() ? 1 : 0, col, row);
        return;
    case ft_choice:
        // A choice is written as its text, whatever its flags.
        if (value.IsString()) {
            set_cell_text_value(std::string(string_of(value)), col, row);
            return;
        }
        break;
    case ft_string:
        if (!(flags & (cf_list | cf_reference | cf_multiline))) {
            set_cell_text_value(std::string(string_of(value)), col, row);
            return;
        }
        break;
    default:
        return;
    }
    read_json_text_cell(value, flags, col, row);
}

void Tbase_table::read_json_text_cell(const json_value& value, std::uint32_t flags, int col, int row)
{
    if (flags & cf_list) {
        if (value.IsString() && value.GetStringLength() == 0) {
            set_cell_text_value({}, col, row);
            return;
        }
        std::string text;
        std::optional<Tlist_item_form> form;
        bool first = true;
        for (const json_value& element : value.GetArray()) {
            if (!first)
                text += ", ";
            first = false;
            if (flags & cf_reference) {
                if (!form)
                    form = list_item_form(col);
                append_json_list_item(text, element, *form);
            } else if (element.IsInt()) {
                append_int(text, list_number(element));
            } else if (element.IsObject()) {
                append_int(text, list_number(element["First"]));
                text += '-';
                append_int(text, list_number(element["Last"]));
            }
        }
        set_cell_text_value(std::move(text), col, row);
        return;
    }
    if (flags & cf_reference) {
        std::string text;
        append_json_list_item(text, value, list_item_form(col));
        set_cell_text_value(std::move(text), col, row);
        return;
    }
    if (flags & cf_multiline) {
        std::string text;
        bool first = true;
        for (const json_value& line : value.GetArray()) {
            if (!first)
                text += "\r\n";
            first = false;
            text += string_of(line);
        }
        set_cell_text_value(std::move(text), col, row);
        return;
    }
    set_cell_text_value(std::string(string_of(value)), col, row);
}

Tcell_item Tbase_table::read_json_item(const json_value& value)
{
    Tcell_item item;
    const auto elements = value.GetArray();
    const rapidjson::SizeType count = elements.Size();
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        const json_value& element = elements[i];
        if (i + 1 == count && element.IsString())
            item.prefix.assign(string_of(element));
        else
            item.numbers.push_back(element.GetInt());
    }
    return item;
}

int Tbase_table::find_column_by_key(std::string_view name, int first)
{
    std::size_t skipped = 0;
    while (skipped < name.size() && !is_ascii_alnum(name[skipped]))
        ++skipped;
    name.remove_prefix(skipped);
    Tjson_read_context* const context = json_reading;
    // The usual member: the next column's key, exactly.
    if (context && !context->duplicate_column_keys && first <= context->next_column) {
        const auto next = static_cast<std::size_t>(context->next_column);
        if (next < context->column_keys.size() && context->column_keys[next] == name) {
            ++context->next_column;
            return static_cast<int>(next);
        }
    }
    const int cols = context ? static_cast<int>(context->column_keys.size()) : get_column_count();
    const auto key_of = [&](int col) { return context ? context->column_keys[static_cast<std::size_t>(col)] : get_column_key(col); };
    const auto matches = [&](int col) {
        const std::string_view key = key_of(col);
        return key == name || equal_ignoring_case(key, name);
    };
    // With every key distinct, the search may start after the column last
    // found: members come in column order, a cell not saved leaves a gap.
    int start = std::max(first, 0);
    if (context && !context->duplicate_column_keys)
        start = std::clamp(context->next_column, start, cols);
    for (int c = start; c < cols; ++c) {
        if (matches(c)) {
            if (context)
                context->next_column = c + 1;
            return c;
        }
    }
    for (int c = std::max(first, 0); c < start; ++c) {
        if (matches(c)) {
            if (context)
                context->next_column = c + 1;
            return c;
        }
    }
    return -1;
}

int Tbase_table::json_int_value(const json_value& value)
{
    if (value.IsString())
        return string_of(value) == "All" ? list_all_value : 0;
    return value.GetInt();
}

}  // namespace zk46
