// SafeFileWriter on Windows: the new content goes to a hidden file beside the target, which is
// flushed to disk and then renamed over the old file in one step (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, so the rename itself is on disk when it
// returns; there is no folder to flush). The old file keeps its name and content until then.
// What Windows would refuse only at the rename is looked at before any byte is written: a
// read-only file, a file another program holds open without letting it be replaced.
#include "SafeFileWriter.h"

#include "WideText.h"
#include "WindowsError.h"
#include "WindowsPath.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include <io.h>
#include <windows.h>

namespace {

constexpr DWORD kChunk = DWORD{1} << 30;

std::wstring Wide(const std::string& text)
{
    std::error_code ignored;  // made from wide text, so always UTF-8
    return WideText(text, ignored);
}

std::wstring HiddenName(const std::wstring& folder)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    wchar_t text[64];
    std::swprintf(text, std::size(text), L".quorvel-%lx%x%llx.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
        counter++, ticks & 0xFFFFFFFFull);
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return folder + (separated ? L"" : L"\\") + text;
}

// Why the old file at `target` could not be replaced, when Windows says only "access denied";
// nothing when there is no old file.
std::error_code ReasonNotToReplaceExisting(const std::wstring& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? std::error_code() : WindowsError(code);
    }
    return ReasonNotToReplace(target, attributes);
}

}  // namespace

std::error_code WriteAll(int fd, std::string_view bytes)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE)
        return std::make_error_code(std::errc::bad_file_descriptor);
    // A console shows UTF-16; UTF-8 bytes would be read in its code page.
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0 && bytes.size() < INT_MAX) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
        DWORD written = 0;
        if (!text.empty()
            && WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0)
            return LastWindowsError();
        return {};
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = bytes.size() < kChunk ? static_cast<DWORD>(bytes.size()) : kChunk;
        if (WriteFile(handle, bytes.data(), size, &written, nullptr) == 0)
            return LastWindowsError();
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(written);
    }
    return {};
}

SafeFileWriter::SafeFileWriter(std::string_view name)
{
    std::error_code error;
    const std::wstring target = FileSystemPath(name, error);
    if (error) {
        m_error = error;
        return;
    }
    m_target = NarrowText(target);
    const std::wstring folder = FolderOf(target);
    m_folder = NarrowText(folder);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            m_error = LastWindowsError();
            return;
        }
    } else {
        if ((m_error = ReasonNotToReplaceExisting(target)))
            return;
        m_mode = static_cast<int>(attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    }
    OpenNamed(attributes != INVALID_FILE_ATTRIBUTES);
}

SafeFileWriter::~SafeFileWriter()
{
    Abandon();
}

bool SafeFileWriter::OpenNamed(bool /*exists*/)
{
    const std::wstring folder = Wide(m_folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = HiddenName(folder);
        std::string narrow = NarrowText(name);
        if (!Remember(narrow))
            return false;
        // Others may delete it (a console control event removes it while it is still open), but
        // neither read nor write it.
        const HANDLE file = CreateFileW(
            name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            Forget();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            m_error = WindowsError(code);
            return false;
        }
        m_temporary = std::move(narrow);
        m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
        if (m_fd < 0) {
            CloseHandle(file);
            return Fail(std::make_error_code(std::errc::too_many_files_open));
        }
        return true;
    }
    m_error = std::make_error_code(std::errc::file_exists);
    return false;
}

bool SafeFileWriter::Remember(const std::string& name)
{
    m_pending = PendingFiles::Remove(name);
    if (!m_pending)
        m_error = std::make_error_code(std::errc::not_enough_memory);
    return m_pending != nullptr;
}

void SafeFileWriter::Forget() noexcept
{
    PendingFiles::Drop(m_pending);
    m_pending = nullptr;
}

bool SafeFileWriter::Write(std::string_view bytes)
{
    if (m_error)
        return false;
    if (const std::error_code error = WriteAll(m_fd, bytes))
        return Fail(error);
    return true;
}

bool SafeFileWriter::Prepare()
{
    if (m_error)
        return false;
    if (m_prepared)
        return true;
    // On disk before it may replace the old file, or a crash could leave the name on nothing.
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd))) == 0)
        return Fail(LastWindowsError());
    const int fd = m_fd;
    m_fd = -1;
    if (_close(fd) != 0)
        return Fail(std::make_error_code(std::errc::io_error));
    m_prepared = true;
    return true;
}

bool SafeFileWriter::Commit()
{
    if (m_committed)
        return !m_error;
    if (!Prepare())
        return false;
    const std::wstring temporary = Wide(m_temporary);
    const std::wstring target = Wide(m_target);
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        std::error_code error = LastWindowsError();
        // "Access is denied" covers several causes that a user can do something about.
        if (GetLastError() == ERROR_ACCESS_DENIED)
            if (const std::error_code reason = ReasonNotToReplaceExisting(target))
                error = reason;
        return Fail(error);
    }
    Forget();
    m_temporary.clear();
    m_committed = true;
    // The hidden attribute was the temporary file's; an old file's own come back.
    DWORD attributes = static_cast<DWORD>(m_mode);
    if (m_mode < 0) {
        const DWORD now = GetFileAttributesW(target.c_str());
        attributes = now == INVALID_FILE_ATTRIBUTES ? 0 : now & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    }
    if (SetFileAttributesW(target.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) == 0)
        m_error = LastWindowsError();
    return !m_error;
}

std::string SafeFileWriter::FollowLinks(std::string_view name, std::error_code& error)
{
    // Windows follows a symbolic link itself when the file is opened or replaced.
    const std::wstring path = FileSystemPath(name, error);
    return error ? std::string(name) : NarrowText(path);
}

std::error_code SafeFileWriter::SyncFolder(std::string_view /*folder*/)
{
    // Windows has no flush of a folder's entries: MOVEFILE_WRITE_THROUGH made each rename durable.
    return {};
}

void SafeFileWriter::RemovePendingFiles() noexcept
{
    PendingFiles::UndoAll();
}

bool SafeFileWriter::Fail(std::error_code error)
{
    m_error = error;
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() noexcept
{
    if (m_fd >= 0)
        _close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        DeleteFileW(Wide(m_temporary).c_str());
    m_temporary.clear();
    Forget();
}
