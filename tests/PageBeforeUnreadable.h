// PageBeforeUnreadable: texts placed so that they end at the last byte before memory that cannot
// be read, so that a read past a text's end faults (POSIX only).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

/// A page that may be read and written, followed by one that may not.
class PageBeforeUnreadable {
public:
    PageBeforeUnreadable()
        : m_pageSize(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
        , m_pages(mmap(nullptr, 2 * m_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (m_pages != MAP_FAILED)
            m_ready = mprotect(static_cast<char*>(m_pages) + m_pageSize, m_pageSize, PROT_NONE) == 0;
    }
    ~PageBeforeUnreadable()
    {
        if (m_pages != MAP_FAILED)
            munmap(m_pages, 2 * m_pageSize);
    }
    PageBeforeUnreadable(const PageBeforeUnreadable&) = delete;
    PageBeforeUnreadable& operator=(const PageBeforeUnreadable&) = delete;

    /// Whether the pages could be made so.
    [[nodiscard]] bool IsReady() const { return m_ready; }

    /// A copy of `text` (of a page at most) that ends at the last readable byte.
    std::string_view Place(std::string_view text)
    {
        char* const at = static_cast<char*>(m_pages) + m_pageSize - text.size();
        std::memcpy(at, text.data(), text.size());
        return {at, text.size()};
    }

private:
    std::size_t m_pageSize;
    void* m_pages;
    bool m_ready = false;
};
