// QuorvelExport: marks what the library exports when it is built as a shared object.
#pragma once

/// Put on every public class and free function of the library. The shared library is built with
/// hidden visibility, so that only what carries this mark is part of its ABI; in a static build
/// the mark changes nothing.
#if defined(__GNUC__) || defined(__clang__)
#define QUORVEL_API __attribute__((visibility("default")))
#else
#define QUORVEL_API
#endif
