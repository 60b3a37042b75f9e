// CWaitCursor: the busy cursor for as long as the object lives.
#pragma once

/// Shows the busy cursor over the application's windows while it lives, for work that keeps
/// the event loop from running.
class CWaitCursor {
public:
    /// Shows the busy cursor.
    CWaitCursor();
    /// Puts the previous cursor back.
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
