#pragma once
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// MD5 digests (RFC 1321) of texts over their GBK bytes and of files. A digest text is 32 upper-case
// hexadecimal digits. Create a fresh instance for each digest.
class clsMD5Chi {
public:
    clsMD5Chi();

    // The state words as signed decimal text: the initial words after MD5Init, the digest's after
    // MD5Final. The words between blocks of a running digest are not exposed.
    QString RegisterA() const;
    QString RegisterB() const;
    QString RegisterC() const;
    QString RegisterD() const;

    QString Md5_String_Calc(const QString &sourceString);
    // "" when the file cannot be found, opened or read.
    QString Md5_File_Calc(const QString &inFile);
    // The digest text of the current state words.
    QString GetValues() const;

    void MD5Init();
    void MD5Final();
    // Adds the first inputLen bytes of inputBuffer (at most all of them).
    void MD5Update(qint64 inputLen, const QByteArray &inputBuffer);

    // Rotates value left by bits modulo 32 as a 32-bit word; stores the rotated value back into
    // value and the reduced count into bits.
    static qint32 LongLeftRotate(qint32 &value, qint32 &bits);

private:
    void setWords(const QByteArray &digest);
    QCryptographicHash m_hash;
    quint32 m_words[4];
};
