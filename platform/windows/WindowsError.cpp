/*
 * Wraps Windows error codes, and the program's own WindowsFault values, in one
 * std::error_category. A code keeps its number in the std::error_code; its text is looked up only
 * when message() is called, and comparison with std::errc goes through a table of conditions.
 * ReasonNotToReplace builds on this to find out, before a file is replaced, what stands in the
 * way.
 */
#include "WindowsError.h"

#include "WideText.h"

#include <string>

#include <windows.h>

namespace {

struct Condition {
    DWORD code;
    std::errc condition;
};

// Searched from the top by default_error_condition. Several codes may share a condition, but a
// code should appear once, since the first match wins. A code added here starts to compare equal
// to its std::errc value.
constexpr Condition kConditions[] = {
    {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_BAD_NETPATH, std::errc::no_such_file_or_directory},
    {ERROR_BAD_NET_NAME, std::errc::no_such_file_or_directory},
    {ERROR_INVALID_DRIVE, std::errc::no_such_file_or_directory},
    {ERROR_ACCESS_DENIED, std::errc::permission_denied},
    {ERROR_PRIVILEGE_NOT_HELD, std::errc::operation_not_permitted},
    {ERROR_SHARING_VIOLATION, std::errc::device_or_resource_busy},
    {ERROR_LOCK_VIOLATION, std::errc::device_or_resource_busy},
    {ERROR_USER_MAPPED_FILE, std::errc::device_or_resource_busy},
    {ERROR_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    {ERROR_FILE_EXISTS, std::errc::file_exists},
    {ERROR_ALREADY_EXISTS, std::errc::file_exists},
    {ERROR_DIRECTORY, std::errc::not_a_directory},
    {ERROR_DIR_NOT_EMPTY, std::errc::directory_not_empty},
    {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
    {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
    {ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
    {ERROR_BROKEN_PIPE, std::errc::broken_pipe},
    {ERROR_NO_DATA, std::errc::broken_pipe},
    {ERROR_INVALID_NAME, std::errc::invalid_argument},
    {ERROR_BAD_PATHNAME, std::errc::invalid_argument},
    {ERROR_INVALID_PARAMETER, std::errc::invalid_argument},
    {ERROR_NO_UNICODE_TRANSLATION, std::errc::illegal_byte_sequence},
    {ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
    {ERROR_CRC, std::errc::io_error},
    {ERROR_WRITE_FAULT, std::errc::io_error},
    {ERROR_READ_FAULT, std::errc::io_error},
    {ERROR_GEN_FAILURE, std::errc::io_error},
    {static_cast<DWORD>(WindowsFault::ReadOnlyFile), std::errc::permission_denied},
    {static_cast<DWORD>(WindowsFault::ReservedName), std::errc::invalid_argument},
    {static_cast<DWORD>(WindowsFault::TrailingDotOrSpace), std::errc::invalid_argument},
};

// Asks the system for the text of `code` and trims its end, so that "Access is denied. " becomes
// "Access is denied" and message() can append advice to it. A code without a text gives its
// number, as in "Windows error 12345".
std::string SystemText(DWORD code)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast. Inserts
    // are ignored because no arguments are passed for placeholders such as %1, and the width mask
    // drops the text's own line breaks.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
            | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length != 0 && text != nullptr)
        message = NarrowText(std::wstring_view(text, length));
    // The buffer came from LocalAlloc and is released on every path; LocalFree accepts the null
    // left by a failed call.
    LocalFree(text);
    while (!message.empty()
        && (message.back() == ' ' || message.back() == '.' || message.back() == '\r' || message.back() == '\n'))
        message.pop_back();
    if (message.empty())
        message = "Windows error " + std::to_string(code);
    return message;
}

class Category final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "windows"; }

    [[nodiscard]] std::string message(int value) const override
    {
        // Error codes carry an int; the cast back restores the DWORD, also for codes above
        // 0x7FFFFFFF, which are negative as an int.
        const auto code = static_cast<DWORD>(value);
        switch (code) {
        case static_cast<DWORD>(WindowsFault::ReadOnlyFile):
            return "The file is read-only; clear its read-only attribute (attrib -r, or Properties in Explorer) "
                   "to replace it";
        case static_cast<DWORD>(WindowsFault::ReservedName):
            return "Windows keeps this name for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, "
                   "with any extension); choose another name";
        case static_cast<DWORD>(WindowsFault::TrailingDotOrSpace):
            return "Windows drops a dot or a space at the end of a file name; choose a name without one";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            // These three mean that something else is using the file, so the user can act on them.
            return SystemText(code) + "; close the file in the program that has it open, then try again";
        default:
            return SystemText(code);
        }
    }

    // Lets `error == std::errc::...` work: ERROR_SHARING_VIOLATION, for one, compares equal to
    // device_or_resource_busy.
    [[nodiscard]] std::error_condition default_error_condition(int value) const noexcept override
    {
        for (const Condition& known : kConditions)
            if (known.code == static_cast<DWORD>(value))
                return std::make_error_condition(known.condition);
        // A code outside the table stays a condition of this category and matches no std::errc
        // value.
        return {value, *this};
    }
};

}  // namespace

const std::error_category& WindowsCategory() noexcept
{
    // Categories are compared by address, so every code must refer to this one object.
    static const Category category;
    return category;
}

std::error_code WindowsError(std::uint32_t code) noexcept
{
    return {static_cast<int>(code), WindowsCategory()};
}

std::error_code WindowsError(WindowsFault fault) noexcept
{
    return WindowsError(static_cast<std::uint32_t>(fault));
}

std::error_code LastWindowsError() noexcept
{
    // Call this straight after the failing function: another system call in between may overwrite
    // the thread's last error.
    return WindowsError(GetLastError());
}

// Goes from the plainest reason to the costliest check: the attributes first, then a trial open. A
// folder that is also read-only is therefore reported as a folder.
std::error_code ReasonNotToReplace(const std::wstring& path, std::uint32_t attributes)
{
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::make_error_code(std::errc::is_a_directory);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return WindowsError(WindowsFault::ReadOnlyFile);
    // Asks for the right to delete without deleting anything. The probe itself shares everything,
    // so a sharing violation means that another holder of the file does not share deletion. The
    // answer holds only for this moment, as another program may open the file right after.
    const HANDLE probe = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return LastWindowsError();
    CloseHandle(probe);
    return {};
}
