#pragma once

#include <sys/resource.h>

#include <functional>

namespace zk46::test {

// The user id of the thread run_as_other_user runs on (nobody's).
inline constexpr unsigned other_user_id = 65534;

// Runs f on a thread that has given up the administrator's power to read and
// write where permissions forbid it (capabilities belong to each thread), so
// that a read-only file or folder is read-only for the test even when it runs
// as root. False, without running f, when the power stays.
bool run_without_file_override(const std::function<void()>& f);

// Runs f on a thread that acts as another user (user and group
// other_user_id, no other groups). Only the administrator can switch: false,
// without running f, when the test cannot.
bool run_as_other_user(const std::function<void()>& f);

// Runs step in a child process that is killed (SIGKILL) as a program killed
// on the way: step ends with kill_this_process() while what it made is still
// alive (the child is killed anyway when step returns). Returns once the
// child is gone.
void run_in_killed_process(const std::function<void()>& step);
[[noreturn]] void kill_this_process();

// Files may grow only this much while the limit is in force: a full disk
// without filling the disk. SIGXFSZ is ignored so that write() fails instead.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes);
    ~file_size_limit();
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit previous{};
    void (*previous_handler)(int) = nullptr;
};

}  // namespace zk46::test
