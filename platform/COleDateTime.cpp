#include "COleDateTime.h"

#include <chrono>
#include <string>

namespace {

// The weekday and the day of the year that the fields name, fields out of their range counted on
// as timegm counts them ("March 0" is the last of February), without timegm, which not every C
// library has. False when the year is out of the calendar's range.
bool FindWeekdayAndYearDay(const std::tm& fields, int& weekday, int& yearDay)
{
    using namespace std::chrono;
    const long long fullYear = fields.tm_year + 1900LL;
    if (fullYear < -30000 || fullYear > 30000)
        return false;
    const year_month month = year{static_cast<int>(fullYear)} / January + months{fields.tm_mon};
    const sys_seconds moment = sys_days{month / 1} + days{fields.tm_mday - 1} + hours{fields.tm_hour}
        + minutes{fields.tm_min} + seconds{fields.tm_sec};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    if (!date.year().ok())
        return false;
    weekday = static_cast<int>(std::chrono::weekday{day}.c_encoding());
    yearDay = static_cast<int>((day - sys_days{date.year() / January / 1}).count());
    return true;
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    m_fields.tm_year = year - 1900;
    m_fields.tm_mon = month - 1;
    m_fields.tm_mday = day;
    m_fields.tm_hour = hour;
    m_fields.tm_min = minute;
    m_fields.tm_sec = second;
    // Let the calendar fill in the weekday and the day of the year, which "%a" and "%j" show.
    int weekday = 0;
    int yearDay = 0;
    if (FindWeekdayAndYearDay(m_fields, weekday, yearDay)) {
        m_fields.tm_wday = weekday;
        m_fields.tm_yday = yearDay;
    }
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return COleDateTime(fields);
}

COleDateTime COleDateTime::FromUnixTimeUtc(std::time_t seconds)
{
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return COleDateTime(fields);
}

CString COleDateTime::Format(std::string_view format) const
{
    if (format.empty())
        return {};
    const std::string zeroTerminated(format);
    // strftime gives 0 both for "too small" and for an empty result; grow until the
    // result fits with room to spare, which tells the two apart.
    for (std::size_t size = 64 + format.size() * 4; size <= (std::size_t{1} << 20); size *= 4) {
        std::string buffer(size, '\0');
        const std::size_t length = std::strftime(buffer.data(), size, zeroTerminated.c_str(), &m_fields);
        if (length != 0 && length + 1 < size)
            return CString(std::string_view(buffer.data(), length));
    }
    return {};
}
