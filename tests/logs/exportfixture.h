#pragma once
// What the export tests share: a database test (messages, error log), a folder for the files, the
// scripted save dialog and table dialog, readers of workbooks and database files, and a watcher of
// the progress window.
#include "celltext.h"
#include "dbfixture.h"
#include "exports/basExport.h"
#include "exports/frmExpTable.h"
#include "modalscript.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmShowRate.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>
#include <sqlite3.h>
#include <zip.h>

namespace exporttest {

// Accepts the next save dialog with path and the 1-based filter entry; records its title and filters.
struct SaveDialogSeen {
    QString title, folder, defaultSuffix;
    QStringList filters;
};
inline void pickFile(const QString &path, int filter = 1, SaveDialogSeen *seen = nullptr)
{
    platform::seam::queueDialog([=](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(fd, nullptr);
        if (seen) {
            seen->title = fd->windowTitle();
            seen->folder = fd->directory().absolutePath();
            seen->filters = fd->nameFilters();
            seen->defaultSuffix = fd->defaultSuffix();
        }
        fd->selectNameFilter(fd->nameFilters().value(filter - 1));
        fd->selectFile(path);
        d->accept();
    });
}

// Runs the next table dialog through its own controls.
inline void scriptTable(std::function<void(basExport::ExpTableDialog *)> script)
{
    platform::seam::queueDialog([script](QDialog *d) {
        auto *t = qobject_cast<basExport::ExpTableDialog *>(d);
        ASSERT_NE(t, nullptr);
        script(t);
    });
}
inline void newTable(const QString &name)
{
    scriptTable([name](basExport::ExpTableDialog *t) {
        t->optTable[0]->click();
        t->txtTable->setText(name);
        t->cmdOK->click();
    });
}

// Accepts the next save dialog with path and the 1-based filter entry, and for the database file's
// entry a new table "t" in the table dialog after it.
inline void pickTarget(const QString &path, int filter)
{
    pickFile(path, filter);
    if (filter == 3)
        newTable(QStringLiteral("t"));
}

// Runs act once, on the n-th turn of the event loop from now: the copies let events in between rows.
class AtTurn {
public:
    AtTurn(int n, std::function<void()> act) : m_n(n), m_act(std::move(act))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (++m_turns == m_n)
                m_act();
        });
        m_timer.start();
    }
    int turns() const { return m_turns; }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    const int m_n;
    const std::function<void()> m_act;
    int m_turns = 0;
};

// Rows of the first sheet of a workbook: cell texts by column letter order, empty cells "". The XML
// is read strictly: a sheet that is not well-formed XML gives the one row {"<XML error> ..."}. So is
// the zip, as a spreadsheet program reads it: headers that disagree, or an entry whose data does not
// inflate or does not match its checksum (checked by the read that reaches its end), give the one row
// {"<zip error> ..."}.
inline QVector<QStringList> readWorkbook(const QString &path, QString *sheetName = nullptr)
{
    QVector<QStringList> rows;
    int err = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return {{QStringLiteral("<zip error> ") + text}};
    }
    QString zipError;
    auto readEntry = [z, &zipError](const char *name) {
        QByteArray out;
        zip_file_t *f = zip_fopen(z, name, 0);
        if (!f)
            return out;  // a part the workbook does without
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, int(n));
        if (n < 0 && zipError.isEmpty())
            zipError = QString::fromUtf8(name) + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(f));
        zip_fclose(f);
        return out;
    };
    if (sheetName) {
        const QByteArray wb = readEntry("xl/workbook.xml");
        QRegularExpression re(QStringLiteral("<sheet name=\"([^\"]*)\""));
        *sheetName = re.match(QString::fromUtf8(wb)).captured(1);
    }
    QStringList shared;
    {
        QXmlStreamReader x(readEntry("xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                shared << decodeCellText(x.readElementText());
    }
    QXmlStreamReader x(readEntry("xl/worksheets/sheet1.xml"));
    int col = 0;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            while (rows.size() < r)
                rows.append(QStringList());
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            col = 0;
            for (QChar ch : ref)
                if (ch.isLetter())
                    col = col * 26 + (ch.unicode() - 'A' + 1);
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.isStartElement() && (x.name() == QLatin1String("t") || x.name() == QLatin1String("v"))) {
            QString text = x.readElementText();
            if (type == QLatin1String("s"))
                text = shared.value(text.toInt());
            else
                text = decodeCellText(text);
            QStringList &row = rows.back();
            while (row.size() < col)
                row.append(QString());
            row[col - 1] = text;
        }
    }
    zip_close(z);
    if (!zipError.isEmpty())
        return {{QStringLiteral("<zip error> ") + zipError}};
    if (x.hasError())
        return {{QStringLiteral("<XML error> ") + x.errorString()}};
    return rows;
}

// A query on a database file: rows of texts joined by "|" (NULL as "<null>").
inline QStringList sqliteRows(const QString &path, const QString &sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                              ? QStringLiteral("<null>")
                              : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            out << cells.join(u'|');
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

inline void sqliteExec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char *msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Follows the progress window while an export runs (a zero timer fires at every event pump of the
// loop): the counts it shows, and Cancel once the count reaches cancelAt.
class ProgressWatch {
public:
    explicit ProgressWatch(int cancelAt = -1) : m_cancelAt(cancelAt)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *rate = qobject_cast<frmShowRate *>(w);
                if (!rate || !rate->isVisible())
                    continue;
                static const QRegularExpression re(QStringLiteral("现 (\\d+)条"));
                const auto m = re.match(rate->lblCount->text());
                const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
                if (counts.isEmpty() || counts.back() != n)
                    counts << n;
                titles.insert(rate->windowTitle());
                if (m_cancelAt >= 0 && n >= m_cancelAt && !cancelled) {
                    cancelled = true;
                    rate->cmdCancel->click();
                }
            }
        });
        m_timer.start();
    }
    QVector<int> counts;
    QSet<QString> titles;
    bool cancelled = false;

private:
    int m_cancelAt;
    QTimer m_timer;
};

class ExportTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        testsupport::DbTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        platform::seam::clear();
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QByteArray bytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lines of today's error log.
    QStringList logLines() const
    {
        const QString path = basLibCommon::LocalPath(basLibCommon::gstrPath[4])
            + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log");
        return platform::fromGbk(bytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QString msg(const QString &id) const { return basLibCommon::GetMsgText(id); }

    QTemporaryDir m_dir;
};
}
