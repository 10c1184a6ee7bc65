#pragma once
// A hint for a long list's storage, tens of megabytes taken fresh from the system: mapped in 2 MB pages
// it costs a few dozen page faults instead of thousands, each of which a busy virtual machine makes
// slow. Storage of a few screens, and systems without the hint, are left as they are.
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

inline void preferLargePages(const void *data, qsizetype bytes)
{
#ifdef Q_OS_LINUX
    constexpr quintptr large = quintptr(2) << 20;
    if (bytes < qsizetype(4 * large))
        return;
    const quintptr from = (quintptr(data) + large - 1) & ~(large - 1);
    const quintptr to = (quintptr(data) + quintptr(bytes)) & ~(large - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Storage a long list lets go stays with the program for the next one. A block of more than 32 MB
// was otherwise given back to the system when freed, and the next list's block came back as fresh
// pages the system clears first: on a busy virtual machine that took longer than filling the list.
// What is kept is reused as it is; only when more than 256 MB lies free at the heap's end does that
// go back. Called once, as the program starts.
inline void keepFreedStorage()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
}
