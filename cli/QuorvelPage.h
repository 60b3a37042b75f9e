// QuorvelPage: the quorvel-page program, from its command line to its exit status.
#pragma once

/// Runs quorvel-page with its command line and returns the exit status (see ExitStatus.h).
[[nodiscard]] int RunQuorvelPage(int argc, const char* const* argv);
