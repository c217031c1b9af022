#pragma once
// The date and time functions a data-bound object can take its value from (origin 2); the
// label objects evaluate them when read, so they live with the objects, below the datasheet.

#include <QDateTime>
#include <QString>
#include <array>

namespace quill::draw {

struct TDateTimeFunction {
    const char* Name;    // compared after upper-casing
    const char* Stored;  // the form the dialogs store
    const char* Caption; // the dialogs' choice, in this order
    const char* Format;  // QDateTime format of the value
};

inline constexpr std::array<TDateTimeFunction, 5> kDateTimeFunctions = {{
    {"FUN_DATE_MDY", "Fun_Date_MDY", "Date MM-DD-YYYY (12-26-2003)", "MM-dd-yyyy"},
    {"FUN_DATE_DMY", "Fun_Date_DMY", "Date DD-MM-YYYY (26-12-2003)", "dd-MM-yyyy"},
    {"FUN_DATE_YMD", "Fun_Date_YMD", "Date YYYY-MM-DD (2003-12-26)", "yyyy-MM-dd"},
    {"FUN_TIME_HMS", "Fun_Time_HMS", "Time HH:MM:SS     (12:06:18)", "HH:mm:ss"},
    {"FUN_TIME_HM", "Fun_Time_HM", "Time HH:MM           (12:06)", "HH:mm"},
}};

// The current date or time in the function's format; "" for a name that is not a function.
QString EvaluateFunction(const QString& name);
// The same at a given moment.
QString EvaluateFunction(const QString& name, const QDateTime& at);

} // namespace quill::draw
