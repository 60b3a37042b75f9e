// A stand-in for the program that opens a page: writes its first argument, in UTF-8, to the file
// that QUORVEL_RECORD names, first under a temporary name, so that the file appears complete.
#include <cstdio>
#include <string>

#include <windows.h>

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const wchar_t* record = _wgetenv(L"QUORVEL_RECORD");
    if (arguments == nullptr || count < 2 || record == nullptr)
        return 2;
    const int length = WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, text.data(), length, nullptr, nullptr);
    text.resize(text.size() - 1);
    const std::wstring partial = std::wstring(record) + L".partial";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (file == nullptr)
        return 3;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return MoveFileExW(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : 4;
}
