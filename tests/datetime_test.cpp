/*
 * Checks the text COleDateTime produces against fixed strings and against the C library's
 * strftime, and checks its clock reading against time and mktime. The two tests that depend on a
 * time zone set TZ, which the whole process shares, then call tzset so that the C library rereads
 * it, and undo both at the end.
 */
#include "COleDateTime.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

TEST(DateTime, FormatsEachDirectiveWithLeadingZeros)
{
    // 5 March of a leap year is day 31 + 29 + 5 = 65, hence "065" for %j.
    const COleDateTime moment(2004, 3, 5, 14, 7, 9);
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d.%m.20%y %H:%M:%S", "05.03.2004 14:07:09"},
        {"%d", "05"},
        {"%m", "03"},
        {"%y", "04"},
        {"%Y", "2004"},
        {"%H", "14"},
        {"%M", "07"},
        {"%S", "09"},
        {"%j", "065"},
        {"%a %A %b", "Fri Friday Mar"},
        {"%%", "%"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(moment.Format(c.format), c.expected);
    }
}

TEST(DateTime, AgreesWithStrftimeOnEdgeDates)
{
    struct Case {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {1970, 1, 1, 0, 0, 0},
        {1999, 12, 31, 23, 59, 59},
        {2000, 2, 29, 12, 0, 0},
        {2038, 1, 19, 3, 14, 8},
        {2100, 3, 1, 0, 0, 1},
        {2009, 7, 4, 9, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        std::tm fields{};
        fields.tm_year = c.year - 1900;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        fields.tm_hour = c.hour;
        fields.tm_min = c.minute;
        fields.tm_sec = c.second;
        // strftime takes %j and %a from tm_yday and tm_wday, which the assignments above leave at
        // zero.
        NormaliseUtc(fields);
        char expected[64];
        std::strftime(expected, sizeof expected, "%d.%m.20%y %H:%M:%S %j %a", &fields);
        EXPECT_EQ(COleDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second).Format("%d.%m.20%y %H:%M:%S %j %a"),
            expected);
    }
}

TEST(DateTime, TimeTextAlwaysShowsTwentyAndTwoYearDigits)
{
    // %y gives just the last two digits, so 1999 becomes the literal "20" followed by "99".
    EXPECT_EQ(COleDateTime(1999, 1, 2, 3, 4, 5).Format("%d.%m.20%y %H:%M:%S"), "02.01.2099 03:04:05");
}

TEST(DateTime, UnixTimeIsShownInUtc)
{
    // New York is five hours behind UTC on this date, so a local conversion would show 09:07:09.
    SetEnvironment("TZ", "America/New_York");
    tzset();
    const COleDateTime moment = COleDateTime::FromUnixTimeUtc(1078495629);  // 2004-03-05 14:07:09 UTC
    EXPECT_EQ(moment.Format("%d.%m.%Y %H:%M:%S"), "05.03.2004 14:07:09");
    UnsetEnvironment("TZ");
    tzset();
}

TEST(DateTime, CurrentTimeIsLocalInWholeSeconds)
{
    SetEnvironment("TZ", "Asia/Kolkata");  // a half-hour offset catches UTC passed off as local
    tzset();
    // The two readings bracket the call, so a second that ticks over in between does no harm.
    const std::time_t before = std::time(nullptr);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const std::time_t after = std::time(nullptr);
    std::tm fields{};
    fields.tm_year = now.GetYear() - 1900;
    fields.tm_mon = now.GetMonth() - 1;
    fields.tm_mday = now.GetDay();
    fields.tm_hour = now.GetHour();
    fields.tm_min = now.GetMinute();
    fields.tm_sec = now.GetSecond();
    // -1 leaves it to mktime to work out whether daylight saving applies.
    fields.tm_isdst = -1;
    const std::time_t shown = std::mktime(&fields);
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, after);
    UnsetEnvironment("TZ");
    tzset();
}
