#pragma once
// Circulation recovery on the demo library: log files written into the test's own installation,
// staged, listed, checked and replayed without the window.
#include "deskfixture.h"

#include "recovery/circrecover.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

#include <QDir>
#include <QFile>

namespace testsupport {

class RecoveryTest : public DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The copies the cases lend are on the shelf in the demo; their history is the cases' own.
        exec("delete from lend_hist where prop_no_f in ('P0000001','P0000004','P0000025')");
    }

    // A log file of GBK lines with CR LF in the installation's DOC folder.
    QString writeLog(const QString &name, const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &l : lines)
            bytes += platform::toGbk(l) + "\r\n";
        return writeBytes(name, bytes);
    }
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = home() + QStringLiteral("/DOC/") + name;
        QDir().mkpath(home() + QStringLiteral("/DOC"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QStringList readGbkLines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return platform::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    recovery::ImportResult import(const QString &path, recovery::LogFormat format = recovery::LogFormat::Online)
    {
        return recovery::ImportLogFile(path, format, day(0) + QStringLiteral("09:00:0") + QString::number(m_imports++));
    }
    // Every staged row of one kind of log, in listing order.
    QueryResult listing(bool offline = false)
    {
        QueryResult rows;
        EXPECT_EQ(basLibCommon::DbSelect(recovery::ListingSql(QStringLiteral("0"), QStringLiteral("9"), offline), rows), 0);
        return rows;
    }
    // Stages the lines and replays the listing; the outcomes in listing order.
    QList<recovery::RowOutcome> replayAll(recovery::Recovery &rec, QStringList *log = nullptr)
    {
        QList<recovery::RowOutcome> out;
        QStringList lines;
        for (int r = 0; r < rec.rows(); ++r)
            out << rec.replay(r, &lines);
        if (log)
            *log = lines;
        return out;
    }
    QString at(int offset, const char *time) const { return day(offset) + QString::fromLatin1(time); }
    // A current loan written as the desk writes it.
    void lent(const QString &prop, const QString &cert, const QString &lendDate, const QString &due,
              const QString &rule = QStringLiteral("0000000001"))
    {
        exec(QStringLiteral("call LT_lendbook_new('%1','%2','%3','%4',null,'0001','0','0','0','L01','%5','X',null)")
                 .arg(cert, prop, due, rule, lendDate));
    }

    int m_imports = 0;
};
}
