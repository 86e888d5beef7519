/*
 * Checks what a script error carries: its message, a location set by a run or by the compiler, a
 * wrapped cause, and the text of the failing instruction. An error starts without a location and
 * gets one through SetLocation, after which what() includes the line. Copies must keep all of
 * this, because throwing copies the error.
 */
#include "script/script_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/exception.h"
#include "script/instruction.h"
#include "script/script_tokenizer.h"

namespace zk46::script {
namespace {

TEST(ScriptError, TextNamesTheLineOnlyWhenAPositionIsSet)
{
    ScriptError located("Token not found");
    located.SetLocation(2, 1, 12u);
    EXPECT_STREQ(located.what(), "Script error at line 12:\nToken not found\n");

    const ScriptError bare("One value expected on stack");
    EXPECT_STREQ(bare.what(), "Script error :\nOne value expected on stack\n");
}

TEST(ScriptError, WhatIsRebuiltAfterTheLocationIsSet)
{
    ScriptError error("Numeric overflow");
    // Asks for the text once before the location is set, so that a text kept from this call would
    // show up in the next check.
    EXPECT_STREQ(error.what(), "Script error :\nNumeric overflow\n");
    error.SetLocation(1, 7, 3u);
    EXPECT_STREQ(error.what(), "Script error at line 3:\nNumeric overflow\n");
    EXPECT_EQ(error.Context(), 1);
    EXPECT_EQ(error.Index(), 7);
}

TEST(ScriptError, CaughtAsAProgramExceptionShowsTheFullText)
{
    // The handler of a user action catches zk46::Exception and shows what().
    try {
        ScriptError error("Token not found");
        error.SetLocation(2, 1, 4u);
        // Throws a copy of a named object and catches it by its base class, so the full text has
        // to survive both.
        throw error;
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Script error at line 4:\nToken not found\n");
    }
}

TEST(ScriptError, RunTimeLocationSetsTheLineOnly)
{
    ScriptError error("Internal error");
    EXPECT_FALSE(error.HasLocation());
    EXPECT_FALSE(error.HasPosition());
    error.SetLocation(3, 0, 40u);
    EXPECT_TRUE(error.HasPosition());
    EXPECT_EQ(error.Line(), 40u);
    // A run knows the line number but not the source text, so the offset, position and length stay
    // 0.
    EXPECT_EQ(error.LineOffset(), 0u);
    EXPECT_EQ(error.LinePosition(), 0u);
    EXPECT_EQ(error.LineLength(), 0u);
}

TEST(ScriptError, CompileLocationCopiesTheTokenizersLine)
{
    // Line 3 starts after two CR LF breaks: offset 6 counting them as two
    // bytes, position 4 counting each as one.
    ScriptTokenizer tokenizer("A\r\nB\r\n  C ; note");
    ASSERT_FALSE(tokenizer.Tokenize().empty());
    ASSERT_FALSE(tokenizer.Tokenize().empty());
    ASSERT_FALSE(tokenizer.Tokenize().empty());

    ScriptError error("Token not found");
    error.SetLocation(5, 9, tokenizer);
    EXPECT_EQ(error.Context(), 5);
    EXPECT_EQ(error.Index(), 9);
    EXPECT_EQ(error.Line(), 3u);
    EXPECT_EQ(error.LineOffset(), 6u);
    EXPECT_EQ(error.LinePosition(), 4u);
    // The length takes in the two leading blanks and the note after the semicolon: "  C ; note"
    // has 10 characters.
    EXPECT_EQ(error.LineLength(), 10u);
    EXPECT_STREQ(error.what(), "Script error at line 3:\nToken not found\n");
}

TEST(ScriptError, CopyKeepsTheWrappedCauseAndItsType)
{
    std::exception_ptr captured;
    try {
        throw std::out_of_range("zone 700");
    } catch (...) {
        captured = std::current_exception();
    }
    const ScriptError original(captured);
    const ScriptError copy = original;  // NOLINT(performance-unnecessary-copy-initialization)

    EXPECT_EQ(copy.Message(), "Internal error");
    // Exception pointers are equal when they refer to the same exception object, so this shows
    // that the copy shares the cause.
    EXPECT_EQ(copy.Cause(), captured);
    // The text of a type name depends on the compiler, so the expected value is taken from typeid
    // instead of being written out.
    EXPECT_EQ(copy.CauseClass(), typeid(std::out_of_range).name());
    try {
        std::rethrow_exception(copy.Cause());
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "zone 700");
    }
}

TEST(ScriptError, CauseThatIsNoStandardExceptionHasNoTypeName)
{
    std::exception_ptr captured;
    try {
        // An int has no std::exception base to read a type from, so the name stays empty while the
        // cause itself is kept.
        throw 42;
    } catch (...) {
        captured = std::current_exception();
    }
    const ScriptError error(captured);
    EXPECT_EQ(error.Cause(), captured);
    EXPECT_EQ(error.CauseClass(), "");
    EXPECT_EQ(error.Message(), "Internal error");
    EXPECT_FALSE(error.HasLocation());
}

TEST(ScriptError, InstructionTextNamesTheFailingTokenAccess)
{
    const std::int16_t params[] = {12};
    ScriptError error("Internal error");
    // Token 8 with the one parameter 12 and the value 5 gives the same text as
    // TokenInstructionText does for them.
    error.SetInstruction(Opcode::Assign, 8, ParamSpan(params, 1), 5);
    EXPECT_EQ(error.InstructionText(), "Var(12) = 5");
}

}  // namespace
}  // namespace zk46::script
