#include "COleDateTime.h"

#include <string>

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    m_fields.tm_year = year - 1900;
    m_fields.tm_mon = month - 1;
    m_fields.tm_mday = day;
    m_fields.tm_hour = hour;
    m_fields.tm_min = minute;
    m_fields.tm_sec = second;
    // Let the calendar fill in the weekday and the day of the year, which "%a" and "%j" show.
    std::tm normalised = m_fields;
    if (timegm(&normalised) != static_cast<std::time_t>(-1)) {
        m_fields.tm_wday = normalised.tm_wday;
        m_fields.tm_yday = normalised.tm_yday;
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
