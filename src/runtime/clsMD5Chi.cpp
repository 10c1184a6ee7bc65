/*
 * Computes MD5 digests through QCryptographicHash and keeps the four state words beside it for
 * GetValues and the register texts. A digest runs as MD5Init, then MD5Update as often as needed,
 * then MD5Final; the string and file methods do this themselves. The words change only in MD5Init
 * and MD5Final, so GetValues called in between still shows the initial words.
 */
#include "runtime/clsMD5Chi.h"

#include "platform/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

clsMD5Chi::clsMD5Chi()
    : m_hash(QCryptographicHash::Md5)
{
    MD5Init();
}

QString clsMD5Chi::RegisterA() const { return QString::number(qint32(m_words[0])); }
QString clsMD5Chi::RegisterB() const { return QString::number(qint32(m_words[1])); }
QString clsMD5Chi::RegisterC() const { return QString::number(qint32(m_words[2])); }
QString clsMD5Chi::RegisterD() const { return QString::number(qint32(m_words[3])); }

QString clsMD5Chi::Md5_String_Calc(const QString &sourceString)
{
    MD5Init();
    const QByteArray bytes = platform::toGbk(sourceString);
    MD5Update(bytes.size(), bytes);
    MD5Final();
    return GetValues();
}

QString clsMD5Chi::Md5_File_Calc(const QString &inFile)
{
    QFile file(inFile);
    if (!QFileInfo(inFile).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    MD5Init();
    if (!m_hash.addData(&file) || file.error() != QFileDevice::NoError) {
        // Drops the part of the file already hashed, so that it cannot enter a later digest.
        MD5Init();
        return QString();
    }
    MD5Final();
    return GetValues();
}

QString clsMD5Chi::GetValues() const
{
    QByteArray bytes(16, Qt::Uninitialized);
    // MD5 writes each word with its low byte first: 0x67452301 comes out as "01234567".
    for (int i = 0; i < 4; ++i)
        qToLittleEndian(m_words[i], bytes.data() + 4 * i);
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

void clsMD5Chi::MD5Init()
{
    m_hash.reset();
    m_words[0] = 0x67452301u;
    m_words[1] = 0xefcdab89u;
    m_words[2] = 0x98badcfeu;
    m_words[3] = 0x10325476u;
}

void clsMD5Chi::MD5Final()
{
    setWords(m_hash.result());
    // The words keep the digest, while the hash object starts again empty.
    m_hash.reset();
}

void clsMD5Chi::MD5Update(qint64 inputLen, const QByteArray &inputBuffer)
{
    if (inputLen <= 0)
        return;
    m_hash.addData(QByteArrayView(inputBuffer).first(qMin<qint64>(inputLen, inputBuffer.size())));
}

qint32 clsMD5Chi::LongLeftRotate(qint32 &value, qint32 &bits)
{
    // The second modulo brings negative counts into range: -8 becomes 24. A count of 0 is split
    // off below because shifting a 32-bit word by 32 is undefined.
    bits = ((bits % 32) + 32) % 32;
    const quint32 v = quint32(value);
    value = qint32(bits == 0 ? v : (v << bits) | (v >> (32 - bits)));
    return value;
}

void clsMD5Chi::setWords(const QByteArray &digest)
{
    for (int i = 0; i < 4; ++i)
        m_words[i] = qFromLittleEndian<quint32>(digest.constData() + 4 * i);
}
