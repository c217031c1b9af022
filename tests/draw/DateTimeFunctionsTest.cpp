/*
 * Checks that EvaluateFunction turns a function name into date or time text for a given moment.
 * Names match regardless of letter case, and any name it does not recognise gives empty text.
 */
#include "draw/DateTimeFunctions.h"

#include <gtest/gtest.h>

using namespace quill::draw;

TEST(DateTimeFunctions, FormatsEachFunctionAndIgnoresLetterCase) {
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 3));
    struct Case {
        const char* name;
        const char* value;
    };
    // Matching ignores letter case but allows nothing extra, so a missing suffix, an empty name or
    // a leading space each give empty text. Fields are zero-padded: March 5 at 9:07:03 reads
    // 03-05-2024 and 09:07:03.
    const Case cases[] = {
        {"FUN_DATE_MDY", "03-05-2024"},
        {"Fun_Date_DMY", "05-03-2024"},
        {"fun_date_ymd", "2024-03-05"},
        {"FUN_TIME_HMS", "09:07:03"},
        {"Fun_Time_HM", "09:07"},
        {"FUN_DATE", ""},
        {"", ""},
        {" FUN_TIME_HM", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EvaluateFunction(QString::fromLatin1(c.name), at), QString::fromLatin1(c.value));
    }
    // The afternoon runs on the 24-hour clock.
    EXPECT_EQ(EvaluateFunction(QStringLiteral("FUN_TIME_HM"), QDateTime(QDate(2003, 12, 26), QTime(18, 6))),
              QStringLiteral("18:06"));
}

// Without a moment the current time is used, so only the length is fixed: 10 characters for
// yyyy-mm-dd and 8 for hh:mm:ss.
TEST(DateTimeFunctions, CurrentValueHasTheFormatsShape) {
    EXPECT_EQ(EvaluateFunction(QStringLiteral("FUN_DATE_YMD")).size(), 10);
    EXPECT_EQ(EvaluateFunction(QStringLiteral("FUN_TIME_HMS")).size(), 8);
}
