/*
 * Checks GenerateSequence, which turns a prefix, From, To, suffix, repeat count and step into the
 * list of labels. It also checks the exact messages it throws as EDataError, and
 * NonNumericCharacterCount, which counts bad characters as the user types.
 */
#include "data/Sequence.h"

#include "data/Datasheet.h"

#include <gtest/gtest.h>

using namespace quill::data;

TEST(Sequence, GeneratesPaddedRepeatedValues) {
    struct Case {
        const char* name;
        TSequenceRequest request;
        QStringList expected;
    };
    const Case cases[] = {
        {"worked example",
         {"A-", "1", "0010", "", 2, 3},
         {"A-0001", "A-0001", "A-0004", "A-0004", "A-0007", "A-0007", "A-0010", "A-0010"}},
        {"width from To", {"", "5", "10", "", 1, 1}, {"05", "06", "07", "08", "09", "10"}},
        {"leading zeros of From do not count", {"", "007", "9", "", 1, 1}, {"7", "8", "9"}},
        {"last number need not be To", {"", "1", "10", "", 1, 4}, {"01", "05", "09"}},
        {"From equals To", {"P", "3", "3", "S", 3, 1}, {"P3S", "P3S", "P3S"}},
        {"blanks around digits", {"", " 8", "10 ", "", 1, 1}, {"008", "009", "010"}},
        {"sign before padding", {"", "-2", "001", "", 1, 1}, {"-02", "-01", "000", "001"}},
        {"end of the 32-bit range", {"", "2147483646", "2147483647", "", 1, 5}, {"2147483646"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GenerateSequence(c.request), c.expected);
    }
}

TEST(Sequence, RefusesWithTheMessageToShow) {
    struct Case {
        const char* name;
        TSequenceRequest request;
        const char* message;
    };
    const Case cases[] = {
        {"To below From", {"", "9", "3", "", 1, 1}, "Begine number must less than End number!"},
        {"empty From", {"", "", "3", "", 1, 1}, "'' is not a valid integer value"},
        {"letters", {"", "1", "1O", "", 1, 1}, "'1O' is not a valid integer value"},
        {"beyond 32 bits", {"", "1", "99999999999", "", 1, 1}, "'99999999999' is not a valid integer value"},
        {"too many values",
         {"", "1", "2000000000", "", 1, 1},
         "The sequence would have 2000000000 values; at most 10000000 can be generated at once."},
        {"repeat out of range", {"", "1", "2", "", 0, 1}, "Repeat and step must lie between 1 and 999."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            GenerateSequence(c.request);
            ADD_FAILURE() << "no error";
        } catch (const EDataError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(Sequence, TypingCheckCountsEachNonDigit) {
    // Blanks at either end are not counted, while the blank between 1 and 2 counts as one
    // character.
    EXPECT_EQ(NonNumericCharacterCount(QStringLiteral(" 0012 ")), 0);
    EXPECT_EQ(NonNumericCharacterCount(QStringLiteral("1a-2")), 2);
    EXPECT_EQ(NonNumericCharacterCount(QStringLiteral("1 2")), 1);
}
