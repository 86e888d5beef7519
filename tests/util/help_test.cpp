/*
 * Checks how a topic and a help file name become the path of an HTML page and an anchor within it,
 * as text only.
 */
#include "util/help.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

TEST(Help, RequestsLeadToPages)
{
    struct Case {
        const char* name;
        const char* topic;
        const char* file;
        const char* path;
        const char* anchor;
    };
    const Case cases[] = {
        {"general contents", "", "", "/s/help/ZK46Config_CHM/index.htm", ""},
        {"file without extension", "", "CvGeneral", "/s/help/CvGeneral/index.htm", ""},
        {"topic with anchor", "TerminalWindow#TermOptions", "CvGeneral.chm", "/s/help/CvGeneral/TerminalWindow.htm",
         "TermOptions"},
        {"topic with extension", "TerminalWindow.htm", "CvGeneral.chm", "/s/help/CvGeneral/TerminalWindow.htm", ""},
        {"dot only after the anchor", "Zones#v1.2", "ZK46.chm", "/s/help/ZK46/Zones.htm", "v1.2"},
        {"type help", "Signal_Builder", "ZK46.chm", "/s/help/ZK46/Signal_Builder.htm", ""},
        {"what's new", "", "ZK46Config_New.chm", "/s/help/ZK46Config_New/index.htm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty topic leads to index.htm, an empty file to the general help. The anchor is
        // split off before an extension is looked for, so the dot in "Zones#v1.2" does not stop
        // ".htm" from being added.
        const Thelp_page page = help_page(c.topic, c.file, "/s/");
        EXPECT_EQ(page.path, c.path);
        EXPECT_EQ(page.anchor, c.anchor);
    }
}

}  // namespace
}  // namespace zk46
