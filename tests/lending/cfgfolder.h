#pragma once
// A program folder of the test's own: CFG (with LT, sound, BM/BaseParam), LOG and DOC, set into the
// runtime's folder table for the life of the object. Files are written in GBK with CR LF lines.
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lendingtest {

class CfgFolder
{
public:
    CfgFolder()
    {
        for (int i = 0; i < 11; ++i)
            m_saved[i] = basLibCommon::gstrPath[i];
        const QString root = m_dir.path() + u'/';
        for (const char *sub : {"CFG/LT", "CFG/sound", "CFG/BM/BaseParam", "LOG", "DOC"})
            QDir().mkpath(root + QLatin1String(sub));
        basLibCommon::gstrPath[2] = root + QStringLiteral("DOC/");
        basLibCommon::gstrPath[3] = root + QStringLiteral("CFG/");
        basLibCommon::gstrPath[4] = root + QStringLiteral("LOG/");
        basLibCommon::gstrPath[7] = root + QStringLiteral("CFG/BM/BaseParam/");
    }
    ~CfgFolder()
    {
        for (int i = 0; i < 11; ++i)
            basLibCommon::gstrPath[i] = m_saved[i];
    }
    // relative to CFG; lines joined with CR LF, a CR LF after the last one
    void write(const QString &relative, const QStringList &lines) const
    {
        QFile f(basLibCommon::gstrPath[3] + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text;
        for (const QString &line : lines)
            text += line + QStringLiteral("\r\n");
        f.write(QStringEncoder("GBK").encode(text));
    }
    void remove(const QString &relative) const { QFile::remove(basLibCommon::gstrPath[3] + relative); }
    QString errorLog() const
    {
        QFile f(basLibCommon::gstrPath[4] + basLibCommon::ClientNow().toString("yyyy-MM-dd") + "_Log.log");
        return f.open(QIODevice::ReadOnly) ? QStringDecoder("GBK").decode(f.readAll()) : QString();
    }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_saved[11];
};
}
