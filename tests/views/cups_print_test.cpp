// The whole printer path: a private CUPS scheduler with a PDF queue that
// writes into a file, fed by the program's own CUPS services.

#include "print/print_job.h"
#include "views/print_document.h"

#include "platform/cups_printers.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/print_fakes.h"
#include "support/program_output.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

// Handed to posix_spawn so that cupsd starts with the environment of the test process.
extern char** environ;

namespace zk46::test {
namespace {

constexpr const char* cupsd_path = "/usr/sbin/cupsd";
constexpr const char* queue = "zk46test";
// The Generic PDF Printer driver of cups-filters: the queue's output is PDF.
constexpr const char* pdf_driver = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

constexpr column_def zone_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 200},
    {.name = "Level", .type = ft_int, .flags = 99},
};

// The stream is a temporary, so the file is flushed and closed before the function returns and
// cupsd finds its text complete.
void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// cupsd in the foreground with its configuration, spool, logs and socket in
// a folder of its own; stopped when the object goes.
class private_scheduler {
public:
    // Lays out the folders, writes both configuration files, starts cupsd and waits for its
    // socket. It reports failure through running, which stays false when the process cannot be
    // started or the socket does not appear; the caller has to look at it before using the queue.
    explicit private_scheduler(const std::string& root) : root(root), socket(root + "/cups.sock")
    {
        for (const char* sub : {"/spool", "/cache", "/state", "/tmp"})
            ::mkdir((root + sub).c_str(), 0755);
        // Filters run as the scheduler's own user: they must reach the folder.
        ::chmod(root.c_str(), 0755);
        ::chmod((root + "/tmp").c_str(), 01777);
        // A socket in the private folder is the one address to listen on, which keeps this
        // scheduler apart from one already running on the machine. The open location and policy
        // let lpadmin add a queue without a login.
        write_text(root + "/cupsd.conf", "Listen " + socket +
                                             "\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                             "  </Limit>\n</Policy>\n");
        // FileDevice lets a queue print to a file: address, which CUPS refuses by default; the
        // test's queue depends on it.
        write_text(root + "/cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " +
                                                  root + "/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
                                                  "/state\nErrorLog " + root + "/error_log\nAccessLog " + root +
                                                  "/access_log\nPageLog " + root +
                                                  "/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
        // Both paths need named strings, because argv holds pointers into them until the spawn has
        // returned.
        const std::string conf = root + "/cupsd.conf";
        const std::string files = root + "/cups-files.conf";
        // With -f cupsd does not detach, so pid is the scheduler itself and the destructor can
        // signal it and wait for it.
        const char* argv[] = {cupsd_path, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        if (posix_spawn(&pid, cupsd_path, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            // A pid that is not positive tells the destructor that there is no child. It must not
            // reach kill, where -1 would address every process the user may signal.
            pid = -1;
            return;
        }
        // Up to 100 waits of 50 ms give cupsd about five seconds, and the loop ends as soon as the
        // socket exists.
        for (int i = 0; i < 100 && !running; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            running = ::access(socket.c_str(), F_OK) == 0;
        }
    }
    ~private_scheduler()
    {
        // Puts the CUPS client of this process back on its default server, so later calls do not
        // go to the socket of a stopped scheduler.
        cupsSetServer(nullptr);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            // Waiting makes sure that cupsd has ended before the temporary folder goes: the test
            // declares the folder first, so it is destroyed after the scheduler.
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    // A copy would signal and wait for the same process a second time.
    private_scheduler(const private_scheduler&) = delete;
    private_scheduler& operator=(const private_scheduler&) = delete;

    std::string root;
    std::string socket;
    pid_t pid = -1;
    bool running = false;
};

TEST(cups_print, PrintsATableThroughAPrivateSchedulersPdfQueue)
{
    if (::access(cupsd_path, X_OK) != 0)
        GTEST_SKIP() << "CUPS is not installed (scripts/setup installs cups): the printer path was not tested";
    temp_folder folder;
    private_scheduler scheduler(folder.path());
    if (!scheduler.running)
        GTEST_SKIP() << "the private CUPS scheduler did not start (see " << folder.path()
                     << "/error_log): the printer path was not tested";
    // This reaches the CUPS calls made inside the test process. lpadmin is a process of its own
    // and gets the socket through -h.
    cupsSetServer(scheduler.socket.c_str());
    const std::string out = folder.file("out.pdf");
    // The echoed line carries lpadmin's exit status through the captured text, and 2>&1 brings its
    // error messages along for the skip notice.
    const std::string added = output_of("lpadmin -h '" + scheduler.socket + "' -p " + queue + " -E -v 'file://" +
                                        out + "' -m " + pdf_driver + " 2>&1; echo rc=$?");
    if (!added.ends_with("rc=0\n"))
        GTEST_SKIP() << "the PDF queue could not be made (" << added << "): the printer path was not tested";

    cups_printers cups;
    printer_services* previous = printers.install(&cups);
    ASSERT_EQ(cups.printers(), std::vector<std::string>{queue});
    // The driver's default paper is A4 or Letter, with its margins inside it.
    const Tpaper_area paper = cups.paper_area(queue);
    // Widths are in thousandths of an inch: A4 is 210 mm, 210 / 25.4 = 8.268 inches, and Letter is
    // 8.5 inches.
    EXPECT_TRUE(paper.width == 8268 || paper.width == 8500) << paper.width;
    EXPECT_GT(paper.printable.width(), 7000);
    EXPECT_LE(paper.printable.right, paper.width);
    EXPECT_THROW((void)cups.paper_area("no-such-printer"), Exception);

    scripted_ui ui;
    fixed_clock clock;
    scripted_print_dialog dialog;
    test_document document;
    document.file_name = "/data/site.zk46";
    test_table& zones = document.add<test_table>("Zones", zone_columns, 200);
    for (int r = 0; r < 200; ++r)
        zones.get_cell(0, r).text = "Zone " + std::to_string(r + 1);
    document.current_table = &zones;
    Tprint_settings chosen;
    chosen.printer = queue;
    chosen.from_page = 2;
    chosen.to_page = 3;
    dialog.answer(chosen);
    Tprint_job job;
    const bool printed = print_tables(job, document, print_current_table, 0);
    // The earlier services return before the assertion below, which leaves the function on failure
    // while cups is a local object.
    printers.install(previous);
    ASSERT_TRUE(printed) << (ui.messages.empty() ? "" : ui.messages.back().text);

    // The job leaves the queue once the file is written.
    bool done = false;
    // Waits up to 300 times 50 ms, about 15 seconds. A failed query gives a negative count, which
    // is not 0, so the loop simply asks again.
    for (int i = 0; i < 300 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cups_job_t* jobs = nullptr;
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        done = active == 0 && is_regular_file(out);
    }
    ASSERT_TRUE(done) << "the job did not finish; see " << folder.path() << "/error_log";
    if (::access("/usr/bin/pdfinfo", X_OK) != 0)
        GTEST_SKIP() << "pdfinfo is not installed (scripts/setup installs poppler-utils): the output was not read";
    // 200 zones take more than three pages: the job stops after page 3 and
    // the scheduler keeps pages 2 and 3 of the range.
    const std::string info = output_of("pdfinfo '" + out + "' | grep '^Pages:'");
    EXPECT_EQ(info, "Pages:           2\n") << info;
    const std::string text = output_of("pdftotext '" + out + "' -");
    EXPECT_NE(text.find("Zones Continued"), std::string::npos) << text;
    // The line end belongs to the search text: without it "Page 1" would also match "Page 10", and
    // "Zone 1" would match "Zone 10" on a page that was rightly printed.
    EXPECT_EQ(text.find("Page 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zone 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zone 200"), std::string::npos) << text;
}

}  // namespace
}  // namespace zk46::test
