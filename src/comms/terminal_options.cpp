/*
 * Reads and writes the terminal options in the settings store, filling in defaults and narrowing
 * stored numbers to usable values on the way in.
 */
#include "comms/terminal_options.h"

#include "platform/settings.h"

namespace zk46 {
namespace {

// -1 stands for the default colour in the stored values.
constexpr int default_colour_value = -1;

std::string key_name(int index)
{
    return std::string(term_key_prefix) + std::to_string(index + 1);
}

// Only -1 selects the fallback; it cannot clash with a saved colour as long as colours stay within
// 24 bits. Other values lose their top byte.
Tcolour stored_colour(const settings_store& store, std::string_view key, Tcolour fallback)
{
    const int value = store.read_int(key, default_colour_value);
    return value == default_colour_value ? fallback : static_cast<Tcolour>(value) & 0x00FFFFFFu;
}

}  // namespace

Tterminal_options load_options(const settings_store& store)
{
    Tterminal_options options;
    for (int i = 0; i < term_function_keys; ++i)
        options.key_strings[static_cast<std::size_t>(i)] = store.read_string(key_name(i), "");
    // Any nonzero number counts as ADDS, so a loaded arrow_keys is 0 or 1, the two button ids the
    // options dialog looks up.
    options.arrow_keys = store.read_int(term_arrow_keys_key, arrow_keys_ansi) != 0 ? arrow_keys_adds : arrow_keys_ansi;
    const Tterminal_colours defaults;
    options.colours.background = stored_colour(store, term_background_key, defaults.background);
    options.colours.text = stored_colour(store, term_text_key, defaults.text);
    return options;
}

void save_options(settings_store& store, const Tterminal_options& options)
{
    for (int i = 0; i < term_function_keys; ++i)
        store.write_string(key_name(i), options.key_strings[static_cast<std::size_t>(i)]);
    store.write_int(term_arrow_keys_key, options.arrow_keys);
    store.write_int(term_background_key, static_cast<int>(options.colours.background));
    store.write_int(term_text_key, static_cast<int>(options.colours.text));
}

}  // namespace zk46
