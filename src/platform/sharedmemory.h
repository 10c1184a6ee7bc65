#pragma once
#include <QByteArray>
#include <QString>

// A named shared-memory area in place of a Windows page-file mapping: POSIX shared memory named "/"
// followed by the GBK bytes of the name, zero-filled when created. As on Windows, every opener of a
// name that someone holds shares that one area, and the area goes away with its last holder, so a new
// first opener finds it empty. A holder that ends without closing (killed) leaves the name behind
// while others hold it, and they keep the area; once nobody holds it the next opener starts afresh.
// Other programs that share the area follow the same rule: a shared flock held while open.
namespace platform {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    // Opens the area, creating it when nobody holds it; *created tells which. On failure answers
    // false with a Windows error code in *error and leaves the object closed.
    bool open(const QString &name, qsizetype size, bool *created, int *error);
    void close();
    void swap(SharedMemory &other) noexcept;
    bool isOpen() const { return m_data != nullptr; }
    uchar *data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    int m_fd = -1;
    uchar *m_data = nullptr;
    qsizetype m_size = 0;
    QByteArray m_name;
};
}
