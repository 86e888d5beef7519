/*
 * Turns simulator data into short display texts and scaled sizes. Two bit vectors are compared in
 * one pass, which writes points through a small text builder and then stores the new state for the
 * next comparison. The error text and the scaling stand alone and keep no state.
 */
#include "sim/change_lists.h"

#include "script/script_error.h"
#include "util/range_errors.h"

#include <cstdio>
#include <stdexcept>

namespace zk46 {

std::string format_point_label(int points_per_card, int i)
{
    if (points_per_card < 2)
        return std::to_string(i);
    return std::to_string((i - 1) / points_per_card + 1) + "." + std::to_string((i - 1) % points_per_card + 1);
}

namespace {

// One of the two texts of a change list.
struct change_text {
    // Refers to the caller's string, which must be empty at the start because emptiness decides on
    // separator and prefix.
    std::string& text;
    bool several = false;

    void add(int points_per_card, int i)
    {
        if (!text.empty()) {
            text += ", ";
            several = true;
        }
        text += format_point_label(points_per_card, i);
    }
    void end_run(int points_per_card, int i)
    {
        text += '-';
        text += format_point_label(points_per_card, i);
        several = true;
    }
    // Comes last, since it inserts at the front and a non-empty text would make add write a comma.
    void prefix()
    {
        if (several)
            text.insert(0, "s ");
        else if (!text.empty())
            text.insert(0, " ");
    }
};

}  // namespace

void list_bit_changes(const std::vector<bool>& current, std::vector<bool>& previous, std::string& on_text,
                      std::string& off_text, int points_per_card)
{
    on_text.clear();
    off_text.clear();
    change_text on{on_text};
    change_text off{off_text};
    const int length = static_cast<int>(current.size());
    const auto turned_on = [&](int i) { return current[i] && !previous[i]; };
    const auto turned_off = [&](int i) { return !current[i] && previous[i]; };
    // A run of three or more is written first-last; a run of two as two entries.
    const auto list = [&](change_text& out, int& i, auto turned) {
        out.add(points_per_card, i);
        // i is the loop's own counter, so a run is consumed here: points 3 to 6 give "3-6" and the
        // loop goes on at 7. Points 3 and 4 fail this test and become "3, 4".
        if (i + 2 < length && turned(i + 1) && turned(i + 2)) {
            while (i + 1 < length && turned(i + 1))
                ++i;
            out.end_run(points_per_card, i);
        }
    };
    for (int i = 0; i < length; ++i) {
        if (turned_on(i))
            list(on, i, turned_on);
        if (turned_off(i))
            list(off, i, turned_off);
    }
    // Must follow the loop, because both tests read previous by reference.
    previous = current;
    on.prefix();
    off.prefix();
}

std::string script_error_text(const script::ScriptError& error) noexcept
{
    try {
        if (error.Cause()) {
            try {
                // Rethrowing is how the stored cause's type is found; other causes are swallowed
                // and the message is used.
                std::rethrow_exception(error.Cause());
            } catch (const std::out_of_range&) {
                return "Out of range access";
            } catch (const RangeErrorException&) {
                return "Out of range access";
            } catch (...) {
            }
        }
        return error.Message();
    } catch (...) {
        return {};
    }
}

int scale_by_ppi(int size, int pixels_per_inch)
{
    // Widened first so that the product cannot overflow int. Size 10 at 120 gives 1200, then 1248
    // / 96 = 13; -10 gives -13.
    const long long product = static_cast<long long>(size) * pixels_per_inch;
    // Halves round away from zero, as the platform's MulDiv does.
    const long long rounded = product >= 0 ? (product + 48) / 96 : (product - 48) / 96;
    return static_cast<int>(rounded);
}

}  // namespace zk46
