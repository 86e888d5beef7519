/*
 * Writes configuration archives, reads them back and checks what the reader accepts, refuses or
 * skips. A small document with one table of messages stands in for a panel: its rows name
 * recordings, which are held in an audio store under names made from their bytes. Archives are
 * saved through the real writer, put together member by member, altered byte by byte, or loaded
 * from data files. A reader is asked for the configuration first, then for volumes or recordings.
 * Refusals arrive as exceptions, while skipped names and adjusted volumes are reported as remarks.
 */
#include "zk46db/config_archive.h"

#include "platform/files.h"
#include "platform/zip_file.h"
#include "support/packed_files.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "table/column_def.h"
#include "platform/byte_stream.h"
#include "util/checksum.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

namespace zk46 {
namespace {

using test::test_table;

// The tests address these columns by position: 0 is the name, 1 the recording's file name. Setting
// a cell takes the text, then column, then row.
constexpr column_def message_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 20},
    {.name = "Filename", .type = ft_string},
};

// A document with a table of messages naming recordings, as the panel's has.
struct message_document : test::test_document {
    message_document() : messages(add<test_table>("Messages", message_columns, 4)) { messages.key_column = 0; }

    // Collects the names from the four rows the table is made with. Being a set, it holds a
    // recording shared by two messages once, and empty cells are left out.
    std::set<std::string> referenced()
    {
        std::set<std::string> names;
        for (int row = 0; row < 4; ++row)
            if (const std::string name = messages.get_cell_text(1, row); !name.empty())
                names.insert(name);
        return names;
    }

    test_table& messages;
};

// Reads at most 64 MiB, far more than the archives made here need.
std::string file_bytes(const std::string& path)
{
    std::vector<char> bytes;
    read_whole_file(path, bytes, std::size_t{64} << 20);
    return {bytes.begin(), bytes.end()};
}

// Gives 44 bytes, "RIFF" and forty fill characters. It is not playable audio: a different fill
// just yields different bytes and so a different entry name.
std::string wave(char fill) { return "RIFF" + std::string(40, fill); }

std::string entry_name(const std::string& bytes) { return audio_file_name(bytes) + ".wav"; }

// The folder must be declared before the path, whose initializer asks it for a file name. The
// saved file can be read for as long as this object lives.
struct saved_archive {
    test::temp_folder folder;
    std::string path = folder.file("site.zk46");
    audio_store store;
    std::uint32_t crc = 0;
};

// Two messages share one recording; a third recording is in the store but
// named by no message.
void save_sample(saved_archive& saved, int compression)
{
    message_document doc;
    const std::string first = wave('a');
    const std::string unused = wave('u');
    store_audio(saved.store, entry_name(first), std::make_shared<const audio_data>(first));
    store_audio(saved.store, entry_name(unused), std::make_shared<const audio_data>(unused));
    doc.messages.set_cell_text("Evacuate", 0, 0);
    doc.messages.set_cell_text(entry_name(first), 1, 0);
    doc.messages.set_cell_text("Alert", 0, 1);
    doc.messages.set_cell_text(entry_name(first), 1, 1);
    // Only the names returned by referenced() are passed on, so the unused recording stays in the
    // store and must not reach the archive.
    saved.crc = write_config_archive(doc, saved.path, saved.store, doc.referenced(), compression);
}

// The method is the ZIP compression number, 0 for stored and 8 for deflated. The defaulted
// comparison lets whole member lists be compared, order included.
struct member_entry {
    std::string name;
    int method;
    bool operator==(const member_entry&) const = default;
};

// Lists the members with libzip itself instead of the program's own reader, so that a fault shared
// by writer and reader cannot hide.
std::vector<member_entry> members_of(const std::string& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // ASSERT_NE would not compile here, since it returns without a value. The loop and the discard
    // therefore test the pointer again, and a failed open gives an empty list.
    EXPECT_NE(archive, nullptr);
    std::vector<member_entry> out;
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        out.push_back({stat.name, stat.comp_method});
    }
    // Closes the archive without writing anything back.
    if (archive)
        zip_discard(archive);
    return out;
}

TEST(ConfigArchive, SavesConfigFirstThenEachReferencedRecordingOnce)
{
    test::scripted_ui ui;
    for (const int method : {0, 8}) {
        SCOPED_TRACE(method);
        saved_archive saved;
        save_sample(saved, method);
        const std::string name = entry_name(wave('a'));
        EXPECT_EQ(members_of(saved.path), (std::vector<member_entry>{{"config,1.json", method}, {name, method}}));
        const std::string bytes = file_bytes(saved.path);
        // A ZIP comment is the last thing in the file, so the final four bytes are the mark
        // itself.
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "ZK46");
        // The ".saving" name beside the target must be gone once the save is complete.
        EXPECT_FALSE(is_regular_file(saved.path + ".saving"));

        message_document loaded;
        config_archive_reader reader(saved.path);
        // The version and CRC are asked for only after this call has read the configuration, and
        // the recordings to fetch come from the table it fills.
        ASSERT_TRUE(read_config_into(loaded, reader));
        EXPECT_EQ(loaded.messages.get_cell_text(0, 1), "Alert");
        EXPECT_EQ(reader.version(), 1);
        EXPECT_EQ(reader.crc(), saved.crc);
        std::vector<std::string> remarks;
        const auto audio = reader.read_audio(loaded.referenced(), remarks);
        ASSERT_EQ(audio.size(), 1U);
        EXPECT_EQ(audio[0].first, name);
        EXPECT_EQ(*audio[0].second, wave('a'));
        EXPECT_TRUE(remarks.empty());
    }
}

TEST(ConfigArchive, CrcIsThatOfTheJsonBytes)
{
    saved_archive saved;
    save_sample(saved, 8);
    const zip_reader archive(saved.path);
    // ZIP records the CRC-32 of the uncompressed bytes, so the value returned by the save must
    // match even though this archive is deflated.
    EXPECT_EQ(archive.member_info("config,1.json").crc, saved.crc);
}

TEST(ConfigArchive, SavingOverAFileReplacesItAndAFailedSaveLeavesIt)
{
    saved_archive saved;
    // Puts a file in the way, so the save has to replace its content.
    write_whole_file(saved.path, std::string_view("old"));
    save_sample(saved, 0);
    EXPECT_NE(file_bytes(saved.path), "old");

    message_document doc;
    // The folder "none" is never created, so the archive has nowhere to be written and the call
    // must throw.
    const std::string missing_folder = saved.folder.file("none/site.zk46");
    EXPECT_THROW(write_config_archive(doc, missing_folder, {}, {}, 0), Exception);
}

TEST(ConfigArchive, ConfigMemberVersionTakesDecimalDigitsOnly)
{
    // No value means the name is not that of a configuration member. Leading zeros are accepted,
    // so "007" gives 7, while a sign, a missing number, a number too large for an int or text
    // after ".json" rules the name out.
    struct Case {
        std::string_view name;
        std::optional<int> version;
    } cases[] = {
        {"config,1.json", 1}, {"config,3.json", 3}, {"config,007.json", 7}, {"config,x.json", std::nullopt},
        {"config,-1.json", std::nullopt}, {"config,+2.json", std::nullopt}, {"config,.json", std::nullopt},
        {"config,99999999999.json", std::nullopt}, {"config,1.json.bak", std::nullopt},
        {"config,1.jsonx", std::nullopt}, {"volumes,1.bin", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(config_member_version(c.name), c.version);
    }
    // The highest version wins, names without a valid number are ignored, and 0 means that none
    // was found.
    EXPECT_EQ(find_config_version({"config,1.json", "config,3.json"}), 3);
    EXPECT_EQ(find_config_version({"config,x.json", "config,1.json"}), 1);
    EXPECT_EQ(find_config_version({"a.wav"}), 0);
}

// An archive made member by member, for the reader's rules.
std::string archive_of(const std::vector<std::pair<std::string, std::string>>& members, bool comment = true,
                       int method = 0)
{
    test::temp_folder folder;
    const std::string path = folder.file("a.zk46");
    // With the default method 0 the members lie uncompressed in the file, which lets other tests
    // find their text in the archive and change single bytes of it.
    zip_writer archive(path);
    for (const auto& [name, bytes] : members)
        archive.add(name, bytes, method);
    if (comment)
        archive.set_comment("ZK46");
    archive.commit();
    // The bytes are copied into the result before the temporary folder goes out of scope, so
    // callers need no file.
    return file_bytes(path);
}

// Gives the JSON a document writes when its first message has this name; the name later shows
// which member was loaded.
std::string config_json_of(const std::string& message)
{
    message_document doc;
    doc.messages.set_cell_text(message, 0, 0);
    memory_stream out;
    doc.write_config_json(out, "x");
    return std::string(out.view());
}

TEST(ConfigArchive, ReadsTheHighestConfigVersion)
{
    test::scripted_ui ui;
    struct Case {
        std::string_view name;
        std::vector<std::pair<std::string, std::string>> members;
        int version;
        std::string message;
    } cases[] = {
        {"1 and 3", {{"config,1.json", config_json_of("one")}, {"config,3.json", config_json_of("three")}}, 3, "three"},
        {"x and 1", {{"config,x.json", config_json_of("ex")}, {"config,1.json", config_json_of("one")}}, 1, "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = archive_of(c.members);
        // The view matters: a std::string is taken as a path, as in the tests that open saved
        // files, while a view is taken as the archive's content. The braces matter too, as round
        // brackets would make this line declare a function. The bytes must outlive the reader.
        config_archive_reader reader{std::string_view(bytes)};
        message_document doc;
        ASSERT_TRUE(read_config_into(doc, reader));
        EXPECT_EQ(reader.version(), c.version);
        EXPECT_EQ(doc.messages.get_cell_text(0, 0), c.message);
    }
}

TEST(ConfigArchive, VolumesFoldTheirCrcIntoTheConfiguration)
{
    const std::string json = config_json_of("v");
    // The explicit length is needed because the data contains zero bytes, at which a plain literal
    // would end.
    const std::string volumes("\xC9\x00\x64\x00\x00\x0B", 6);
    const std::string bytes = archive_of({{"config,2.json", json}, {"volumes,2.bin", volumes}});
    config_archive_reader reader{std::string_view(bytes)};
    (void)reader.read_config();
    EXPECT_EQ(reader.read_volumes(), volumes);
    // The CRC runs on from the JSON into the volume bytes, as though the two were one block, so it
    // equals the CRC of their concatenation. It is compared only after both have been read.
    EXPECT_EQ(reader.crc(), crc32_update((json + volumes).data(), json.size() + volumes.size(), 0));
}

TEST(ConfigArchive, VolumeBytesSetTheirOutputs)
{
    std::vector<std::string> remarks;
    // The expected results show the layout: the lowest bit marks an output as set and the upper
    // seven bits are its volume. 0xC9 gives 201 / 2 = 100, 0x0B gives 5, and 0xFF gives 127, which
    // is lowered to 100 with a remark. 0x64 is even, so output 2 yields no setting.
    const auto settings = read_volume_settings(std::string("\xC9\xFF\x64\x00\x00\x0B", 6), remarks);
    ASSERT_EQ(settings.size(), 3U);
    EXPECT_EQ(settings[0].output, 0);
    EXPECT_EQ(settings[0].volume, 100);
    EXPECT_EQ(settings[1].volume, 100);
    EXPECT_EQ(settings[2].output, 5);
    EXPECT_EQ(settings[2].volume, 5);
    EXPECT_EQ(remarks, std::vector<std::string>{"Volume 127 of amplifier 1.2 is set to 100"});

    // Volume 0 is outside what the Volume column takes.
    remarks.clear();
    // Byte 7 is 0x01, set with volume 0, so it is raised to 1 and remarked on. Byte 8 is 0x03, a
    // plain volume of 1. Outputs are counted from 0 in the settings but as card and output from 1
    // in the remarks, four to a card: index 7 is 2.4.
    const auto zero = read_volume_settings(std::string("\x00\x00\x00\x00\x00\x00\x00\x01\x03", 9), remarks);
    ASSERT_EQ(zero.size(), 2U);
    EXPECT_EQ(zero[0].output, 7);
    EXPECT_EQ(zero[0].volume, 1);
    EXPECT_EQ(zero[1].volume, 1);
    EXPECT_EQ(remarks, std::vector<std::string>{"Volume 0 of amplifier 2.4 is set to 1"});

    remarks.clear();
    // Bytes beyond the last output are dropped with a single remark; they do not make the read
    // fail.
    EXPECT_EQ(read_volume_settings(std::string(300, '\x03'), remarks).size(), volume_outputs);
    EXPECT_EQ(remarks, std::vector<std::string>{
                           "The volumes hold 300 bytes; only the first 224 name amplifier outputs and were read"});
}

using test::claim_member_size;

TEST(ConfigArchive, HostileArchivesAreRefusedWithAMessage)
{
    const std::string json = config_json_of("h");
    const std::string good = archive_of({{"config,1.json", json}});
    std::string huge = archive_of({{"config,1.json", json}}, true, 8);
    // 0x80000000 is 2147483648 bytes, against a limit of 67108864 (64 MiB). Only the claimed size
    // is altered, so the refusal has to come from the claim.
    claim_member_size(huge, "config,1.json", 0x80000000U);
    std::string bad_crc = good;
    // Turns the "e" of "Messages" into "d". The JSON remains well formed, so only the CRC can tell
    // that the member was changed.
    bad_crc[bad_crc.find("\"Messages\"") + 2] ^= 1;
    // Two members of one name: made with two names of one length, the second
    // then renamed wherever the archive spells it.
    std::string twice = archive_of({{"config,1.json", json}, {"config,2.json", json}});
    // Offset 7 is the digit after "config,". Each pass removes one match, so the search ends by
    // itself, and the unchanged length keeps the archive's offsets valid.
    for (std::size_t at = twice.find("config,2.json"); at != std::string::npos; at = twice.find("config,2.json"))
        twice[at + 7] = '1';
    struct Case {
        std::string_view name;
        std::string bytes;
    } cases[] = {
        {"member claims 2 GB", huge},
        {"truncated", good.substr(0, good.size() / 2)},
        {"CRC mismatch", bad_crc},
        {"no comment", archive_of({{"config,1.json", json}}, false)},
        {"no config member", archive_of({{"notes.txt", "x"}})},
        {"not a zip", "PK\3\4 and nothing more"},
        {"two members of one name", twice},
    };
    std::vector<std::string> messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some archives may be refused on opening and others when the configuration is read, so
        // both steps are inside the try.
        try {
            config_archive_reader reader{std::string_view(c.bytes)};
            (void)reader.read_config();
            FAIL() << "read";
        } catch (const Exception& e) {
            messages.push_back(e.what());
        }
    }
    // Messages are compared in the order of the cases, so a new case needs its text at the same
    // place here.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Archive member config,1.json claims 2147483648 bytes, more than the 67108864 bytes allowed",
                            "Could not open archive in memory: Not a zip archive",
                            "Archive member config,1.json could not be read: CRC error",
                            "The archive is no configuration file: its comment is not \"ZK46\"",
                            "The archive holds no configuration (no member \"config,N.json\")",
                            "Could not open archive in memory: Not a zip archive",
                            "Could not open archive in memory: it holds two members named config,1.json",
                        }));
}

// A zip archive written by hand: one empty stored member in streaming form
// (flag bit 3, sizes and CRC in a descriptor after the data), the comment
// "ZK46".
std::string streamed_empty_member(const std::string& name, std::uint32_t recorded_crc)
{
    std::string out;
    // ZIP numbers are little-endian: u32(0x1234abcd) appends CD AB 34 12. The comma operator
    // evaluates from left to right, so the fields below are written in the order they are listed.
    const auto u16 = [&](unsigned v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    // Local header: version 20, flag value 8 (bit 3), method 0, time 0, and 0x21 for 1 January
    // 1980, the earliest date the format can hold. CRC and sizes stay zero because the descriptor
    // carries them.
    out += "PK\3\4";
    u16(20), u16(8), u16(0), u16(0), u16(0x21);
    u32(0), u32(0), u32(0);
    u16(static_cast<unsigned>(name.size())), u16(0);
    out += name;
    // The descriptor follows the name directly, as the member has no data.
    out += "PK\7\x08";
    u32(recorded_crc), u32(0), u32(0);
    // For "config,1.json" the directory starts at 30 + 13 + 16 = 59, the lengths of header, name
    // and descriptor.
    const std::size_t directory = out.size();
    out += "PK\1\2";
    u16(20), u16(20), u16(8), u16(0), u16(0), u16(0x21);
    // The directory repeats the CRC given in the descriptor, so the two records agree even when
    // the value is wrong for empty data.
    u32(recorded_crc), u32(0), u32(0);
    u16(static_cast<unsigned>(name.size())), u16(0), u16(0), u16(0), u16(0);
    u32(0), u32(0);
    out += name;
    const std::size_t directory_size = out.size() - directory;
    out += "PK\5\6";
    u16(0), u16(0), u16(1), u16(1);
    u32(static_cast<std::uint32_t>(directory_size)), u32(static_cast<std::uint32_t>(directory));
    // The comment's length, which must match the four characters appended after it.
    u16(4);
    return out + "ZK46";
}

TEST(ConfigArchive, AnEmptyMemberMustRecordTheCrcOfNoBytes)
{
    // The CRC-32 of no bytes is 0, so this archive is consistent and its configuration reads as
    // empty text.
    const std::string good = streamed_empty_member("config,1.json", 0);
    config_archive_reader reader{std::string_view(good)};
    EXPECT_EQ(reader.read_config(), "");

    const std::string bad = streamed_empty_member("config,1.json", 0x1234abcd);
    config_archive_reader refusing{std::string_view(bad)};
    try {
        (void)refusing.read_config();
        FAIL() << "read";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Archive member config,1.json could not be read: CRC error");
    }
    // Sending the member reads none of its bytes.
    const zip_reader archive{std::string_view(bad), "in memory"};
    // As no read would follow to reveal the mismatch, opening the member must already throw.
    EXPECT_THROW((void)archive.open_member("config,1.json"), Exception);
}

// A member's CRC-32 is checked once its last byte is read, whether the
// reader asks for exactly its bytes, for more, or reads it in pieces.
TEST(ConfigArchive, AMemberIsHeldToItsCrcAsItsLastByteIsRead)
{
    const std::string body = "0123456789abcdef";
    const std::string good = archive_of({{"notes.txt", body}});
    std::string bad = good;
    // Changes the "5" to "4" in the stored body while the recorded CRC stays that of the original.
    bad[bad.find(body) + 5] ^= 1;
    struct read_style {
        std::string_view name;
        std::size_t piece;
    } styles[] = {{"exactly its bytes", 16}, {"more than its bytes", 64}, {"in pieces of three", 3}};
    for (const read_style& style : styles) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(style.name) + (damaged ? ", damaged" : ", whole"));
            const zip_reader archive{std::string_view(damaged ? bad : good), "in memory"};
            const auto member = archive.open_member("notes.txt");
            std::string read(64, '\0');
            std::string error;
            std::size_t done = 0;
            try {
                // The loop stops as soon as 16 bytes have arrived and makes no further read to
                // meet the end. The CRC error must therefore come from the read that delivers the
                // last byte, which in pieces of three is the sixth.
                while (done < body.size()) {
                    const std::size_t got = member->read(read.data() + done, std::min(style.piece, read.size() - done));
                    if (got == 0)
                        break;
                    done += got;
                }
            } catch (const Exception& e) {
                error = e.what();
            }
            EXPECT_EQ(error, damaged ? "Archive member notes.txt could not be read: CRC error" : "");
            if (!damaged) {
                EXPECT_EQ(read.substr(0, done), body);
            }
        }
    }
}

TEST(ConfigArchive, BrokenJsonIsToldAndLeavesTheTables)
{
    test::scripted_ui ui;
    // The array and object are never closed, but the archive around them is sound, so the failure
    // comes from the JSON. It is shown as one message and a false result, not thrown.
    const std::string bytes = archive_of({{"config,1.json", "{\"Messages\": [ {"}});
    config_archive_reader reader{std::string_view(bytes)};
    message_document doc;
    EXPECT_FALSE(read_config_into(doc, reader));
    EXPECT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(doc.messages.get_cell_text(0, 0), "");
}

TEST(ConfigArchive, RecordingNamesOutsideTheStoreFormAreSkipped)
{
    const std::string good = entry_name(wave('g'));
    // Both badly named recordings are present in the archive, so it is the form of the name, not a
    // missing member, that gets them skipped.
    const std::string bytes = archive_of(
        {{"config,1.json", config_json_of("n")}, {"../x.wav", wave('x')}, {good, wave('g')}, {"a.wav", "x"}});
    config_archive_reader reader{std::string_view(bytes)};
    (void)reader.read_config();
    std::vector<std::string> remarks;
    const auto audio = reader.read_audio({"../x.wav", good, "a.wav"}, remarks);
    ASSERT_EQ(audio.size(), 1U);
    EXPECT_EQ(audio[0].first, good);
    // The remarks come in the set's sorted order, where "." is before "a".
    EXPECT_EQ(remarks, (std::vector<std::string>{
                           "The recording name \"../x.wav\" is not one this program makes; it was skipped",
                           "The recording name \"a.wav\" is not one this program makes; it was skipped"}));
}

TEST(ConfigArchive, OversizedRecordingIsRefusedBeforeItIsRead)
{
    const std::string name = entry_name(wave('b'));
    std::string bytes = archive_of({{"config,1.json", config_json_of("b")}, {name, wave('b')}}, true, 8);
    // 0x7ffffff0 claims 2147483632 bytes for a 44-byte recording. Unlike a badly formed name, this
    // ends the whole call with an exception.
    claim_member_size(bytes, name, 0x7ffffff0U);
    config_archive_reader reader{std::string_view(bytes)};
    (void)reader.read_config();
    std::vector<std::string> remarks;
    EXPECT_THROW((void)reader.read_audio({name}, remarks), Exception);
}

// Recordings of zeros inflate a thousandfold: the total is refused before
// the first is inflated.
TEST(ConfigArchive, RecordingsLargerTogetherThanTheCapAreRefusedBeforeAnyIsRead)
{
    std::vector<std::pair<std::string, std::string>> members{{"config,1.json", config_json_of("r")}};
    std::set<std::string> names;
    for (const char fill : {'1', '2', '3', '4', '5'}) {
        members.emplace_back(entry_name(wave(fill)), wave(fill));
        names.insert(entry_name(wave(fill)));
    }
    std::string four_fit = archive_of({members.begin(), members.end() - 1}, true, 8);
    std::string five_pass = archive_of(members, true, 8);
    for (const std::string& name : names) {
        // 60 MiB is 62914560 bytes. Four such claims make 251658240, under the cap of 268435456;
        // five make 314572800, over it. The real data stays tiny.
        claim_member_size(four_fit, name, 60U << 20);
        claim_member_size(five_pass, name, 60U << 20);
    }
    std::vector<std::string> remarks;
    config_archive_reader fitting{std::string_view(four_fit)};
    (void)fitting.read_config();
    // Under the cap the reader goes on to the members, whose data is short.
    try {
        (void)fitting.read_audio(names, remarks);
        FAIL() << "read";
    } catch (const Exception& e) {
        // A later error is expected because the claims are untrue; it just must not be the one
        // about the total.
        EXPECT_EQ(std::string(e.what()).find("recordings come to"), std::string::npos) << e.what();
    }

    config_archive_reader passing{std::string_view(five_pass)};
    (void)passing.read_config();
    try {
        (void)passing.read_audio(names, remarks);
        FAIL() << "read";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The archive's recordings come to 314572800 bytes, more than the 268435456 bytes "
                               "(256 MiB) a configuration may hold");
    }
}

TEST(AudioStore, NamesComeFromTheBytesHash)
{
    EXPECT_EQ(audio_file_name(""), "47DEQpj8HBSa_-TImW_5JCeuQeQ");
    EXPECT_EQ(audio_file_name("abc"), "ungWv48Bz_pBQUDeXa4iI7ADYaM");
    EXPECT_TRUE(is_audio_entry_name("47DEQpj8HBSa_-TImW_5JCeuQeQ.wav"));
    // In turn: one character short, an extension in capitals, a slash inside the name, a name that
    // climbs out of its folder, and an empty name.
    for (const char* bad : {"47DEQpj8HBSa_-TImW_5JCeuQe.wav", "47DEQpj8HBSa_-TImW_5JCeuQeQ.WAV",
                            "47DEQpj8HBSa/-TImW_5JCeuQeQ.wav", "../DEQpj8HBSa_-TImW_5JCeuQeQ.wav", ""})
        EXPECT_FALSE(is_audio_entry_name(bad)) << bad;

    audio_store store;
    store_audio(store, "n", std::make_shared<const audio_data>("first"));
    // The first bytes stored under a name are kept. With names made from the content, a second
    // store under the same name would normally bring the same bytes.
    store_audio(store, "n", std::make_shared<const audio_data>("second"));
    EXPECT_EQ(*find_audio(store, "n"), "first");
    EXPECT_EQ(find_audio(store, "m"), nullptr);
}

}  // namespace
}  // namespace zk46

namespace zk46 {
namespace {

std::string data_archive(const std::string& name)
{
    return std::string(ZK46_TEST_DATA_DIR) + "/archive/" + name;
}

TEST(ConfigArchive, OpensArchivesOfAnotherZipWriter)
{
    test::scripted_ui ui;
    for (const char* file : {"python_deflated.zk46", "python_stored.zk46"}) {
        SCOPED_TRACE(file);
        config_archive_reader reader(data_archive(file));
        message_document doc;
        ASSERT_TRUE(read_config_into(doc, reader));
        EXPECT_EQ(doc.messages.get_cell_text(0, 2), "Chime");
        // The first two messages share a recording, which is why only two are read below.
        EXPECT_EQ(doc.messages.get_cell_text(1, 0), doc.messages.get_cell_text(1, 1));
        std::vector<std::string> remarks;
        const auto audio = reader.read_audio(doc.referenced(), remarks);
        ASSERT_EQ(audio.size(), 2U);
        // Hashing the bytes again proves that each recording was returned under its own name.
        for (const auto& [name, bytes] : audio)
            EXPECT_EQ(name, audio_file_name(*bytes) + ".wav");
        EXPECT_TRUE(remarks.empty());
    }
}

TEST(ConfigArchive, PanelArchiveWithVersionsAndVolumes)
{
    test::scripted_ui ui;
    config_archive_reader reader(data_archive("python_versions.zk46"));
    message_document doc;
    ASSERT_TRUE(read_config_into(doc, reader));
    EXPECT_EQ(reader.version(), 3);
    EXPECT_EQ(doc.messages.get_cell_text(0, 0), "New");
    // Three bytes with a zero in the middle, so the length is given explicitly. The volumes are
    // read after the configuration, whose highest version here is 3.
    EXPECT_EQ(reader.read_volumes(), std::string("\xC9\x00\x0B", 3));
}

}  // namespace
}  // namespace zk46
