#include "ProgressLine.h"

#include "Diagnostics.h"
#include "SafeFileWriter.h"
#include "ToolFiles.h"

#include <algorithm>
#include <string>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);

// A line as wide as the terminal would wrap on some terminals, and "\r" goes back one line only.
std::size_t UsableWidth()
{
    const std::size_t columns = TerminalColumns(2);
    return columns > 1 ? columns - 1 : 79;
}

}  // namespace

ProgressLine::ProgressLine()
    : m_terminal(::IsTerminal(2))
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
