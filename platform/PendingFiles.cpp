#include "PendingFiles.h"

#include "PendingFileOperations.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// A list that a signal handler walks without a lock while ordinary code changes it under one. Each
// change is one atomic store of a pointer to a node complete before it, so the handler sees the
// list before or after the change, never half-way. A node taken out is freed only when no handler
// walks the list, since a handler that came earlier may still hold it; otherwise it is left
// allocated, which happens only in a program that a signal is ending.
struct PendingFiles::Entry {
    std::atomic<Entry*> next{nullptr};
    Entry* previous = nullptr;  // for the threads that change the list only
    bool listed = false;
    std::atomic<bool> done{false};
    char* from = nullptr;  // removed, or renamed to `to`
    char* to = nullptr;    // null for a removal
};

namespace {

using Entry = PendingFiles::Entry;

std::atomic<PendingFiles::Entry*> g_head{nullptr};
std::atomic<int> g_walkers{0};
std::mutex g_changing;  // between the threads that change the list; never taken by a handler

static_assert(std::atomic<PendingFiles::Entry*>::is_always_lock_free, "a signal handler walks the list");
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler marks what it undid");

PendingFiles::Entry* Register(const std::string& from, const std::string* to)
{
    auto* entry = new (std::nothrow) PendingFiles::Entry;
    if (!entry)
        return nullptr;
    entry->from = ::strdup(from.c_str());
    entry->to = to ? ::strdup(to->c_str()) : nullptr;
    if (!entry->from || (to && !entry->to)) {
        std::free(entry->from);
        std::free(entry->to);
        delete entry;
        return nullptr;
    }
    const std::lock_guard lock(g_changing);
    Entry* first = g_head.load();
    entry->next.store(first);
    if (first)
        first->previous = entry;
    entry->listed = true;
    g_head.store(entry);
    return entry;
}

}  // namespace

PendingFiles::Entry* PendingFiles::Remove(const std::string& path)
{
    return Register(path, nullptr);
}

PendingFiles::Entry* PendingFiles::Restore(const std::string& kept, const std::string& name)
{
    return Register(kept, &name);
}

void PendingFiles::Drop(Entry* entry) noexcept
{
    if (!entry)
        return;
    {
        const std::lock_guard lock(g_changing);
        if (!entry->listed)
            return;
        Entry* next = entry->next.load();
        (entry->previous ? entry->previous->next : g_head).store(next);
        if (next)
            next->previous = entry->previous;
        entry->listed = false;
    }
    if (g_walkers.load() != 0)
        return;
    std::free(entry->from);
    std::free(entry->to);
    delete entry;
}

bool PendingFiles::Undo(Entry* entry) noexcept
{
    if (!entry)
        return true;
    bool undone = true;
    if (!entry->done.exchange(true)) {
        if (entry->to)
            undone = RenameReplacing(entry->from, entry->to) == 0 || errno == ENOENT;
        const int saved = errno;
        // A kept file still there after its rename was a second link to the file it restored.
        if (RemoveFileNamed(entry->from) != 0 && errno != ENOENT && !entry->to)
            undone = false;
        else
            errno = saved;
    }
    Drop(entry);
    return undone;
}

bool PendingFiles::WasUndone(const Entry* entry) noexcept
{
    return entry && entry->done.load();
}

void PendingFiles::UndoAll() noexcept
{
    g_walkers.fetch_add(1);
    for (Entry* entry = g_head.load(); entry != nullptr; entry = entry->next.load()) {
        if (entry->done.exchange(true))
            continue;
        if (entry->to)
            static_cast<void>(RenameReplacing(entry->from, entry->to));
        RemoveFileNamed(entry->from);
    }
    g_walkers.fetch_sub(1);
}
