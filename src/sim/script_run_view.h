#pragma once

// What a run session asks of its window, apart from the session, so that the
// window's header needs nothing of the script engine.
namespace zk46 {

// Where tiling puts a run window's frame.
struct Tsim_window_place {
    int left = 0;
    int top = 0;
};

// The size of a run window's frame, the monitor it is on and the height of a
// window caption, as tiling needs them.
struct Tscript_run_screen {
    int width = 0;
    int height = 0;
    int monitor_left = 0;
    int monitor_top = 0;
    int monitor_width = 0;
    int monitor_height = 0;
    int caption_height = 0;
};

// What a run session asks of its window.
class Tscript_run_view {
public:
    virtual ~Tscript_run_view() = default;
    [[nodiscard]] virtual Tscript_run_screen screen() const = 0;
    virtual void show_at(Tsim_window_place place) = 0;
    virtual void hide_window() = 0;
    // The session changed: its list, Results, script line result, caption.
    virtual void refresh() = 0;
};

}  // namespace zk46
