// PageSetFiles on Windows. Each page is written to a hidden file of the set beside its target and
// flushed; the commit then moves each old page aside under the set's hidden name and the new one
// in (the last page first, the first page last), each move written through to disk, and removes
// the old pages only when every new one is in place. Any failure, Ctrl+C and the console closing
// (see `PendingFiles`) put every old page back. What Windows would refuse only at a move (a
// read-only page, a page another program holds open) is looked at before anything is written.
// Windows has no flock: two runs into one set at once are not kept apart, and the record that
// lets a later run finish a commit cut short by a kill is not written here.
#include "PageSetFiles.h"

#include "PageNavigation.h"
#include "WideText.h"
#include "WindowsError.h"
#include "WindowsPath.h"

#include <io.h>
#include <windows.h>

namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

std::wstring Wide(const std::string& text)
{
    std::error_code ignored;  // names made from wide text or checked before
    return WideText(text, ignored);
}

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A hidden name of the set beside `target`: "<folder>\.quorvel-set-<hash>-<number><suffix>".
std::wstring HiddenPath(const std::string& target, const SetNames& names, std::uint64_t number, const wchar_t* suffix)
{
    std::wstring folder = FolderOf(Wide(target));
    if (folder.back() != L'\\')
        folder += L'\\';
    return folder + Wide(names.Prefix()) + L"-" + std::to_wstring(number) + suffix;
}

}  // namespace

PageSetFiles::PageSetFiles(std::string first, std::uint64_t count)
    : m_first(std::move(first))
    , m_count(count)
    , m_names(FolderOfPath(m_first), BaseName(m_first))
{ }

// This build flushes each page as it is finished and makes no flusher.
void PageSetFiles::FlusherEnd::operator()(PageFlusher* /*flusher*/) const noexcept
{ }

PageSetFiles::~PageSetFiles()
{
    if (!m_committed)
        Undo();
    for (Page& page : m_pages) {
        if (page.fd >= 0)
            _close(page.fd);
        if (m_committed)
            PendingFiles::Drop(page.pending);
        else
            static_cast<void>(PendingFiles::Undo(page.pending));
    }
}

std::string PageSetFiles::Target(std::uint64_t number) const
{
    // Windows follows a link itself when the file is replaced: the page's own full name.
    std::error_code error;
    const std::wstring path = FileSystemPath(PageFileName(m_first, number), error);
    return error ? PageFileName(m_first, number) : NarrowText(path);
}

bool PageSetFiles::Fail(std::error_code error, std::string name)
{
    m_error = error;
    m_failedName = std::move(name);
    return false;
}

bool PageSetFiles::Begin()
{
    m_pages.resize(m_count);
    for (std::uint64_t number = 1; number <= m_count; ++number) {
        Page& page = m_pages[number - 1];
        const std::string name = PageFileName(m_first, number);
        std::error_code error;
        const std::wstring target = FileSystemPath(name, error);
        if (error)
            return Fail(error, name);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                return Fail(LastWindowsError(), name);
            continue;
        }
        if (const std::error_code reason = ReasonNotToReplace(target, attributes))
            return Fail(reason, name);
        page.existed = true;
        page.mode = static_cast<int>(attributes);
    }
    // The pages of an older, longer set are moved aside by the commit.
    for (std::uint64_t number = m_count + 1;; ++number) {
        const std::string name = PageFileName(m_first, number);
        std::error_code error;
        const std::wstring path = FileSystemPath(name, error);
        const DWORD attributes = error ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            break;
        if (const std::error_code reason = ReasonNotToReplace(path, attributes))
            return Fail(reason, name);
    }
    return true;
}

int PageSetFiles::Open(std::uint64_t number)
{
    Page& page = m_pages[number - 1];
    const std::wstring hidden = HiddenPath(Target(number), m_names, number, L".new");
    DeleteFileW(hidden.c_str());  // what a run that was killed left
    page.pending = PendingFiles::Remove(NarrowText(hidden));
    if (!page.pending) {
        Fail(std::make_error_code(std::errc::not_enough_memory), PageFileName(m_first, number));
        return -1;
    }
    const HANDLE file = CreateFileW(
        hidden.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(LastWindowsError(), PageFileName(m_first, number));
        return -1;
    }
    page.named = true;
    page.fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (page.fd < 0) {
        CloseHandle(file);
        Fail(std::make_error_code(std::errc::too_many_files_open), PageFileName(m_first, number));
    }
    return page.fd;
}

bool PageSetFiles::Finish(std::uint64_t number)
{
    Page& page = m_pages[number - 1];
    const bool flushed = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(page.fd))) != 0;
    const std::error_code error = LastWindowsError();
    _close(page.fd);
    page.fd = -1;
    return flushed || Fail(error, PageFileName(m_first, number));
}

bool PageSetFiles::PutInPlace(std::uint64_t number, Page& page)
{
    const std::string name = PageFileName(m_first, number);
    const std::string targetName = Target(number);
    const std::wstring target = Wide(targetName);
    if (m_kinds.size() < number)
        m_kinds.resize(number, SetChange::Kind::Fresh);
    if (page.existed) {
        const std::wstring kept = HiddenPath(targetName, m_names, number, L".old");
        PendingFiles::Entry* back = PendingFiles::Restore(NarrowText(kept), targetName);
        if (!back)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        m_undo.push_back(back);
        if (MoveFileExW(target.c_str(), kept.c_str(), kMoveFlags) == 0)
            return Fail(LastWindowsError(), name);
        m_kinds[number - 1] = SetChange::Kind::Kept;
    } else {
        PendingFiles::Entry* fresh = PendingFiles::Remove(targetName);
        if (!fresh)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        m_undo.push_back(fresh);
    }
    const std::wstring hidden = HiddenPath(targetName, m_names, number, L".new");
    if (MoveFileExW(hidden.c_str(), target.c_str(), kMoveFlags) == 0)
        return Fail(LastWindowsError(), name);
    PendingFiles::Drop(page.pending);
    page.pending = nullptr;
    page.named = false;
    // The hidden attribute was the new file's; an old page's own come back.
    DWORD attributes = page.existed ? static_cast<DWORD>(page.mode) : GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        attributes = 0;
    if (!page.existed)
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    if (SetFileAttributesW(target.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) == 0)
        return Fail(LastWindowsError(), name);
    return true;
}

bool PageSetFiles::MoveStaleAside()
{
    for (std::uint64_t number = m_count + 1;; ++number) {
        const std::string name = PageFileName(m_first, number);
        std::error_code error;
        const std::wstring path = FileSystemPath(name, error);
        const DWORD attributes = error ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return true;
        const std::string target = NarrowText(path);
        const std::wstring kept = HiddenPath(target, m_names, number, L".old");
        PendingFiles::Entry* back = PendingFiles::Restore(NarrowText(kept), target);
        if (!back)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        m_undo.push_back(back);
        if (MoveFileExW(path.c_str(), kept.c_str(), kMoveFlags) == 0)
            return Fail(LastWindowsError(), name);
        m_kinds.resize(number, SetChange::Kind::Fresh);
        m_kinds[number - 1] = SetChange::Kind::Stale;
    }
}

bool PageSetFiles::Commit()
{
    if (m_error)
        return false;
    for (std::uint64_t number = m_count; number >= 1; --number)
        if (!PutInPlace(number, m_pages[number - 1])) {
            Undo();
            return false;
        }
    if (!MoveStaleAside()) {
        Undo();
        return false;
    }
    m_committed = true;
    for (PendingFiles::Entry* entry : m_undo)
        PendingFiles::Drop(entry);
    m_undo.clear();
    RemoveKept();
    return true;
}

void PageSetFiles::Undo() noexcept
{
    for (auto entry = m_undo.rbegin(); entry != m_undo.rend(); ++entry)
        static_cast<void>(PendingFiles::Undo(*entry));
    m_undo.clear();
}

void PageSetFiles::RemoveKept()
{
    for (std::uint64_t number = 1; number <= m_kinds.size(); ++number) {
        if (m_kinds[number - 1] == SetChange::Kind::Fresh)
            continue;
        const std::wstring kept = HiddenPath(Target(number), m_names, number, L".old");
        if (DeleteFileW(kept.c_str()) == 0 && GetLastError() != ERROR_FILE_NOT_FOUND && m_leftName.empty()) {
            m_leftError = LastWindowsError();
            m_leftName = NarrowText(kept);
        }
    }
}
