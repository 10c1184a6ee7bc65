#pragma once
// A hint for a long list's storage, tens of megabytes taken fresh from the system: mapped in 2 MB pages
// it costs a few dozen page faults instead of thousands, each of which a busy virtual machine makes
// slow. Storage of a few screens, and systems without the hint, are left as they are.
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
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
}
