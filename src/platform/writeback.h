#pragma once
// A long file that is synced before it takes its name: its blocks are sent to the disk as they are
// written, so that the sync at the end waits for the last few only instead of the whole file.
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace platform {

// Starts writing bytes [from, from + length) of the open file fd to the disk, without waiting. A
// hint: where the system cannot, the sync does all the work, as it did.
inline void startWriteback(int fd, qint64 from, qint64 length)
{
#ifdef Q_OS_LINUX
    if (fd >= 0 && length > 0)
        sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
    Q_UNUSED(from);
    Q_UNUSED(length);
#endif
}
}
