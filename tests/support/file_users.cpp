/*
 * Runs test code under limits the test process itself need not have: without the file override
 * capabilities, as another user, with a cap on file size, or in a child that dies. The first two
 * share run_on_thread, whose prepare step alters the new thread and confirms the result with
 * has_file_overrides before f runs. The altered rights end with that thread.
 */
#include "support/file_users.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace zk46::test {

namespace {

constexpr unsigned file_overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool has_file_overrides()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // A failed query counts as still having the power, so f is not run on a guess.
    return ::syscall(SYS_capget, &header, data) != 0 || (data[0].effective & file_overrides) != 0;
}

// Runs f on a thread of its own after prepare, if prepare says the thread is
// now as wanted. The raw system calls change only the calling thread, where
// the C library's wrappers would change the whole process.
bool run_on_thread(bool (*prepare)(), const std::function<void()>& f)
{
    bool ran = false;
    std::thread worker([&] {
        if (!prepare())
            return;
        f();
        ran = true;
    });
    worker.join();
    return ran;
}

bool drop_file_overrides()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
        // These capabilities have numbers below 32, so the first data element holds them. Clearing
        // permitted as well keeps the thread from raising them again.
        data[0].effective &= ~file_overrides;
        data[0].permitted &= ~file_overrides;
        ::syscall(SYS_capset, &header, data);
    }
    return !has_file_overrides();
}

bool become_other_user()
{
    const auto id = static_cast<long>(other_user_id);
    // The groups go first: once the user id has changed, the thread no longer has the right to
    // change them.
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, id, id, id) == 0 &&
           ::syscall(SYS_setresuid, id, id, id) == 0 && !has_file_overrides();
}

}  // namespace

bool run_without_file_override(const std::function<void()>& f)
{
    return run_on_thread(drop_file_overrides, f);
}

bool run_as_other_user(const std::function<void()>& f)
{
    return run_on_thread(become_other_user, f);
}

file_size_limit::file_size_limit(rlim_t bytes)
{
    previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // The hard limit stays as it was, so the destructor can raise the soft one again without
    // privileges.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

file_size_limit::~file_size_limit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Put back after the limit, so a long write in between cannot meet SIGXFSZ with its former
    // handling.
    std::signal(SIGXFSZ, previous_handler);
}

void kill_this_process()
{
    ::raise(SIGKILL);
    ::_exit(1);
}

void run_in_killed_process(const std::function<void()>& step)
{
    const pid_t child = ::fork();
    if (child == 0) {
        step();
        kill_this_process();
    }
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
}

}  // namespace zk46::test
