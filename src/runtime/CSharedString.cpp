/*
 * Keeps one text in a named shared-memory area and converts it to and from GBK on each access.
 * Create has to succeed first; item and setIten then work directly on the mapped bytes. Windows
 * failures are raised through MessageCom, runtime codes through the private RaiseError.
 */
#include "runtime/CSharedString.h"

#include "platform/gbk.h"
#include "runtime/MessageCom.h"
#include "runtime/raisederror.h"

#include <QtEndian>
#include <cstring>
#include <memory>

void CSharedString::Create(const QString &name)
{
    if (name.isEmpty())
        MessageCom::RaiseApiError(160);
    // The new view is opened before the old one is let go, so reopening the same name keeps the area.
    auto fresh = std::make_unique<platform::SharedMemory>();
    bool created = false;
    int error = 0;
    if (!fresh->open(name, AreaSize, &created, &error)) {
        m_area.close();
        MessageCom::RaiseApiError(error);
    }
    // Only a new area gets a zero length; writing it into an existing one would wipe the text
    // another process holds there.
    if (created)
        qToLittleEndian<qint32>(0, fresh->data());
    m_area.swap(*fresh);
}

QString CSharedString::item() const
{
    if (!m_area.isOpen())
        RaiseError(13);
    const uchar *base = m_area.data();
    const qint32 length = qFromLittleEndian<qint32>(base);
    if (length <= 0)
        return QString();
    // A length no writer of ours stores is read as far as the area goes.
    const qsizetype want = qMin<qsizetype>(qsizetype(length) * 2, AreaSize - 4);
    // The length counts characters, not bytes: "中A" is stored as length 2 and bytes D6 D0 41 00,
    // so 4 bytes are searched and the NUL ends the text after 3.
    const char *text = reinterpret_cast<const char *>(base + 4);
    const void *nul = std::memchr(text, 0, size_t(want));
    const qsizetype n = nul ? static_cast<const char *>(nul) - text : want;
    return platform::fromGbk(QByteArrayView(text, n));
}

void CSharedString::setItem(const QString &text)
{
    if (!m_area.isOpen())
        RaiseError(13);
    if (text.size() > MaxLength)
        RaiseError(6);
    const QByteArray bytes = platform::toGbk(text);
    uchar *base = m_area.data();
    qToLittleEndian<qint32>(qint32(text.size()), base);
    std::memcpy(base + 4, bytes.constData(), size_t(bytes.size()));
    // When each character takes two bytes the text fills the reader's whole range, and no NUL is
    // needed.
    if (bytes.size() < text.size() * 2)
        base[4 + bytes.size()] = 0;
}

void CSharedString::RaiseError(long code) const
{
    const QString program = basLibCommon::ProgramName();
    if (code <= 1000) {
        QString description;
        if (code == 6)
            description = QStringLiteral("Overflow");
        else if (code == 13)
            description = QStringLiteral("Type mismatch");
        basLibCommon::RaiseError(code, program + QStringLiteral(".VBError"), description);
    }
    basLibCommon::RaiseError(MessageCom::ToObjectError(code), program + QStringLiteral(".SharedString"), QString());
}
