/*
 * Feeds byte strings to a Tterminal_screen and checks what the screen then holds: text, colours,
 * cursor, scroll-back, view, selection, copied text and recorded changes. One table of cases
 * serves two tests, once fed whole and once cut at every position; a random stream generator
 * extends the same check to long mixed input. Rows are counted in two ways: screen rows run from 0
 * to 23, ring rows from 0 to 1023, and screen row r is ring row 1000 + r. Tests that reuse a
 * screen must reset it first, because attributes and text outlive a feed.
 */
#include "comms/terminal_screen.h"

#include "platform/exception.h"
#include "support/same_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A macro, so that it joins neighbouring literals. The literal boundary also ends the hex escape,
// which would otherwise swallow any hex digit that follows it.
#define ESC "\x1b"

namespace zk46 {
namespace {

std::span<const std::uint8_t> as_bytes(std::string_view text)
{
    // The span borrows the characters, so the text must outlive the call that uses it. A temporary
    // string passed to feed lives until the end of that statement, which is long enough.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void feed(Tterminal_screen& screen, std::string_view text)
{
    screen.receive(as_bytes(text));
}

std::string repeat(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Ten rows "row00".."row09" ... on rows 0..23, cursor left after the last.
std::string numbered_rows(int count)
{
    std::string out;
    // The line break goes before each row but the first. 24 rows therefore fill the screen exactly
    // without scrolling and leave the cursor at row 23, column 5.
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += "\r\n";
        out += "row" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    }
    return out;
}

// Expected colours of one screen cell, as they stand in the attribute byte after bold and inverse
// have been worked in. For example, bold followed by red gives foreground 9, not 1.
struct Cell {
    int row;
    int col;
    int foreground;
    int background;
};

// One input for a fresh screen and everything expected afterwards. Since unlisted rows must be
// blank, a case also catches text that lands where it should not.
struct Case {
    std::string_view name;
    std::string input;
    // Screen rows (0..23) with their trimmed text; every other row is blank.
    std::vector<std::pair<int, std::string>> rows;
    // Counted from the top of the screen. The column may be 80, one past the last cell: the row is
    // full and the wrap waits for the next character.
    int cursor_row;
    int cursor_col;
    // The default lets cases without colour checks leave the list out.
    std::vector<Cell> cells = {};
};

// Round brackets matter: with braces the two values would be taken as a list of two characters.
const std::string full_row(80, 'a');

// Positions in sequences count from 1, expected ones from 0, so ESC[5;10H gives 4, 9. ESC Y takes
// two bytes less 32: '7' and '!' are 55 and 33, hence row 23, column 1, while 'p' gives column 80
// and a pending wrap. A sequence has room for 17 bytes after its bracket. Sixteen digits and H fit
// and execute; after seventeen digits the H is the 18th byte and is swallowed with the sequence.
// Twenty digits and m therefore leave "90m" on the screen.
std::vector<Case> screen_cases()
{
    // Bold adds 8 to a foreground set after it and leaves an earlier one alone: 1;31 gives 9, 31;1
    // gives 1. Inverse swaps foreground and background once, however often it is repeated. The
    // value 4294967297 is 2^32 + 1; in 32 bits it would wrap to 1, turn on bold and make the red 9
    // instead of 1. In ESC[?25h the question mark counts as the final byte, so "25h" is printed.
    return {
        {"PrintableTextAtTheCursor", "Hello", {{0, "Hello"}}, 0, 5},
        {"FullRowThenCrLfLeavesNoEmptyRow", full_row + "\r\nb", {{0, full_row}, {1, "b"}}, 1, 1},
        {"EightyFirstCharacterWraps", full_row + "b", {{0, full_row}, {1, "b"}}, 1, 1},
        {"FullRowLeavesWrapPending", full_row, {{0, full_row}}, 0, 80},
        {"LineFeedKeepsTheColumn", "ab\ncd", {{0, "ab"}, {1, "  cd"}}, 1, 4},
        {"BackspaceStopsAtColumnZero", "abc\b\bX\b\b\b\bY", {{0, "YXc"}}, 0, 1},
        {"DroppedControlAndHighBytes", "a\tb\x07" "c\x7f\x80\xff" "d\x01", {{0, "abcd"}}, 0, 4},
        {"LineFeedOnLastRowScrolls", ESC "[24;1Hx\n", {{22, "x"}}, 23, 1},
        {"FormFeedMovesScreenToScrollBack", "abc\f", {}, 0, 3},
        {"EraseDisplayTwoClears", "abc" ESC "[2J", {}, 0, 3},
        {"VT52ClearScreen", "abc" ESC "k", {}, 0, 3},
        {"VT52EraseToEndOfLine", "abcdef" ESC "[1;3H" ESC "K", {{0, "ab"}}, 0, 2},
        {"EraseToEndOfScreen",
         numbered_rows(24) + ESC "[11;6H" ESC "[J",
         {{0, "row00"}, {1, "row01"}, {2, "row02"}, {3, "row03"}, {4, "row04"}, {5, "row05"}, {6, "row06"},
          {7, "row07"}, {8, "row08"}, {9, "row09"}, {10, "row10"}},
         10,
         5},
        {"EraseToCursorKeepsTheCursorColumn", "0123456789" ESC "[1;6H" ESC "[1K", {{0, "     56789"}}, 0, 5},
        {"EraseInLineTwoDoesNothing", "0123456789" ESC "[1;6H" ESC "[2K" ESC "[1J", {{0, "0123456789"}}, 0, 5},
        {"EraseToEndOfLineFromCursor", "0123456789" ESC "[1;4H" ESC "[K", {{0, "012"}}, 0, 3},
        {"CursorPosition", ESC "[5;10H", {}, 4, 9},
        {"CursorPositionDefaultsToHome", "abc" ESC "[H", {{0, "abc"}}, 0, 0},
        {"CursorPositionZerosAreHome", "abc" ESC "[0;0H", {{0, "abc"}}, 0, 0},
        {"CursorPositionRowOutOfRangeKeepsRow", ESC "[3;1H" ESC "[30;5H", {}, 2, 4},
        {"CursorPositionColumnOutOfRangeKeepsColumn", ESC "[3;7H" ESC "[2;81H", {}, 1, 6},
        {"CursorPositionRowOnly", ESC "[7H", {}, 6, 0},
        {"HorizontalVerticalPosition", ESC "[2;3f", {}, 1, 2},
        {"CursorUpAtTopStays", ESC "[A", {}, 0, 0},
        {"CursorUpByMoreThanRowGoesToTop", ESC "[3;4H" ESC "[3A", {}, 0, 3},
        {"CursorUpByCount", ESC "[6;1H" ESC "[2A", {}, 3, 0},
        {"CursorUpDefaultsToOne", ESC "[6;1H" ESC "[0A", {}, 4, 0},
        {"VT52CursorAddress", ESC "Y" "7!", {}, 23, 1},
        {"VT52CursorAddressRowPastScreenScrolls", "top" ESC "Y" "8 ", {}, 23, 0},
        {"VT52CursorAddressBadRowAndColumnAreZero", ESC "[5;5H" ESC "Y\x1fq", {}, 0, 0},
        {"VT52CursorAddressHighBytesAreNegative", ESC "[5;5H" ESC "Y\xc8\xc8", {}, 0, 0},
        {"VT52CursorAddressColumnEightyLeavesWrapPending", ESC "Y" " p" "x", {{1, "x"}}, 1, 1},
        {"VT52CursorAddressTakesControlBytes", ESC "Y" "\r\n" "x", {{0, "x"}}, 0, 1},
        {"UnsupportedCsiFinalPrintsTheRest", ESC "[?25h", {{0, "25h"}}, 0, 3},
        {"UnsupportedCsiFinalIsNotShown", ESC "[3x" "y", {{0, "y"}}, 0, 1},
        {"UnknownSequenceSkipsItsFirstByte", ESC "Zab", {{0, "ab"}}, 0, 2},
        {"ControlByteInsideSequenceIsSwallowed", "ab" ESC "[\rc", {{0, "abc"}}, 0, 3},
        {"EscapeRestartsAnOpenSequence", ESC "[3" ESC "[5;2H", {}, 4, 1},
        {"TooLongSequenceIsAbandoned", ESC "[12345678901234567890m", {{0, "90m"}}, 0, 3},
        {"SixteenDigitsStillExecute", ESC "[0000000000000005H", {}, 4, 0},
        {"SeventeenDigitsLoseTheFinalByte", ESC "[00000000000000005Hx", {{0, "x"}}, 0, 1},
        {"HugeParameterSaturates", ESC "[3;3H" ESC "[99999999999;4H", {}, 2, 3},
        {"SgrBoldBeforeColourIsBright", ESC "[1;31mx", {{0, "x"}}, 0, 1, {{0, 0, 9, 0}}},
        {"SgrBoldAfterColourIsDark", ESC "[31;1mx", {{0, "x"}}, 0, 1, {{0, 0, 1, 0}}},
        {"SgrBoldPersistsAcrossSequences", ESC "[1m" ESC "[32mx", {{0, "x"}}, 0, 1, {{0, 0, 10, 0}}},
        {"SgrResetClearsBold", ESC "[1m" ESC "[0;32mx", {{0, "x"}}, 0, 1, {{0, 0, 2, 0}}},
        {"SgrBackground", ESC "[44mx", {{0, "x"}}, 0, 1, {{0, 0, 7, 4}}},
        {"SgrEmptyIsReset", ESC "[31;44m" ESC "[mx", {{0, "x"}}, 0, 1, {{0, 0, 7, 0}}},
        {"SgrInverseSwapsOnce", ESC "[31;44m" ESC "[7m" ESC "[7mx", {{0, "x"}}, 0, 1, {{0, 0, 4, 1}}},
        {"SgrInverseOffSwapsBack", ESC "[31;44;7;27mx", {{0, "x"}}, 0, 1, {{0, 0, 1, 4}}},
        {"SgrInverseOffWithoutInverseDoesNothing", ESC "[31;44;27mx", {{0, "x"}}, 0, 1, {{0, 0, 1, 4}}},
        {"SgrSaturatedParameterIsIgnored", ESC "[4294967297;31mx", {{0, "x"}}, 0, 1, {{0, 0, 1, 0}}},
        {"SgrUnknownValuesIgnored", ESC "[31;5;38;49mx", {{0, "x"}}, 0, 1, {{0, 0, 1, 0}}},
        {"ErasedCellsTakeTheCurrentAttribute", "ab" ESC "[1;1H" ESC "[42m" ESC "[K", {}, 0, 0, {{0, 1, 7, 2}}},
    };
}

void expect_screen(const Tterminal_screen& screen, const Case& c)
{
    // All 24 rows are visited, not just the listed ones. For an unlisted row the expected text
    // stays empty, which is the check that it is blank.
    for (int r = 0; r < term_screen_rows; ++r) {
        std::string expected;
        for (const auto& [row, text] : c.rows)
            if (row == r)
                expected = text;
        // row_text takes a ring row, hence the added scroll-back height; screen_attribute_row
        // below takes the screen row itself.
        EXPECT_EQ(screen.row_text(r + term_scrollback_rows), expected) << "screen row " << r;
    }
    EXPECT_EQ(screen.cursor_row(), c.cursor_row);
    EXPECT_EQ(screen.cursor_col(), c.cursor_col);
    for (const Cell& cell : c.cells) {
        const std::uint8_t attr = screen.screen_attribute_row(cell.row)[cell.col];
        EXPECT_EQ(attr_foreground(attr), cell.foreground) << "cell " << cell.row << "," << cell.col;
        EXPECT_EQ(attr_background(attr), cell.background) << "cell " << cell.row << "," << cell.col;
    }
}

TEST(TerminalScreen, ObeysTextControlsAndEscapeSequences)
{
    for (const Case& c : screen_cases()) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, so no colour, cursor or half-read sequence carries over to
        // the next.
        auto screen = std::make_unique<Tterminal_screen>();
        feed(*screen, c.input);
        expect_screen(*screen, c);
    }
}

// A port delivers bytes in any pieces: every cut must give the same screen.
// Back to a fresh screen: attributes first, since clearing blanks with them.
void reset(Tterminal_screen* screen)
{
    const int sgr_reset = 0;
    // The call hands over a ready parameter list, so the reset does not pass through the byte
    // parser.
    screen->csi('m', &sgr_reset, 1);
    screen->clear_buffer();
}

TEST(TerminalScreen, SameResultForEverySplitOfTheInput)
{
    auto whole = std::make_unique<Tterminal_screen>();
    auto split = std::make_unique<Tterminal_screen>();
    for (const Case& c : screen_cases()) {
        SCOPED_TRACE(c.name);
        reset(whole.get());
        feed(*whole, c.input);
        // The cut runs from 0 to the full length inclusive, so at both ends one of the two blocks
        // is empty. "Hello" gives six cuts; the first and last also check that an empty block
        // changes nothing.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            reset(split.get());
            feed(*split, std::string_view(c.input).substr(0, cut));
            feed(*split, std::string_view(c.input).substr(cut));
            // ASSERT rather than EXPECT: the first differing cut ends the test instead of
            // repeating the failure for the cuts after it.
            ASSERT_TRUE(test::same_screen(*split, *whole)) << "cut at " << cut;
        }
        // The screen still holds the result of the last cut and has to be cleared before the same
        // input goes in again.
        reset(split.get());
        for (const char ch : c.input)
            feed(*split, std::string_view(&ch, 1));
        ASSERT_TRUE(test::same_screen(*split, *whole)) << "byte by byte";
    }
}

// What a device might send, cut into tokens: text of any length, the
// controls, sequences whole, cut short, too long or unknown.
std::string random_stream(std::mt19937& random, int tokens)
{
    // Gives 0 to n - 1, and n must be above zero. The generator is read directly because the
    // standard leaves the algorithms of its distributions to each library.
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Between none and the given number of digits. An empty result makes an omitted parameter, as
    // in ESC[;5H.
    const auto digits = [&](int most) {
        std::string text;
        for (int i = below(most + 1); i > 0; --i)
            text += static_cast<char>('0' + below(10));
        return text;
    };
    // A mix of finals that the case table shows being obeyed, such as m and H, and refused, such
    // as ? and x. The semicolon ends nothing: it leaves the sequence open, so the next token runs
    // into it.
    static const std::string_view finals = "mJKHfA?xhk;Z";
    // CR LF is listed three times to make it three picks in ten, so that streams move down the
    // screen and scroll.
    static const std::string_view controls[] = {"\r\n", "\r\n", "\r\n", "\r",   "\n",
                                                "\b",   "\f",   "\t",   "\x07", "\x80\xff"};
    // A lone ESC, ESC Y and the unfinished ESC[1;3 take their remaining bytes from whatever token
    // comes next.
    static const std::string_view others[] = {ESC "k", ESC "K", ESC "Z", ESC, ESC "Y", ESC "[1;3"};
    std::string out;
    for (int t = 0; t < tokens; ++t) {
        // Two of the six values lead to text, so about a third of the tokens are text and a sixth
        // goes to each other kind.
        switch (below(6)) {
        case 0:
        case 1: {
            // One run in three may reach 170 characters, more than two full rows, and so wraps at
            // least twice at its longest; the others stay within 60.
            const int length = below(3) == 0 ? below(170) + 1 : below(60) + 1;
            // 32 plus 0 to 94 covers the printable ASCII range, space to tilde, so a run holds no
            // control byte.
            for (int i = 0; i < length; ++i)
                out += static_cast<char>(32 + below(95));
            break;
        }
        case 2:
            out += controls[below(std::size(controls))];
            break;
        case 3:
            out += ESC "[";
            // Up to three parameters come before the last one. One in eight may have up to 20
            // digits, which can go past the 17 bytes that a sequence holds.
            for (int n = below(4); n > 0; --n)
                out += digits(below(8) == 0 ? 20 : 3) + ";";
            out += digits(3);
            out += finals[static_cast<std::size_t>(below(static_cast<int>(finals.size())))];
            break;
        case 4:
            // Rows 0 to 25 and columns 0 to 81 reach one step beyond the valid 1 to 24 and 1 to 80
            // at both ends, so the handling of zero and out-of-range values is met often.
            out += ESC "[" + std::to_string(below(26)) + ";" + std::to_string(below(82)) + "H";
            break;
        default:
            out += others[below(std::size(others))];
            if (below(4) == 0)
                out += static_cast<char>(below(256));  // what follows an ESC Y, or a stray byte
            break;
        }
    }
    return out;
}

// The same streams, whole, in random blocks and byte by byte, from a view
// in the scroll-back with a selection: the text, the colours, the cursor,
// the view and the selection end alike. Byte by byte, no sequence is ever
// whole in a block and CR never meets its LF, so the fast paths are checked
// against the slow ones.
TEST(TerminalScreen, RandomStreamsGiveTheSameScreenHoweverTheyAreCut)
{
    // The fixed seed makes a failing round come back on the next run. The block sizes below draw
    // from the same generator, so changing how blocks are cut also changes the streams of later
    // rounds.
    std::mt19937 random(2046);
    auto whole = std::make_unique<Tterminal_screen>();
    auto blocks = std::make_unique<Tterminal_screen>();
    auto bytes = std::make_unique<Tterminal_screen>();
    for (int round = 0; round < 300; ++round) {
        const std::string input = random_stream(random, 40);
        SCOPED_TRACE("round " + std::to_string(round));
        // View and anchor are drawn once, before the loop over the screens. Drawing them inside it
        // would give each screen a different starting point and make the comparison meaningless.
        const int view = static_cast<int>(random() % 1000);
        const int anchor = static_cast<int>(random() % 1024);
        for (Tterminal_screen* screen : {whole.get(), blocks.get(), bytes.get()}) {
            reset(screen);
            // 48 rows: the first 24 end up in the scroll-back and the second 24 fill the screen,
            // so the stream starts at the bottom and scrolls at its first line feed there.
            feed(*screen, numbered_rows(24) + "\r\n" + numbered_rows(24));
            // Even rounds place the view anywhere from ring row 0 to 999; odd rounds leave it at
            // the bottom.
            screen->set_view_top(round % 2 == 0 ? view : term_scrollback_rows);
            screen->anchor_selection(anchor, 3);
            // The end is held inside the ring: an anchor at 1010 would otherwise put it at 1040,
            // past the last row, 1023.
            screen->extend_selection(std::min(anchor + 30, term_ring_rows - 1), 7, false);
        }
        feed(*whole, input);
        for (std::size_t at = 0; at < input.size();) {
            // Blocks of 1 to 40 bytes, the last one shortened to what is left. The size is at
            // least 1, so the loop ends.
            const std::size_t size = std::min<std::size_t>(random() % 40 + 1, input.size() - at);
            feed(*blocks, std::string_view(input).substr(at, size));
            at += size;
        }
        for (const char ch : input)
            feed(*bytes, std::string_view(&ch, 1));
        for (const Tterminal_screen* other : {blocks.get(), bytes.get()}) {
            ASSERT_TRUE(test::same_screen(*whole, *other)) << input;
            ASSERT_EQ(whole->view_top(), other->view_top());
            ASSERT_EQ(whole->selection().selecting, other->selection().selecting);
            ASSERT_EQ(whole->selection().anchor_row, other->selection().anchor_row);
            ASSERT_EQ(whole->selection().end_row, other->selection().end_row);
        }
    }
}

TEST(TerminalScreen, ClearedScreenStaysInScrollBack)
{
    auto screen = std::make_unique<Tterminal_screen>();
    feed(*screen, numbered_rows(24) + ESC "[2J");
    // Clearing moves the 24 screen rows up into the scroll-back: ring rows 1000 to 1023 become 976
    // to 999, and the screen begins blank at 1000.
    EXPECT_EQ(screen->row_text(976), "row00");
    EXPECT_EQ(screen->row_text(999), "row23");
    EXPECT_EQ(screen->row_text(1000), "");
}

TEST(TerminalScreen, OldestLinesAreLostAfterAThousandScrolledRows)
{
    auto screen = std::make_unique<Tterminal_screen>();
    std::string text;
    for (int i = 0; i < 1100; ++i)
        text += "line" + std::to_string(i) + "\r\n";
    feed(*screen, text);
    // 1100 lines and the empty cursor row: the last 1024 of them are kept.
    EXPECT_EQ(screen->row_text(0), "line77");
    EXPECT_EQ(screen->row_text(1022), "line1099");
    EXPECT_EQ(screen->row_text(1023), "");
    EXPECT_EQ(screen->cursor_row(), 23);
}

TEST(TerminalScreen, HexModeShowsEveryByteAsDigits)
{
    auto screen = std::make_unique<Tterminal_screen>();
    screen->set_hex_mode(true);
    feed(*screen, ESC "[2J\r\n");
    EXPECT_EQ(screen->row_text(1000), "1b 5b 32 4a 0d 0a");
    // Six bytes at three columns each, two digits and a space. row_text trims the last space, but
    // the cursor has passed it.
    EXPECT_EQ(screen->cursor_col(), 18);

    // The 27th byte of a row ends at column 79 with no space after it.
    screen->clear_buffer();
    feed(*screen, std::string(27, 'A'));
    // 26 bytes take 78 columns and the 27th fills 78 and 79. The cursor moves on at once here,
    // unlike plain text, where it would wait at column 80.
    EXPECT_EQ(screen->cursor_row(), 1);
    EXPECT_EQ(screen->cursor_col(), 0);
    EXPECT_EQ(screen->row_text(1000), repeat("41 ", 26) + "41");
    feed(*screen, "B");
    EXPECT_EQ(screen->row_text(1001), "42");

    // Hex mode never starts a sequence, and leaves one that is open alone.
    screen->clear_buffer();
    screen->set_hex_mode(false);
    feed(*screen, ESC "[5;");
    screen->set_hex_mode(true);
    feed(*screen, "7");
    screen->set_hex_mode(false);
    feed(*screen, "3H");
    // The 7 was shown as digits and did not join the open sequence, which therefore reads 5;3 and
    // gives row 4, column 2. Had it been taken in, the column would have come from 73.
    EXPECT_EQ(screen->cursor_row(), 4);
    EXPECT_EQ(screen->cursor_col(), 2);
}

TEST(TerminalScreen, HexModeScrollsAtTheBottom)
{
    auto screen = std::make_unique<Tterminal_screen>();
    screen->set_hex_mode(true);
    // Exactly 24 full rows. The last byte moves the cursor on at once, which scrolls: the first
    // row goes to ring row 999 and the bottom row is left empty.
    feed(*screen, std::string(27 * 24, 'A'));
    EXPECT_EQ(screen->cursor_row(), 23);
    EXPECT_EQ(screen->cursor_col(), 0);
    EXPECT_EQ(screen->row_text(999), repeat("41 ", 26) + "41");
    EXPECT_EQ(screen->row_text(1023), "");
}

TEST(TerminalScreen, RefusesRowsOutsideTheRing)
{
    auto screen = std::make_unique<Tterminal_screen>();
    // The nearest rows outside 0 to 1023 on either side, and one far beyond.
    for (const int row : {-1, 1024, 100000}) {
        // Caught by hand to compare the message; EXPECT_THROW, used for the attributes below,
        // looks at the type alone.
        try {
            (void)screen->buffer_row(row);
            ADD_FAILURE() << "row " << row << " was accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Attempt to access invalid row of terminal buffer");
        }
        EXPECT_THROW((void)screen->attribute_row(row), Exception);
    }
}

TEST(TerminalScreen, ViewInScrollBackHoldsStillWhileViewAtBottomFollows)
{
    auto screen = std::make_unique<Tterminal_screen>();
    EXPECT_EQ(screen->view_top(), 1000);
    feed(*screen, numbered_rows(24) + "\r\n");
    EXPECT_EQ(screen->view_top(), 1000);  // any screen row in view: follows the output

    ASSERT_TRUE(screen->set_view_top(900));
    const std::string line_in_view = screen->row_text(900);
    // The cursor is already on the last row, so each of the two line feeds scrolls once. The view
    // moves up from 900 to 898 to stay with its lines.
    feed(*screen, "\r\nmore\r\nand more");
    EXPECT_EQ(screen->view_top(), 898);
    EXPECT_EQ(screen->row_text(898), line_in_view);

    // A view down to row 977 has a screen row in view: it keeps its place.
    ASSERT_TRUE(screen->set_view_top(977));
    // The view covers rows 977 to 1000, and 1000 is the first screen row. That one row is enough
    // to stop the view from moving with the scroll-back.
    feed(*screen, "\r\n");
    EXPECT_EQ(screen->view_top(), 977);
}

TEST(TerminalScreen, TallWindowNeverAddressesRowsOutsideTheRing)
{
    auto screen = std::make_unique<Tterminal_screen>();
    EXPECT_TRUE(screen->set_visible_lines(30));
    // 30 lines are 6 more than the screen's 24, so the view starts 6 rows higher, at 994, and
    // still ends at 1023.
    EXPECT_EQ(screen->extra_rows(), 6);
    EXPECT_EQ(screen->view_top(), 994);  // the bottom of the view stays
    EXPECT_FALSE(screen->set_visible_lines(30));

    // A request beyond the ring is cut down to it. The view then spans all 1024 rows, which leaves
    // 0 as its one possible top.
    EXPECT_TRUE(screen->set_visible_lines(5000));
    EXPECT_EQ(screen->extra_rows(), term_max_extra_rows);
    EXPECT_EQ(screen->view_top(), 0);
    EXPECT_EQ(screen->view_top() + screen->visible_lines(), term_ring_rows);
    EXPECT_NO_THROW((void)screen->copy_visible_area());

    EXPECT_FALSE(screen->set_view_top(50));  // held at the only place it can be
    EXPECT_TRUE(screen->set_visible_lines(10));
    // A window shorter than the screen does not make the count negative; it gives no extra rows
    // and the view returns to 1000.
    EXPECT_EQ(screen->extra_rows(), 0);
    EXPECT_EQ(screen->view_top(), 1000);
}

TEST(TerminalScreen, SelectionFollowsScrollingAndEndsAboveTheRing)
{
    auto screen = std::make_unique<Tterminal_screen>();
    screen->anchor_selection(1, 0);
    screen->extend_selection(2, 5, false);
    ASSERT_TRUE(screen->selection().selecting);
    // Puts the cursor on the last row first, since a line feed anywhere else would move it down
    // without scrolling.
    feed(*screen, ESC "[24;1H\n");
    EXPECT_EQ(screen->selection().anchor_row, 0);
    EXPECT_EQ(screen->selection().end_row, 1);
    feed(*screen, "\n");
    EXPECT_EQ(screen->selection().end_row, 0);
    EXPECT_TRUE(screen->selection().selecting);
    // The end was at ring row 0, so one more scroll pushes it out of the ring and the selection is
    // dropped.
    feed(*screen, "\n");
    EXPECT_FALSE(screen->selection().selecting);
}

struct SelectionCase {
    std::string_view name;
    // Corners are given row first, but the points below column first, in the order that
    // is_selected takes them.
    int anchor_row, anchor_col, end_row, end_col;
    bool block;
    std::vector<std::pair<int, int>> selected;      // (col, row)
    std::vector<std::pair<int, int>> not_selected;  // (col, row)
};

TEST(TerminalScreen, SelectionTest)
{
    // The larger column is left out whichever way the selection was drawn: 3 to 7 selects 3 to 6,
    // also backwards. A stream takes whole rows in between, while the block from column 10 to 5
    // takes 5 to 9 in each of its rows.
    const SelectionCase cases[] = {
        {"StreamOneRow", 5, 3, 5, 7, false, {{3, 5}, {6, 5}}, {{2, 5}, {7, 5}, {3, 4}, {3, 6}}},
        {"StreamBackwards", 5, 7, 5, 3, false, {{3, 5}, {6, 5}}, {{7, 5}}},
        {"StreamRunsAcrossRows", 5, 70, 7, 2, false, {{70, 5}, {79, 5}, {0, 6}, {79, 6}, {1, 7}}, {{69, 5}, {2, 7}}},
        {"BlockIsARectangle", 5, 10, 8, 5, true, {{5, 5}, {9, 6}, {5, 8}}, {{10, 6}, {4, 7}, {0, 6}}},
        {"AnchorOnlyIsNoSelection", 5, 3, 5, 3, false, {}, {{3, 5}}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_unique<Tterminal_screen>();
        screen->anchor_selection(c.anchor_row, c.anchor_col);
        screen->extend_selection(c.end_row, c.end_col, c.block);
        for (const auto& [col, row] : c.selected)
            EXPECT_TRUE(screen->is_selected(col, row)) << col << "," << row;
        for (const auto& [col, row] : c.not_selected)
            EXPECT_FALSE(screen->is_selected(col, row)) << col << "," << row;
    }
}

TEST(TerminalScreen, CopyTexts)
{
    auto screen = std::make_unique<Tterminal_screen>();
    // Each of the 24 rows gives a line break even when blank, whereas copy_all gives nothing for
    // an empty buffer.
    EXPECT_EQ(screen->copy_screen(), repeat("\r\n", 24));
    EXPECT_EQ(screen->copy_all(), "");
    EXPECT_EQ(screen->copy_visible_area(), repeat("\r\n", 24));

    feed(*screen, "first line\r\n0123456789abcdef\r\n\r\nlast  \r\n");
    EXPECT_EQ(screen->copy_screen(), "first line\r\n0123456789abcdef\r\n\r\nlast\r\n" + repeat("\r\n", 20));
    feed(*screen, "\f");
    // 24 rows in the scroll-back and 24 blank ones on the screen: four lines from the text and 20
    // + 24 empty ones. The blank rows above the first text are left out. The lines now lie at ring
    // rows 976 to 979, which the selections below rely on.
    EXPECT_EQ(screen->copy_all(), "first line\r\n0123456789abcdef\r\n\r\nlast\r\n" + repeat("\r\n", 20 + 24));

    // A stream selection of columns 3 to 7 of one row copies columns 3 to 6.
    screen->anchor_selection(977, 3);
    screen->extend_selection(977, 7, false);
    EXPECT_EQ(screen->copy_selection(), "3456");

    // A block from column 10 of one row to column 5 below: columns 5 to 9, untrimmed.
    screen->anchor_selection(976, 10);
    screen->extend_selection(979, 5, true);
    // The block keeps its width on short rows, filling with spaces, and adds no line break after
    // its last row.
    EXPECT_EQ(screen->copy_selection(), " line\r\n56789\r\n     \r\n     ");

    // A stream selection drops blank parts, line breaks included.
    screen->anchor_selection(977, 10);
    screen->extend_selection(979, 2, false);
    EXPECT_EQ(screen->copy_selection(), "abcdef\r\nla");
}

TEST(TerminalScreen, RecordsOnlyTheCellsThatChanged)
{
    auto screen = std::make_unique<Tterminal_screen>();
    // Taking the changes also clears them, so a second call straight afterwards reports nothing.
    EXPECT_TRUE(screen->take_changes().whole);  // a new screen is painted whole
    EXPECT_FALSE(screen->take_changes().whole);

    feed(*screen, "abc" ESC "[3;10Hxy" ESC "[1;2H" ESC "[K");
    const Tscreen_changes changes = screen->take_changes();
    EXPECT_FALSE(changes.whole);
    // A span is a row, its first column and the column after its last. Row 0 joins "abc" at 0 to 3
    // with the erase from 1 to 80; row 2 holds the two characters at columns 9 and 10.
    EXPECT_EQ(changes.spans, (std::vector<Tcell_span>{{0, 0, 80}, {2, 9, 11}}));

    feed(*screen, "\f" "q");
    const Tscreen_changes scrolled = screen->take_changes();
    EXPECT_TRUE(scrolled.whole);
    // Once the whole window is to be painted, single spans are of no use and the list is empty.
    EXPECT_TRUE(scrolled.spans.empty());

    feed(*screen, ESC "[5;1H");  // the cursor alone changes no cell
    EXPECT_FALSE(screen->take_changes().whole);
}

TEST(TerminalScreen, SpansAfterAWholeRepaintStartAfresh)
{
    auto screen = std::make_unique<Tterminal_screen>();
    (void)screen->take_changes();
    // Cells written before and after a scroll in one block: the window is
    // painted whole, and nothing of that block is left for the next one.
    feed(*screen, ESC "[3;5Habc" ESC "[24;1H\n" ESC "[2;70Hxyz");
    const Tscreen_changes scrolled = screen->take_changes();
    EXPECT_TRUE(scrolled.whole);
    EXPECT_TRUE(scrolled.spans.empty());

    feed(*screen, ESC "[10;20Hq" ESC "[10;3Hr");
    const Tscreen_changes next = screen->take_changes();
    EXPECT_FALSE(next.whole);
    // One span per row, stretched over both writes: columns 19 and 2 give 2 to 20, including the
    // untouched cells between them.
    EXPECT_EQ(next.spans, (std::vector<Tcell_span>{{9, 2, 20}}));
}

TEST(TerminalScreen, TextRunEndsAtTheFirstControlByteWherever)
{
    // The byte that ends a run may lie anywhere in the bytes read at once.
    for (int at = 0; at <= 70; ++at) {
        SCOPED_TRACE(at);
        auto screen = std::make_unique<Tterminal_screen>();
        feed(*screen, std::string(static_cast<std::size_t>(at), 'x') + "\a" + std::string(9, 'y') + "\x7f" + "z");
        EXPECT_EQ(screen->row_text(1000), std::string(static_cast<std::size_t>(at), 'x') + std::string(9, 'y') + "z");
        // The bell and the 0x7f byte take no column: the count is the leading run, nine y's and
        // one z.
        EXPECT_EQ(screen->cursor_col(), at + 10);
    }
}

TEST(TerminalScreen, RunWrapsAtTheRowEndFromEveryColumn)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int col = 0; col < term_columns; ++col) {
        SCOPED_TRACE(col);
        auto screen = std::make_unique<Tterminal_screen>();
        // The row is full of dots in the default colours; the run is red.
        feed(*screen, std::string(term_columns, '.') + ESC "[1;" + std::to_string(col + 1) + "H" ESC "[31m" + letters);
        // From column 70, ten letters fit and sixteen go to the next row. From column 54 all 26
        // fit exactly, the rest is empty and the cursor waits at column 80.
        const int first_part = std::min(term_columns - col, static_cast<int>(letters.size()));
        const std::string rest = letters.substr(static_cast<std::size_t>(first_part));
        EXPECT_EQ(screen->row_text(1000), std::string(static_cast<std::size_t>(col), '.') + letters.substr(0, static_cast<std::size_t>(first_part)) +
                                              std::string(static_cast<std::size_t>(term_columns - col - first_part), '.'));
        EXPECT_EQ(screen->row_text(1001), rest);
        for (int c = 0; c < term_columns; ++c) {
            // Only the cells overwritten in this row turn red; the dots on either side must keep
            // the default foreground 7.
            const bool in_run = c >= col && c < col + first_part;
            ASSERT_EQ(attr_foreground(screen->screen_attribute_row(0)[c]), in_run ? 1 : 7) << "column " << c;
        }
        EXPECT_EQ(screen->cursor_row(), rest.empty() ? 0 : 1);
        EXPECT_EQ(screen->cursor_col(), rest.empty() ? col + first_part : static_cast<int>(rest.size()));
    }
}

TEST(TerminalScreen, CellRunsSplitAtAttributesAndSelection)
{
    auto screen = std::make_unique<Tterminal_screen>();
    feed(*screen, "ab" ESC "[31mcd" ESC "[0mef");
    screen->anchor_selection(1000, 1);
    screen->extend_selection(1000, 3, false);
    std::vector<Tcell_run> runs;
    // Selection covers columns 1 and 2, and the colour changes at 2 and 4. The cuts fall at 1, 2,
    // 3 and 4, and the last run takes "ef" with the blanks after it, which have the same
    // attribute, up to 80.
    screen->cell_runs(1000, runs);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].end, 1);
    EXPECT_TRUE(runs[1].selected);
    EXPECT_EQ(runs[1].end, 2);
    EXPECT_TRUE(runs[2].selected);
    EXPECT_EQ(attr_foreground(runs[2].attr), 1);
    EXPECT_EQ(runs[2].end, 3);
    EXPECT_EQ(runs[3].end, 4);
    EXPECT_EQ(runs[4].end, 80);
}

TEST(TerminalScreen, Colours)
{
    const Tterminal_colours options;  // black text on yellow
    EXPECT_EQ(terminal_foreground_colour(0, options), make_colour(0, 0, 0));
    EXPECT_EQ(terminal_background_colour(15, options), make_colour(255, 255, 0));
    EXPECT_EQ(terminal_background_colour(0, options), options.text);
    EXPECT_EQ(terminal_foreground_colour(5, options), make_colour(127, 0, 192));
    EXPECT_EQ(terminal_foreground_colour(8, options), make_colour(192, 192, 192));
    EXPECT_EQ(terminal_background_colour(9, options), make_colour(255, 0, 0));
    // The figures match each component averaged with 128 and rounded down: 255 becomes 191 and 0
    // becomes 64.
    EXPECT_EQ(terminal_scrollback_background(15, options), make_colour(191, 191, 64));
    EXPECT_EQ(terminal_scrollback_background(1, options), make_colour(160, 64, 64));
}

}  // namespace
}  // namespace zk46
