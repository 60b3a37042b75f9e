// A test helper for the Windows GUI tests: registered as the program that opens .html files,
// it records each file the shell hands it, one UTF-8 line per file.
//
//     open-logger.exe LOG FILE
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 3)
        return 2;
    const std::wstring file = argv[2];
    const int size = static_cast<int>(file.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, file.data(), size, nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, file.data(), size, line.data(), length, nullptr, nullptr);
    FILE* log = _wfopen(argv[1], L"ab");
    if (!log)
        return 1;
    std::fprintf(log, "%s\n", line.c_str());
    return std::fclose(log) == 0 ? 0 : 1;
}
