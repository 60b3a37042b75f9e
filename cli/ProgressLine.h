// ProgressLine: a status line on standard error, redrawn in place while long work runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

/// A line of progress on standard error that is rewritten in place ("\r") and cleared at the
/// end. It shows nothing at all unless standard error is a terminal, so logs and pipes get no
/// progress text.
class ProgressLine {
public:
    /// Looks once whether standard error is a terminal.
    ProgressLine();
    /// Clears the line if it is shown.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// True when standard error is a terminal, so that lines are shown.
    [[nodiscard]] bool IsTerminal() const { return m_terminal; }
    /// True when a new text is worth drawing now: on a terminal, and the last one is at least a
    /// tenth of a second old. Callers skip formatting their text otherwise.
    [[nodiscard]] bool IsDue() const;
    /// Replaces the line by "quorvel-page: " and `text`, cut to the terminal's width.
    void Show(std::string_view text);
    /// Removes the line; the cursor is left at the start of the empty line for what follows.
    void Clear();

private:
    bool m_terminal = false;
    std::size_t m_shownWidth = 0;
    std::chrono::steady_clock::time_point m_lastShown{};
};
