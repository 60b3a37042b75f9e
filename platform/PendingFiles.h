// PendingFiles: what a signal handler has to undo on the disk before the program ends.
#pragma once

#include "QuorvelExport.h"

#include <string>

/// A registry, of any size, of file operations that are not complete yet and that an interrupted
/// program has to take back: hidden files to remove, and old files kept aside to put back under
/// their names. Registering and dropping are for ordinary code on any thread; `UndoAll` is
/// async-signal-safe, for a handler of SIGINT, SIGTERM or SIGHUP that then ends the program.
///
///     PendingFiles::Entry* kept = PendingFiles::Restore(".kept", "page.html");
///     ... replace page.html, which a signal now undoes ...
///     PendingFiles::Drop(kept);  // the replacement stands
class QUORVEL_API PendingFiles {
public:
    struct Entry;

    /// Registers `path` as a file that an interruption removes. Null when memory ran out.
    [[nodiscard]] static Entry* Remove(const std::string& path);
    /// Registers that an interruption renames `kept` back to `name` (replacing what is there), then
    /// removes `kept` should it still be there (as a second link to the same file it would be).
    /// Null when memory ran out.
    [[nodiscard]] static Entry* Restore(const std::string& kept, const std::string& name);
    /// Takes back a registration (null is allowed); its operation is not done.
    static void Drop(Entry* entry) noexcept;
    /// Does the operation of `entry` now, unless `UndoAll` did it, and takes it back (null is
    /// allowed). False when the operation failed; errno says why.
    static bool Undo(Entry* entry) noexcept;
    /// Whether the operation of `entry` was done by `UndoAll` meanwhile.
    [[nodiscard]] static bool WasUndone(const Entry* entry) noexcept;
    /// Does every registered operation not yet done, the latest registered first, each once.
    /// Async-signal-safe.
    static void UndoAll() noexcept;
};
