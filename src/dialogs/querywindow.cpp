/*
 * Fills the query windows' period boxes and staff list, and turns a period into text. The period
 * starts from the shared login time text, and the staff query goes through the shared gstrSql.
 */
#include "dialogs/querywindow.h"

#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QListWidget>

namespace dialogs {

QString periodText(const QDateEdit *date, const QTimeEdit *time)
{
    return date->date().toString(QStringLiteral("yyyy-MM-dd")) + time->time().toString(QStringLiteral("HH:mm:ss"));
}

void periodFromLogin(QDateEdit *from, QTimeEdit *fromTime, QDateEdit *to)
{
    using basLibCommon::gstrLoginTime;
    // The login text has the form periodText builds, with no separator: in "2024-03-0508:15:00"
    // the first 10 characters are the date, the rest the time.
    from->setDate(basLibCommon::DayOfText(gstrLoginTime.left(10)));
    fromTime->setTime(QTime::fromString(gstrLoginTime.mid(10), QStringLiteral("HH:mm:ss")));
    to->setDate(basLibCommon::DayOfText(basLibCommon::GetSysInfo(1).toString()));
}

bool fillWorkerList(QueryResult &workers, QListWidget *list,
                    const std::function<QString(const QString &name, const QString &number)> &caption)
{
    using namespace basLibCommon;
    gstrSql = QStringLiteral(" select wkr_name,        wkr_no  from lib_worker  where code1 like  ") + SqlStr(QStringLiteral("%4%"))
        + QStringLiteral(" order by wkr_no ");
    if (DbSelect(gstrSql, workers) < 0) {
        workers = QueryResult();
        ShowDbError();
        return false;
    }
    if (workers.recordCount() == 0) {
        // The pointer is restored before the message box opens.
        QApplication::restoreOverrideCursor();
        ShowMsg(QStringLiteral("ITJ008"));
        return false;
    }
    // Records start at row 2, so r = 0 reads row 2. Entries are added after those already in the
    // list.
    for (int r = 0; r < workers.recordCount(); ++r)
        list->addItem(caption(workers.text(r + 2, 1), workers.text(r + 2, 0)));
    return true;
}
}
