// MessageReceiver: what a dialog's widget delivers its messages to.
#pragma once

#include "WindowsTypes.h"

/// Takes the messages of a window, as `CWnd` does. The widget knows only this, not the window
/// classes, so that the two do not depend on each other.
class MessageReceiver {
public:
    /// Handles `message` now and gives its result.
    virtual LRESULT ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    MessageReceiver() = default;
    ~MessageReceiver() = default;
    MessageReceiver(const MessageReceiver&) = default;
    MessageReceiver& operator=(const MessageReceiver&) = default;
};
