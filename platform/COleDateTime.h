// COleDateTime: a calendar date and time of day in whole seconds.
#pragma once

#include "CString.h"
#include "QuorvelExport.h"

#include <ctime>
#include <string_view>

/// A date and time of day, held as its calendar fields, in whole seconds.
///
/// It carries no time zone: `GetCurrentTime` gives the local time, `FromUnixTimeUtc` a moment
/// shown in UTC, and `Format` shows the fields as they are.
class QUORVEL_API COleDateTime {
public:
    /// Midnight of 1 January 1970.
    COleDateTime()
        : COleDateTime(1970, 1, 1, 0, 0, 0)
    { }
    /// The given fields: month 1 to 12, day 1 to 31, hour 0 to 23, minute and second 0 to 59.
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    /// The current local date and time, in whole seconds.
    [[nodiscard]] static COleDateTime GetCurrentTime();
    /// The moment `seconds` after 1970-01-01 00:00:00 UTC, shown in UTC.
    [[nodiscard]] static COleDateTime FromUnixTimeUtc(std::time_t seconds);

    /// The fields under strftime directives ("%d.%m.%Y" and so on); other characters are copied.
    /// strftime reads no arguments, so any text is a safe format here.
    [[nodiscard]] CString Format(std::string_view format) const;

    [[nodiscard]] int GetYear() const { return m_fields.tm_year + 1900; }
    [[nodiscard]] int GetMonth() const { return m_fields.tm_mon + 1; }
    [[nodiscard]] int GetDay() const { return m_fields.tm_mday; }
    [[nodiscard]] int GetHour() const { return m_fields.tm_hour; }
    [[nodiscard]] int GetMinute() const { return m_fields.tm_min; }
    [[nodiscard]] int GetSecond() const { return m_fields.tm_sec; }

private:
    explicit COleDateTime(const std::tm& fields)
        : m_fields(fields)
    { }
    std::tm m_fields{};
};
