// Putting a file written under a temporary name in place of the real one,
// and making sure it is on disk first, on POSIX systems and on Windows alike:
// POSIX rename replaces an existing file, Windows' refuses to (there
// MoveFileEx is asked to replace it); fsync is _commit there.
#pragma once

#include <cstdio>

#ifdef _WIN32
#include <io.h>
extern "C" __declspec(dllimport) int __stdcall MoveFileExA(const char* from, const char* to, unsigned long flags);
#else
#include <unistd.h>
#endif

// True when from now has the name to (an old file by that name replaced).
inline bool file_replace(const char* from, const char* to) {
#ifdef _WIN32
    const unsigned long replace_existing = 1, write_through = 8;
    return MoveFileExA(from, to, replace_existing | write_through) != 0;
#else
    return std::rename(from, to) == 0;
#endif
}

// True when what was written to the open file is on disk.
inline bool file_sync(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}
