// Cell values and their texts: conversions both ways, special values,
// defaults, resets, locks and choice lists.
#include "table/base_table.h"

#include "util/results.h"
#include "platform/exception.h"
#include "util/int_text.h"
#include "util/scoped_flag.h"
#include "util/text_case.h"
#include "platform/ui.h"
#include "table/keys.h"

namespace zk46 {

namespace {

constexpr const char* lock_question = "Are you sure you want to lock this profile ?\n";
constexpr const char* unlock_question =
    "This row is locked.   WARNING The changing of standard profiles and/or system logic can alter system "
    "operation severely, and invalidate compliance with standards.  \nDo you really want to unlock?";
constexpr const char* unlock_buttons = "Yes unlock. I accept the consequences|Cancel Unlock";

bool user_agrees_to_lock()
{
    return confirm_sure(lock_question);
}

bool user_agrees_to_unlock()
{
    // Only the answer 0 counts as consent. Any other result of the dialog keeps the row locked.
    return message_dialog(unlock_question, unlock_buttons, "", 0, 1, icon_question) == 0;
}

// Makes out match a list of texts that ends with a null pointer. A null list gives an empty
// result, which is how a column without fixed choices comes out.
void assign_texts(vec<std::string>& out, const char* const* texts)
{
    std::size_t count = 0;
    if (texts)
        while (texts[count])
            ++count;
    // Assigning into the existing strings keeps their storage between calls.
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        out[static_cast<long long>(i)].assign(texts[i]);
}

// Out of line, so that the cell operation that stores it only passes it on.
[[gnu::noinline]] bool assign_text(std::string& out, std::string_view text)
{
    out.assign(text);
    return true;
}

}  // namespace

// Texts of cells.

int Tbase_table::get_cell_value(int col, int row)
{
    const Tcell& cell = get_cell(col, row);
    // A text cell is parsed on each read, and a text that whole_text_to_int does not accept counts
    // as 0. Callers therefore cannot tell such a text from a stored "0".
    if (storage_type(col) == ft_string)
        return whole_text_to_int(cell.text).value_or(0);
    return cell.value;
}

std::string Tbase_table::get_cell_text(int col, int row)
{
    // The short way for the common cells: plain texts and integers that have no word to show. It
    // reads column_cache directly, which is done only once block_cell has returned a cell;
    // whatever it does not settle goes to cell_text.
    if (const Tcell* cell = block_cell(col, row)) {
        const Tcolumn_info& info = column_cache[static_cast<std::size_t>(col)];
        if (info.storage == ft_string)
            return cell->text;
        if (info.storage == ft_int && !int_value_word(cell->value, info.flags))
            return std::to_string(cell->value);
    }
    return cell_text(col, row);
}

std::string Tbase_table::cell_text(int col, int row)
{
    const Tcolumn_info info = column_info(col);
    const std::uint32_t flags = info.flags;
    const Tcell& cell = get_cell(col, row);
    switch (info.storage) {
    case ft_int:
        if (const char* word = int_value_word(cell.value, flags))
            return word;
        return int_to_text(cell.value);
    case ft_choice: {
        int index = cell.value;
        // Indexes kept in a byte and widened with their sign come back as 0 to 255.
        if (index >= -256 && index <= -2)
            index &= 0xFF;
        // Tested after the widening above, so a stored -256, which becomes 0, is blank too. The
        // choice list is not built for a blank cell.
        if (index == 0 && (flags & cf_blank_zero))
            return {};
        return choice_text(col, row, index);
    }
    case ft_bool:
        if (cell.value != 0)
            return "Yes";
        return (flags & cf_blank_zero) ? "" : "No";
    case ft_string:
        return cell.text;
    default:
        return {};
    }
}

std::string Tbase_table::get_editable_cell_text(int col, int row)
{
    // A cell locked by its row's profile still gives its text here. Key and read-only cells give
    // an empty text, as does every cell while the table is not in its normal state.
    const int lock = get_cell_lock(col, row);
    if ((lock != lock_editable && lock != lock_profile) || get_table_state() != table_normal)
        return {};
    return get_cell_text(col, row);
}

bool Tbase_table::is_special_value(int value, int col, int row)
{
    if (column_info(col).type != ft_int)
        return false;
    const std::uint32_t flags = column_info(col).flags;
    // Zero is special only where it lies below the column's range. With a minimum of 1 and
    // cf_none, 0 stands for a word; with a minimum of 0 it is an ordinary number.
    if (value == 0 && get_min_value(col, row) > 0 &&
        (flags & (cf_disabled | cf_default | cf_blank_zero | cf_none | cf_list)))
        return true;
    // The same idea at the upper end: list_all_value is special in a list column only while the
    // maximum stays below it.
    return value == list_all_value && get_max_value(col, row) < list_all_value && (flags & cf_list);
}

// Storing values and texts.

bool Tbase_table::set_cell_value(int value, int col, int row)
{
    // True when this store cannot need a lock question: either a load is running, or the lock
    // column is known and is a different one. While lock_column_cache holds ask_each_store, the
    // answer is unknown and store_cell_value has to find it out.
    const bool unlocked = loading || (lock_column_cache != ask_each_store && col != lock_column_cache);
    Tcell* cell = block_cell(col, row);
    if (cell && unlocked && column_cache[static_cast<std::size_t>(col)].storage != ft_string) {
        cell->value = value;
        return true;
    }
    return store_cell_value(value, col, row);
}

bool Tbase_table::store_cell_value(int value, int col, int row)
{
    // Asks before anything is written, so a refusal returns false with the cell unchanged. Storing
    // the value the cell already has asks nothing, and loads are never interrupted by a question.
    if (!loading && is_lock_column(col)) {
        const int old = get_cell_value(col, row);
        if (old == 0 && value == 1 && !user_agrees_to_lock())
            return false;
        if (old != 0 && value == 0 && !user_agrees_to_unlock())
            return false;
    }
    Tcell& cell = get_cell(col, row);
    if (storage_type(col) == ft_string) {
        cell.text.clear();
        append_int(cell.text, value);
    } else {
        cell.value = value;
    }
    return true;
}

bool Tbase_table::set_cell_text(std::string_view text, int col, int row)
{
    // The short way for typed or loaded text. A plain number still passes through set_cell_value,
    // so a lock column keeps its question; special words and empty texts fall through to
    // store_cell_text.
    if (Tcell* cell = block_cell(col, row)) {
        const Tcolumn_info& info = column_cache[static_cast<std::size_t>(col)];
        if (info.storage == ft_int) {
            if (const std::optional<int> number = plain_number(text))
                return set_cell_value(*number, col, row);
        } else if (info.storage == ft_string && !(info.flags & (cf_list | cf_reference)) &&
                   info.text_limit != ask_each_store &&
                   (info.text_limit == 0 || text.size() <= static_cast<std::size_t>(info.text_limit))) {
            // Reached only for text that needs no rewriting and no cutting. The limit counts bytes
            // and 0 means none: with a limit of 8, a text of 8 bytes is stored here and one of 9
            // goes on to store_string_text.
            return assign_text(cell->text, text);
        }
    }
    return store_cell_text(text, col, row);
}

bool Tbase_table::store_cell_text(std::string_view text, int col, int row)
{
    const Tcolumn_info info = column_info(col);
    const std::uint32_t flags = info.flags;
    switch (info.storage) {
    case ft_int:
        return store_int_text(text, flags, col, row);
    case ft_choice: {
        // The lookup comes before the default, because a list may hold an empty entry of its own
        // (kind 1 in get_related_choices). The default serves an empty text only when the lookup
        // gives a negative index.
        int index = choice_index(text, col, row);
        if (index < 0 && text.empty())
            index = get_default_value(col, row);
        return set_cell_value(index, col, row);
    }
    case ft_bool:
        // Every text other than "yes", in whatever case, stores 0, including an empty one.
        return set_cell_value(equal_ignoring_case(text, "yes") ? 1 : 0, col, row);
    case ft_string:
        return store_string_text(text, info, col, row);
    default:
        return false;
    }
}

bool Tbase_table::set_cell_text_value(std::string text, int col, int row)
{
    return set_cell_text(text, col, row);
}

bool Tbase_table::store_int_text(std::string_view text, std::uint32_t flags, int col, int row)
{
    if (text.empty())
        return set_cell_value(get_default_value(col, row), col, row);
    const Tleading_int number = read_leading_int(text);
    // A value of 0 means either a typed zero or no number at all, so the character where reading
    // stopped decides. "None" stops at N; in a column without cf_none no word matches and a plain
    // 0 is stored below.
    if (number.value == 0) {
        // The words a column shows for its special values are typed by their
        // first letter: D for Disabled or Default, N for None, A for All.
        const char stop = number.stop < text.size() ? ascii_upper(text[number.stop]) : '\0';
        int special = -1;
        if (stop == 'D' && (flags & (cf_disabled | cf_default)))
            special = 0;
        else if (stop == 'N' && (flags & cf_none))
            special = 0;
        else if (stop == 'A' && (flags & cf_list))
            special = list_all_value;
        if (special >= 0) {
            get_cell(col, row).value = special;
            return true;
        }
    }
    return set_cell_value(number.value, col, row);
}

bool Tbase_table::store_string_text(std::string_view text, const Tcolumn_info& info, int col, int row)
{
    const std::uint32_t flags = info.flags;
    // Lists are tested before references because a column may have both flags. store_list_text
    // looks at cf_reference itself to choose how the items are written.
    if (flags & cf_list)
        return store_list_text(text, col, row);
    if (flags & cf_reference) {
        // The item is stored in its normal form even when it is not valid. The result reports the
        // validity, so false does not mean that the cell kept its old text.
        const Tcell_item item = parse_list_item(col, text);
        get_cell(col, row).text = format_list_item(col, item);
        // A single-item cell may be empty.
        return item.is_blank() || is_subpoint_valid(col, item, nullptr);
    }
    // ask_each_store marks a limit that is not fixed for the column, so the maximum is asked for
    // this row.
    const int max = info.text_limit != ask_each_store ? info.text_limit : get_max_value(col, row);
    if (max != 0 && text.size() > static_cast<std::size_t>(max)) {
        // The start of a long text is kept, and false tells the caller that the rest was dropped.
        // The cut goes through utf8_prefix because a bare byte count could split a multi-byte
        // character.
        get_cell(col, row).text.assign(utf8_prefix(text, static_cast<std::size_t>(max)));
        return false;
    }
    get_cell(col, row).text.assign(text);
    return true;
}

namespace {

// A number as the normal form writes it: no leading zero, and few enough
// digits that reading it back cannot reach the 32-bit limit.
bool skip_normal_number(const char*& p, const char* end)
{
    const char* const start = p;
    while (p != end && is_ascii_digit(*p))
        ++p;
    const std::ptrdiff_t digits = p - start;
    // "0" and "40" pass; "007" fails for its leading zeros and "1234567890" for its ten digits. p
    // has moved past the digits even on failure, so callers give up on the text at once.
    return digits >= 1 && digits <= 9 && (*start != '0' || digits == 1);
}

void skip_letters(const char*& p, const char* end)
{
    while (p != end && is_ascii_letter(*p))
        ++p;
}

bool skip_item_separator(const char*& p, const char* end)
{
    // Both the comma and the blank are required. "1,2" is therefore not normal and is rewritten as
    // "1, 2". p moves only when the separator is found.
    if (end - p < 2 || p[0] != ',' || p[1] != ' ')
        return false;
    p += 2;
    return true;
}

}  // namespace

// Lets store_list_text skip the rewriting, so it must accept only texts that normal_list_text
// would return unchanged. Refusing a text that is in fact normal costs time but does no harm. A
// null form means a list of plain numbers.
bool Tbase_table::is_normal_list_text(std::string_view text, const Tlist_item_form* form)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p == end)
        return true;
    if (!form) {
        // Numbers joined by ", " or "-"; or the mark of a cleared list.
        if (text == "-")
            return true;
        // Each round takes one number and what joins it to the next. "1-3, 5" passes in three
        // rounds, while "1-" fails because a number must follow the dash.
        while (true) {
            if (!skip_normal_number(p, end))
                return false;
            if (p == end)
                return true;
            if (*p == '-')
                ++p;
            else if (!skip_item_separator(p, end))
                return false;
        }
    }
    // Items joined by ", ", an empty one only between others. An item is
    // letters, then numbers joined by the column's separator (or numbers, then
    // letters); a separator that is not one of the column's ends the numbers
    // when read, so it joins none.
    const bool joins = form->separates(form->separator);
    // Start of the current item. When p is still here after letters and digits have been skipped,
    // the item is empty.
    const char* item = p;
    while (true) {
        if (!form->suffix)
            skip_letters(p, end);
        if (p != end && is_ascii_digit(*p)) {
            if (!skip_normal_number(p, end))
                return false;
            // Each separator must be followed by a number: with '.' as the separator "3.2" passes
            // and "3." does not.
            while (joins && p != end && *p == form->separator)
                if (!skip_normal_number(++p, end))
                    return false;
        }
        if (form->suffix)
            skip_letters(p, end);
        const bool empty = p == item;
        // Ending on an empty item means the text was "5, " or similar, which is not normal. The
        // test below refuses an empty first item, as in ", 5", but lets "1, , 2" through.
        if (p == end)
            return !empty;
        if ((empty && item == text.data()) || !skip_item_separator(p, end))
            return false;
        item = p;
    }
}

std::string Tbase_table::normal_list_text(std::string_view text, const Tlist_item_form* form)
{
    std::string result;
    if (form) {
        std::size_t pos = 0;
        std::string_view token;
        // The comma is added before an item, and only once something has been written, so empty
        // items at the start leave no trace: ",5" becomes "5".
        while (next_list_token(text, pos, token)) {
            if (!result.empty())
                result += ", ";
            append_normal_list_item(result, token, *form);
        }
        // An empty entry shows between others, but one at the end would read
        // back as nothing ("5, " is "5"): the stored form must read as itself.
        while (result.ends_with(", "))
            result.resize(result.size() - 2);
        return result;
    }
    std::size_t pos = 0;
    while (true) {
        // Remembers the last character other than a blank before the next number. "1 - 3" becomes
        // "1-3", but "1-,3" becomes "1, 3" since the comma came last. A mark before the first
        // number is dropped, so "-3" becomes "3".
        char mark = 0;
        while (pos < text.size() && !is_ascii_digit(text[pos])) {
            if (text[pos] != ' ')
                mark = text[pos];
            ++pos;
        }
        if (pos >= text.size())
            break;
        const int number = read_digit_run(text, pos);
        if (!result.empty())
            result += mark == '-' ? "-" : ", ";
        append_int(result, number);
    }
    // A list cleared by typing a blank keeps a mark that it was cleared;
    // the mark itself, read back from a file, stays the mark.
    if (result.empty() && !text.empty() && (text[0] == ' ' || text == "-"))
        result.push_back('-');
    return result;
}

bool Tbase_table::store_list_text(std::string_view text, int col, int row)
{
    std::optional<Tlist_item_form> form;
    if (column_info(col).flags & cf_reference)
        form = list_item_form(col);
    // Points into the local optional, so it is valid for this call only. Null selects the plain
    // number rules in both functions below.
    const Tlist_item_form* const item_form = form ? &*form : nullptr;
    // A text already in normal form (every list read from JSON is written in
    // it) goes into the cell's own storage as it is.
    if (is_normal_list_text(text, item_form))
        get_cell(col, row).text.assign(text);
    else
        get_cell(col, row).text = normal_list_text(text, item_form);
    return true;
}

// Defaults and resets.

int Tbase_table::get_default_value(int col, int row)
{
    // Yes/No columns keep their default in the maximum. Both limits are asked with row -1, for the
    // column as a whole, so the default does not depend on the row passed in.
    if (column_info(col).type == ft_bool)
        return get_max_value(col, -1);
    if (column_info(col).flags & cf_default)
        return 0;
    return get_min_value(col, -1);
}

void Tbase_table::set_default_values(bool also_clear_texts)
{
    // Marking this as a load lets the lock column be set back without asking the user for each
    // row.
    Tscoped_flag guard(loading);
    const int rows = get_row_count();
    const int cols = get_column_count();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Key texts stay even when texts are cleared, since get_related_choices builds choice
            // lists from them.
            if (storage_type(c) != ft_string)
                set_cell_value(get_default_value(c, r), c, r);
            else if (also_clear_texts && !(column_info(c).flags & cf_key))
                set_cell_text("", c, r);
        }
    }
}

void Tbase_table::reset_cells(int first_row, int last_row, int first_col)
{
    // A reset asked for during a load leaves the loaded cells alone.
    if (loading)
        return;
    // Must follow the test above, which would otherwise see the flag set here and end every reset.
    // It also keeps lock questions from appearing.
    Tscoped_flag guard(loading);
    const int cols = get_column_count();
    // last_row is included, and a first_row beyond it resets nothing. The rows are not checked
    // against the table's size, so the caller must pass existing ones.
    for (int r = first_row; r <= last_row; ++r) {
        for (int c = first_col; c < cols; ++c) {
            if (column_info(c).flags & (cf_read_only | cf_key))
                continue;
            if (storage_type(c) == ft_string)
                set_cell_text("", c, r);
            else
                set_cell_value(get_default_value(c, r), c, r);
        }
    }
}

// Locks.

int Tbase_table::get_cell_lock(int col, int row)
{
    // The column's own limits outrank the row's lock: a key cell in a locked row is reported as
    // lock_key, not lock_profile.
    const std::uint32_t flags = column_info(col).flags;
    if (flags & cf_key)
        return lock_key;
    if (flags & cf_read_only)
        return lock_read_only;
    const int lock_col = get_lock_column();
    // The lock column itself is exempt, or a locked row could not be unlocked through it.
    if (lock_col >= 0 && col != lock_col && !ignore_profile_locks && get_cell_value(lock_col, row) != 0)
        return lock_profile;
    return lock_editable;
}

int Tbase_table::get_lock_column()
{
    // -1 means no lock column, so get_cell_lock skips the profile test.
    return -1;
}

bool Tbase_table::toggle_text_lock(bool lock)
{
    // Returns the state that holds afterwards, not whether the user agreed. After a refusal
    // neither the control nor text_locked has changed.
    const bool agreed = lock ? user_agrees_to_lock() : user_agrees_to_unlock();
    if (!agreed)
        return text_locked;
    if (text_control)
        text_control->set_locked(lock);
    text_locked = lock;
    return text_locked;
}

// Choices.

void Tbase_table::get_choices(int col, int row, vec<std::string>& choices)
{
    int kind = 0;
    if (Tbase_table* related = get_related_table(col, row, &kind)) {
        get_related_choices(*related, kind, choices, nullptr);
        return;
    }
    assign_texts(choices, column_definition(col).choices);
}

std::string Tbase_table::get_choice_list(int col, int row)
{
    // Finds the first entry of the choice list without building the list. The order follows
    // get_related_choices: "None" for kind 2, otherwise the first key that is not empty.
    int kind = 0;
    Tbase_table* related = get_related_table(col, row, &kind);
    if (!related) {
        const char* const* texts = column_definition(col).choices;
        return (texts && texts[0]) ? texts[0] : "";
    }
    if (kind == 2)
        return "None";
    const int key_col = related->get_key_column();
    if (key_col < 0)
        throw Exception("Attempt to get choices from table without index");
    const int rows = related->get_row_count();
    for (int r = 0; r < rows; ++r) {
        std::string key = related->get_cell_text(key_col, r);
        if (!key.empty())
            return key;
    }
    return {};
}

void Tbase_table::get_column_choices(int col, int row, vec<std::string>& choices)
{
    // The row is replaced by -1 so that the choices are those of the column. choice_text and
    // choice_index both come through here, so an index is stored and shown against the same kind
    // of list.
    get_choices(col, -1, choices);
}

void Tbase_table::get_cell_choices(int col, int row, vec<std::string>& choices, vec<std::string>* captions,
                                   vec<std::string>* notes)
{
    // Notes are filled only from a related table. With fixed choices they stay as the caller
    // passed them.
    int kind = 0;
    if (Tbase_table* related = get_related_table(col, row, &kind)) {
        get_related_choices(*related, kind, choices, notes);
        return;
    }
    get_choices(col, row, choices);
}

void Tbase_table::get_related_choices(Tbase_table& related, int kind, vec<std::string>& choices,
                                      vec<std::string>* notes)
{
    choices.clear();
    const int key_col = related.get_key_column();
    if (key_col < 0)
        throw Exception("Attempt to get choices from table without index");
    const int notes_col = related.get_notes_column();
    // Null when the caller wants no notes or the table has no notes column; in the second case the
    // caller's list is not even cleared.
    vec<std::string>* kept_notes = notes_col >= 0 ? notes : nullptr;
    if (kept_notes)
        kept_notes->clear();

    if (kind == 2) {
        // Takes index 0, so the keys of a kind 2 list start at index 1.
        choices.emplace_back("None");
        if (kept_notes)
            kept_notes->emplace_back("-");
    }
    const int rows = related.get_row_count();
    for (int r = 0; r < rows; ++r) {
        std::string key = related.get_cell_text(key_col, r);
        // Skipped rows take no index, so an index is not a row number. Keys "A", "" and "B" give B
        // index 1, or 2 after a leading "None".
        if (key.empty())
            continue;
        choices.push_back(std::move(key));
        if (kept_notes) {
            std::string note = related.get_cell_text(notes_col, r);
            // The dash keeps the notes level with the choices, so that entry i of one belongs to
            // entry i of the other.
            kept_notes->push_back(note.empty() ? "-" : std::move(note));
        }
    }
    // The empty choice goes last, so it does not shift the indexes of the keys.
    if (kind == 1)
        choices.emplace_back();
    if (choices.empty())
        choices.emplace_back("No choices programmed");
    // Pairs with the empty choice or with "No choices programmed"; one spare otherwise.
    if (kept_notes)
        kept_notes->emplace_back("-");
}

std::string Tbase_table::choice_text(int col, int row, int index)
{
    vec<std::string> nested;
    // The shared buffer keeps its storage between calls. Filling it can read cells of a related
    // table, and if that leads back to this table's choices, the inner call must use its own list
    // or it would overwrite the one being filled. The flag is therefore read before the next line
    // sets it.
    vec<std::string>& choices = choice_buffer_busy ? nested : choice_buffer;
    Tscoped_flag busy(choice_buffer_busy);
    get_column_choices(col, row, choices);
    if (index < 0 || index >= choices.count())
        return "??";
    // Returned as a copy, since the next lookup refills the buffer.
    return choices[index];
}

int Tbase_table::choice_index(std::string_view text, int col, int row)
{
    vec<std::string> nested;
    // Picks its buffer as choice_text does and sets the same flag, so the two can call into each
    // other without disturbing a list in use.
    vec<std::string>& choices = choice_buffer_busy ? nested : choice_buffer;
    Tscoped_flag busy(choice_buffer_busy);
    get_column_choices(col, row, choices);
    return find_text_index(text, choices);
}

}  // namespace zk46
