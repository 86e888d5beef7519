#include "zk46db/zk46db.h"

#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "platform/byte_stream.h"
#include "util/results.h"
#include "zk46db/config_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zk46 {
namespace {

// The template new documents are made from. With ZK46_WRITE_TEMPLATE set in
// the environment this test writes it anew from the factory's document.
TEST(TemplateFile, NormalTemplateLoadsToTheFactoryDefaults)
{
    test::scripted_ui ui;
    test::fixed_clock clock;
    const std::filesystem::path share = std::filesystem::path(ZK46_TEST_DATA_DIR) / "../../share/zk46config";
    if (std::getenv("ZK46_WRITE_TEMPLATE")) {
        Tzk46db factory;
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(share);
        (void)write_config_archive(factory, "normal.zk46t", {}, {}, 8);
        std::filesystem::current_path(here);
    }
    Tzk46db factory;
    Tzk46db loaded;
    ASSERT_TRUE(loaded.load_from_file((share / "normal.zk46t").string(), false));
    EXPECT_FALSE(loaded.modified);
    // Every cell as files hold it: the JSON of both, under one save name.
    memory_stream loaded_json;
    memory_stream factory_json;
    loaded.write_config_json(loaded_json, "normal.zk46t");
    factory.write_config_json(factory_json, "normal.zk46t");
    EXPECT_TRUE(loaded_json.view() == factory_json.view());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(results_line_count(), 0);
}

}  // namespace
}  // namespace zk46
