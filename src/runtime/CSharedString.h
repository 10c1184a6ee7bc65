#pragma once
#include "platform/sharedmemory.h"

#include <QString>

// A text shared with another process of the workstation through named shared memory. Layout of the
// 65,535-byte area, which the outside decoder reads and writes byte for byte:
//   offset 0: the text's length in characters, 32-bit signed little-endian;
//   offset 4: the text's GBK bytes, then one NUL when they are fewer than twice the length.
// A reader takes 2 x length bytes from offset 4 and ends the text at the first NUL among them.
// The text is never cached: every read and write goes to the shared memory. No lock is taken.
class CSharedString {
public:
    static constexpr qsizetype AreaSize = 0xFFFF;
    static constexpr int MaxLength = 32765;  // 4 + 2 x length must fit in the area

    CSharedString() = default;
    CSharedString(const CSharedString &) = delete;
    CSharedString &operator=(const CSharedString &) = delete;

    // Opens the area of that name, creating it empty when nobody holds it; an area that exists keeps
    // its text. Opening again (same name) keeps the text. Raises RaisedError (source program name +
    // ".Windows") for an empty name or an area that cannot be opened; the object then has no area.
    void Create(const QString &name);

    // The current text. Raises error 13 (source program name + ".VBError") on an object never opened.
    QString item() const;
    operator QString() const { return item(); }
    // Replaces the text. Raises error 13 on an object never opened, and error 6 (overflow) for a text
    // longer than MaxLength characters, which the area cannot hold; the area is then untouched.
    void setItem(const QString &text);
    CSharedString &operator=(const QString &text)
    {
        setItem(text);
        return *this;
    }

    bool isOpen() const { return m_area.isOpen(); }

private:
    [[noreturn]] void RaiseError(long code) const;
    platform::SharedMemory m_area;
};
