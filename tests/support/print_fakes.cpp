/*
 * Records pages, outline entries and submitted jobs in memory so that tests can examine them
 * without a printer. The sink writes into a print_record held by reference, which must outlive it.
 * The record's queries then pick canvas calls by page number, counted from 1.
 */
#include "support/print_fakes.h"

#include "platform/exception.h"

#include <filesystem>

namespace zk46::test {

namespace {

class recording_sink final : public Tprint_sink {
public:
    explicit recording_sink(print_record& record) : record(record) {}

    Tcanvas& start_page(int width, int height, Tpoint origin) override
    {
        record.pages.push_back({width, height, origin, std::make_unique<recording_canvas>(1000, print_test_advance)});
        return *record.pages.back().canvas;
    }
    void end_page() override
    {
        // The count of pages started is the number of the current page, so 2 makes the end of the
        // second page throw. That page stays in the record.
        if (record.fail_ending_page == static_cast<int>(record.pages.size()))
            throw Exception("No space left on device");
    }
    void add_outline_entry(const std::string& caption, int y) override
    {
        record.outline.push_back({caption, static_cast<int>(record.pages.size()), y});
    }
    void end_document() override { record.ended = true; }
    void abort_document() noexcept override { record.aborted = true; }

private:
    print_record& record;
};

}  // namespace

std::vector<std::string> print_record::texts(int page) const
{
    std::vector<std::string> result;
    // Page 0 or a page past the last makes at() throw std::out_of_range.
    for (const std::string& call : pages.at(static_cast<std::size_t>(page - 1)).canvas->calls) {
        if (!call.starts_with("textout "))
            continue;
        // Taking the first opening and the last closing bracket keeps brackets inside the text:
        // "[a]b]" gives "a]b".
        const std::size_t open = call.find('[');
        const std::size_t close = call.rfind(']');
        result.push_back(call.substr(open + 1, close - open - 1));
    }
    return result;
}

std::vector<std::string> print_record::calls(int page, std::string_view prefix) const
{
    std::vector<std::string> result;
    for (const std::string& call : pages.at(static_cast<std::size_t>(page - 1)).canvas->calls) {
        if (call.starts_with(prefix))
            result.push_back(call);
    }
    return result;
}

std::unique_ptr<Tprint_sink> make_recording_sink(print_record& record)
{
    return std::make_unique<recording_sink>(record);
}

int fake_printers::submit(const std::string& pdf_path, const std::string& title, const Tprint_settings& settings)
{
    // file_size throws if the PDF does not exist, so it must still be there at this call. Job
    // numbers start at 1.
    submitted.push_back({title, settings, std::filesystem::file_size(pdf_path)});
    return static_cast<int>(submitted.size());
}

bool scripted_print_dialog::choose(const std::vector<std::string>& printer_names, bool page_numbers,
                                   Tprint_settings& settings)
{
    // Noted before an answer is looked up, so cancelled dialogs are recorded too, with the
    // settings as they were offered.
    offered.push_back(settings);
    page_numbers_offered.push_back(page_numbers);
    if (answers.empty())
        return false;
    std::optional<Tprint_settings> next = std::move(answers.front());
    answers.pop_front();
    // An empty entry in the queue cancels just as an empty queue does, and the caller's settings
    // stay untouched.
    if (!next)
        return false;
    settings = *next;
    return true;
}

}  // namespace zk46::test
