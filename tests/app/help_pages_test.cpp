#include "app/main_commands.h"
#include "platform/files.h"
#include "util/help.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

const std::string& share_dir()
{
    static const std::string dir = std::string(ZK46_TEST_DATA_DIR) + "/../../share/zk46config";
    return dir;
}

std::string page_text(const std::string& path)
{
    std::vector<char> bytes;
    read_whole_file(path, bytes, 1 << 20);
    return std::string(bytes.begin(), bytes.end());
}

// F1, the Help menu and the windows' Help buttons lead to these pages: a
// missing one would answer "Help page not found".
TEST(HelpPages, EveryPageTheProgramOpensIsInstalled)
{
    std::vector<Thelp_topic> topics(std::begin(fixed_help_topics), std::end(fixed_help_topics));
    // The book of the panel document, and a page for each of its tables.
    Tzk46db doc;
    doc.type_name = "ZK46";
    const std::string book = doc.type_name + ".chm";
    topics.push_back({"", book});
    std::vector<std::string> identifiers;
    for (int i = 0; i < doc.table_count; ++i)
        identifiers.push_back(doc.tables[static_cast<std::size_t>(i)]->get_identifier());
    for (const std::string& identifier : identifiers)
        topics.push_back({identifier, doc.type_name});

    for (const Thelp_topic& topic : topics) {
        const Thelp_page page = help_page(topic.topic, topic.file, share_dir());
        SCOPED_TRACE(page.path);
        ASSERT_TRUE(is_regular_file(page.path));
        const std::string text = page_text(page.path);
        EXPECT_NE(text.find("<h1>"), std::string::npos) << "a page with a heading";
        if (!page.anchor.empty()) {
            EXPECT_NE(text.find("id=\"" + page.anchor + "\""), std::string::npos);
        }
    }
}

TEST(HelpPages, TheManualIsInstalled)
{
    const std::string path = share_dir() + "/" + std::string(manual_document);
    ASSERT_TRUE(is_regular_file(path)) << path;
    EXPECT_NE(page_text(path).find("<h1>"), std::string::npos);
}

}  // namespace
}  // namespace zk46
