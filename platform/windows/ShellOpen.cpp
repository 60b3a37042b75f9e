// ShellOpen on Windows: the shell's "open" verb, which starts the program registered for the
// file's type (the default browser for .html).
#include "ShellOpen.h"

#include "WideText.h"
#include "WindowsError.h"
#include "WindowsPath.h"

#include <cstdlib>
#include <string>

#include <windows.h>

#include <objbase.h>  // after windows.h, which they need
#include <shellapi.h>

namespace {

// A command line that hands `argument` to the program as its one argument, however it is spelt:
// quotes and the backslashes before them escaped, as the C runtime reads a command line.
std::wstring QuotedArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// QUORVEL_OPENER, as on the other systems: a program started with the file as its argument, not
// waited for.
std::error_code RunOpener(const std::wstring& program, const std::wstring& file)
{
    std::wstring commandLine = QuotedArgument(program) + L" " + QuotedArgument(file);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
            &startup, &process)
        == 0)
        return LastWindowsError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace

std::error_code ShellOpen(std::string_view path)
{
    std::error_code error;
    const std::wstring file = FileSystemPath(path, error);
    if (error)
        return error;
    if (const char* opener = std::getenv("QUORVEL_OPENER"); opener != nullptr && *opener != '\0') {
        const std::wstring program = WideText(opener, error);
        return error ? error : RunOpener(program, file);
    }
    // Some handlers of the verb are COM objects, which want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info) == 0)
        error = LastWindowsError();
    if (SUCCEEDED(com))
        CoUninitialize();
    return error;
}

namespace {

class OpenerFailure final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "opener"; }
    [[nodiscard]] std::string message(int status) const override
    {
        return "the opener exited with status " + std::to_string(status);
    }
};

}  // namespace

const std::error_category& OpenerFailureCategory()
{
    static const OpenerFailure category;
    return category;
}

std::string ShellOpenFailureText(const std::error_code& error)
{
    return error.message() + "; open the file in your browser";
}
