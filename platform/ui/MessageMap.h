// Message maps: per-class tables from a message, or a command id with its notification, to a
// member function, each chained to its base class's table.
//
// A class declares
//
//     protected:
//         static const MessageMap* GetThisMessageMap();
//         const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
//
// and defines its table, chained to the base:
//
//     const MessageMap* CDemoDialog::GetThisMessageMap()
//     {
//         static constexpr MessageMapEntry entries[] = {
//             OnWmSysCommand<&CDemoDialog::OnSysCommand>(),
//             OnBnClicked<IDC_CREATE_PAGE, &CDemoDialog::OnCreatePage>(),
//         };
//         static constexpr MessageMap map{&CDialog::GetThisMessageMap, entries};
//         return &map;
//     }
//
// Each entry maker accepts only a member function of the signature its message carries.
#pragma once

#include "WindowMessages.h"

#include <span>
#include <type_traits>

class CCmdTarget;

/// One entry: which message (and for `WM_COMMAND` which notification and id) goes to which handler.
struct MessageMapEntry {
    UINT message;  ///< the message number
    UINT code;     ///< `WM_COMMAND` only: the notification code
    UINT id;       ///< `WM_COMMAND` only: the command or control id
    LRESULT (*handler)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);  ///< cracks the parameters
};

/// A class's table and the way to its base class's table.
struct MessageMap {
    const MessageMap* (*base)();               ///< the base class's table; null at the root
    std::span<const MessageMapEntry> entries;  ///< in the order in which they are searched
};

namespace message_map_detail {

template <class Member> struct ClassOf;
template <class Class, class Function> struct ClassOf<Function Class::*> {
    using Type = Class;
};
template <auto Handler> using HandlerClass = typename ClassOf<decltype(Handler)>::Type;

}  // namespace message_map_detail

/// A message to `LRESULT Handler(WPARAM, LPARAM)`, its parameters passed as they are.
template <UINT Message, auto Handler> constexpr MessageMapEntry OnMessage()
{
    using Class = message_map_detail::HandlerClass<Handler>;
    static_assert(std::is_same_v<decltype(Handler), LRESULT (Class::*)(WPARAM, LPARAM)>,
        "the handler takes (WPARAM, LPARAM) and returns LRESULT");
    return {Message, 0, 0, [](CCmdTarget& target, WPARAM wParam, LPARAM lParam) -> LRESULT {
                return (static_cast<Class&>(target).*Handler)(wParam, lParam);
            }};
}

/// `WM_SYSCOMMAND` to `void OnSysCommand(UINT nID, LPARAM lParam)`.
template <auto Handler> constexpr MessageMapEntry OnWmSysCommand()
{
    using Class = message_map_detail::HandlerClass<Handler>;
    static_assert(std::is_same_v<decltype(Handler), void (Class::*)(UINT, LPARAM)>, "void OnSysCommand(UINT, LPARAM)");
    return {WM_SYSCOMMAND, 0, 0, [](CCmdTarget& target, WPARAM wParam, LPARAM lParam) -> LRESULT {
                (static_cast<Class&>(target).*Handler)(static_cast<UINT>(wParam), lParam);
                return 0;
            }};
}

/// `WM_PAINT` to `void OnPaint()`.
template <auto Handler> constexpr MessageMapEntry OnWmPaint()
{
    using Class = message_map_detail::HandlerClass<Handler>;
    static_assert(std::is_same_v<decltype(Handler), void (Class::*)()>, "void OnPaint()");
    return {WM_PAINT, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                (static_cast<Class&>(target).*Handler)();
                return 0;
            }};
}

/// `WM_QUERYDRAGICON` to `HCURSOR OnQueryDragIcon()`; the cursor is the message's result.
template <auto Handler> constexpr MessageMapEntry OnWmQueryDragIcon()
{
    using Class = message_map_detail::HandlerClass<Handler>;
    static_assert(std::is_same_v<decltype(Handler), HCURSOR (Class::*)()>, "HCURSOR OnQueryDragIcon()");
    return {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                return reinterpret_cast<LRESULT>((static_cast<Class&>(target).*Handler)());
            }};
}

/// `WM_COMMAND` with notification `Code` from control or command `Id` to `void Handler()`.
template <UINT Code, int Id, auto Handler> constexpr MessageMapEntry OnControl()
{
    using Class = message_map_detail::HandlerClass<Handler>;
    static_assert(std::is_same_v<decltype(Handler), void (Class::*)()>, "void Handler()");
    return {WM_COMMAND, Code, static_cast<UINT>(Id) & 0xFFFFu, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                (static_cast<Class&>(target).*Handler)();
                return 0;
            }};
}

/// A command `Id` (from a menu, a key or a button's click) to `void Handler()`.
template <int Id, auto Handler> constexpr MessageMapEntry OnCommandId()
{
    return OnControl<BN_CLICKED, Id, Handler>();
}

/// The click of button `Id` to `void Handler()`.
template <int Id, auto Handler> constexpr MessageMapEntry OnBnClicked()
{
    return OnControl<BN_CLICKED, Id, Handler>();
}
