/*
 * Puts a store through a fixed run of writes, reads and one removal, gathering failures instead of
 * stopping, so one broken rule does not hide the next. Steps reuse keys, so their order matters.
 * The store must start without Contract/Missing.
 */
#include "support/settings_contract.h"

namespace zk46::test {

std::vector<std::string> check_settings_contract(settings_store& store)
{
    std::vector<std::string> failures;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok)
            failures.push_back(what);
    };

    expect(store.read_int("Contract/Missing", 42) == 42, "a missing number reads as its default");
    expect(store.read_string("Contract/Missing", "dflt") == "dflt", "a missing string reads as its default");

    store.write_int("Contract/Number", -17);
    expect(store.read_int("Contract/Number", 0) == -17, "a number reads back");
    expect(store.read_string("Contract/Number", "dflt") == "dflt", "a number read as a string gives the default");

    store.write_string("Contract/Text", "123");
    expect(store.read_string("Contract/Text", "") == "123", "a string reads back");
    // The kind is kept with the value: "123" must not be converted to 123, so the default 5 comes
    // back.
    expect(store.read_int("Contract/Text", 5) == 5, "a string of digits read as a number gives the default");

    // More than 600 bytes with multi-byte characters, to show up truncation or a lossy change of
    // encoding.
    const std::string long_path = "/home/user/" + std::string(600, 'x') + "/Zone ünïcödé & more.zk46";
    store.write_string("Contract/Long", long_path);
    expect(store.read_string("Contract/Long", "") == long_path, "a long UTF-8 string reads back whole");

    store.write_string("Contract/Empty", "");
    expect(store.read_string("Contract/Empty", "dflt").empty(), "an empty string is a value, not a missing key");

    store.write_int("Contract/Text", 9);
    expect(store.read_int("Contract/Text", 0) == 9, "a key can change kind");

    store.remove("Contract/Number");
    // The default 3 differs from the stored -17, so a value that survived removal would show.
    expect(store.read_int("Contract/Number", 3) == 3, "a removed key reads as its default");
    return failures;
}

}  // namespace zk46::test
