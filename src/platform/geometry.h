#pragma once

namespace zk46 {

// A rectangle in pixels; right and bottom lie just outside it.
struct Trect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    bool operator==(const Trect&) const = default;
};

struct Tpoint {
    int x = 0;
    int y = 0;
    bool operator==(const Tpoint&) const = default;
};

// value × pixels_per_inch / 96, rounded: layout constants are given at 96
// pixels per inch.
[[nodiscard]] constexpr int scale_pixels(int value, int pixels_per_inch)
{
    const long long scaled = static_cast<long long>(value) * pixels_per_inch;
    return static_cast<int>((scaled + (scaled >= 0 ? 48 : -48)) / 96);
}

}  // namespace zk46
