#include "platform/sharedmemory.h"

#include "platform/gbk.h"
#include "platform/winerror.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SharedMemory::~SharedMemory() { close(); }

// Every holder keeps a shared flock on the object; whoever can turn it into an exclusive one on close
// is the last holder and unlinks the name. An opener that finds the name asks whether anyone holds it
// before it takes its own shared lock: Linux drops the held lock when a conversion to exclusive fails,
// so a held lock is never converted while others may hold it on (the closer's conversion is harmless: it
// lets go anyway). An opener that got hold of an object unlinked meanwhile (link count 0) tries again, so
// two processes never end up on different objects of one name.
bool SharedMemory::open(const QString &name, qsizetype size, bool *created, int *error)
{
    close();
    const QByteArray posixName = '/' + toGbk(name);
    if (name.contains(u'/') || name.contains(QChar(0))) {
        *error = 123;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool made = true;
        int fd = ::shm_open(posixName.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::shm_open(posixName.constData(), O_RDWR, 0600);
            if (fd < 0 && errno == ENOENT)
                continue;  // unlinked between the two calls
        }
        if (fd < 0) {
            *error = windowsErrorFromErrno(errno);
            return false;
        }
        // Nobody holds a name that exists: its last holder ended without closing it, and what it left
        // must not reach the next opener. Unlink it and start afresh.
        if (!made && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::shm_unlink(posixName.constData());
            ::close(fd);
            continue;
        }
        struct stat st {};
        if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &st) != 0) {
            *error = windowsErrorFromErrno(errno);
            ::close(fd);
            return false;
        }
        if (st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // A creator may not have sized the object yet; growing it here gives the same zero bytes.
        if (st.st_size < size && ::ftruncate(fd, size) != 0) {
            *error = windowsErrorFromErrno(errno);
            ::close(fd);
            return false;
        }
        void *p = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            *error = windowsErrorFromErrno(errno);
            ::close(fd);
            if (made)
                ::shm_unlink(posixName.constData());
            return false;
        }
        m_fd = fd;
        m_data = static_cast<uchar *>(p);
        m_size = size;
        m_name = posixName;
        *created = made;
        *error = 0;
        return true;
    }
    *error = 31;
    return false;
}

void SharedMemory::swap(SharedMemory &other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    m_name.swap(other.m_name);
}

void SharedMemory::close()
{
    if (m_data)
        ::munmap(m_data, size_t(m_size));
    if (m_fd >= 0) {
        struct stat st {};
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink > 0)
            ::shm_unlink(m_name.constData());
        ::close(m_fd);
    }
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
    m_name.clear();
}
}
