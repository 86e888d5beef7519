#pragma once

#include <cstdint>
#include <span>

namespace zk46 {

// Colours as the tables, the grid and the print job exchange them: 32 bits
// holding the red, green and blue bytes from the low end (0x00BBGGRR), or a
// system colour 0xFF0000nn naming the desktop's colour nn. A high byte of 02
// marks a palette-relative colour, which shows as its low 24 bits. Only a
// canvas turns a colour into the pixels it paints.
using Tcolour = std::uint32_t;

constexpr Tcolour make_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<Tcolour>(red) | (static_cast<Tcolour>(green) << 8) | (static_cast<Tcolour>(blue) << 16);
}

constexpr Tcolour system_colour(int index)
{
    return 0xFF000000u | static_cast<Tcolour>(index & 0xFF);
}

constexpr bool is_system_colour(Tcolour colour)
{
    return (colour & 0xFF000000u) == 0xFF000000u;
}

constexpr int system_colour_index(Tcolour colour)
{
    return static_cast<int>(colour & 0xFF);
}

constexpr std::uint8_t red_of(Tcolour colour) { return static_cast<std::uint8_t>(colour & 0xFF); }
constexpr std::uint8_t green_of(Tcolour colour) { return static_cast<std::uint8_t>((colour >> 8) & 0xFF); }
constexpr std::uint8_t blue_of(Tcolour colour) { return static_cast<std::uint8_t>((colour >> 16) & 0xFF); }

// The desktop colours the tables name.
enum : int {
    sys_window = 5,
    sys_window_text = 8,
    sys_highlight = 13,
    sys_highlight_text = 14,
    sys_button_face = 15,
    sys_button_shadow = 16,
    sys_button_text = 18,
    system_colour_count = 31,
};

inline constexpr Tcolour clr_black = 0x00000000;
inline constexpr Tcolour clr_white = 0x00FFFFFF;
inline constexpr Tcolour clr_red = 0x000000FF;
inline constexpr Tcolour clr_blue = 0x00FF0000;
inline constexpr Tcolour clr_teal = 0x007F7F00;
// Read-only cells, locked profile rows and locked text tables.
inline constexpr Tcolour clr_light_yellow = 0x0280FFFF;
inline constexpr Tcolour clr_window = system_colour(sys_window);
inline constexpr Tcolour clr_window_text = system_colour(sys_window_text);
inline constexpr Tcolour clr_highlight = system_colour(sys_highlight);
inline constexpr Tcolour clr_highlight_text = system_colour(sys_highlight_text);
inline constexpr Tcolour clr_button_face = system_colour(sys_button_face);
inline constexpr Tcolour clr_button_shadow = system_colour(sys_button_shadow);
inline constexpr Tcolour clr_button_text = system_colour(sys_button_text);

// The plain 0x00BBGGRR value of a colour; system colours are looked up in
// the given table (index = system colour number), black when it has none.
constexpr Tcolour resolve_colour(Tcolour colour, std::span<const Tcolour> system_colours)
{
    if (!is_system_colour(colour))
        return colour & 0x00FFFFFFu;
    const auto index = static_cast<std::size_t>(system_colour_index(colour));
    return index < system_colours.size() ? system_colours[index] & 0x00FFFFFFu : clr_black;
}

}  // namespace zk46
