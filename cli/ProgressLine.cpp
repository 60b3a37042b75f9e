#include "ProgressLine.h"

#include "Diagnostics.h"
#include "SafeFileWriter.h"

#include <algorithm>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);

// A line as wide as the terminal would wrap on some terminals, and "\r" goes back one line only.
std::size_t UsableWidth()
{
    winsize size{};
    if (ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return static_cast<std::size_t>(size.ws_col) - 1;
    return 79;
}

}  // namespace

ProgressLine::ProgressLine()
    : m_terminal(isatty(2) == 1)
{ }

ProgressLine::~ProgressLine()
{
    Clear();
}

bool ProgressLine::IsDue() const
{
    return m_terminal && std::chrono::steady_clock::now() - m_lastShown >= kInterval;
}

void ProgressLine::Show(std::string_view text)
{
    if (!m_terminal)
        return;
    std::string line(kProgramName);
    line.append(": ").append(text);
    line.resize(std::min(line.size(), UsableWidth()));
    const std::size_t width = line.size();
    if (width < m_shownWidth)
        line.append(m_shownWidth - width, ' ');  // blank out the rest of a longer earlier text
    line.insert(0, 1, '\r');
    static_cast<void>(WriteAll(2, line));  // progress is a courtesy: a failed write changes nothing
    m_shownWidth = width;
    m_lastShown = std::chrono::steady_clock::now();
}

void ProgressLine::Clear()
{
    if (!m_terminal || m_shownWidth == 0)
        return;
    std::string line = "\r";
    line.append(m_shownWidth, ' ').push_back('\r');
    static_cast<void>(WriteAll(2, line));
    m_shownWidth = 0;
}
