#pragma once
// What staff see at the first turn of events a long piece of work lets run: "1" with the hourglass up
// ("0" without), then the wait box's text ("" when it is not shown).
#include "modalscript.h"
#include "dialogs/libWaitMsg.h"
#include "runtime/db.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace testsupport {

inline void lookAtTheWaitOnce(QObject *context, QStringList &seen)
{
    QTimer::singleShot(0, context, [&seen] {
        const QCursor *c = QGuiApplication::overrideCursor();
        seen << QStringLiteral("%1 %2").arg(c && c->shape() == Qt::WaitCursor).arg(
                    libWaitMsg::exists() && libWaitMsg::instance()->isVisible() ? libWaitMsg::instance()->lbls->text()
                                                                                : QString());
    });
}

// Each box run raises, as staff meet it: its text, with " under the wait box" when the wait box was still
// shown over it. Real boxes, each answered with its accept button.
inline QStringList boxesAndTheWaitBox(const std::function<void()> &run)
{
    QStringList seen;
    const RealBoxes real;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const bool waitUp = libWaitMsg::exists() && libWaitMsg::instance()->isVisible();
        seen << box->text() + (waitUp ? QStringLiteral(" under the wait box") : QString());
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::AcceptRole) {
                b->click();
                break;
            }
    });
    poll.start(0);
    run();
    return seen;
}

// Where expectAFailedQueryTakesItsWaitBoxDownFirst plants its failure: the table a refused statement
// finds gone, and the statement that meets the failure, the first one sent that holds this text; with
// none, the run's first statement does.
struct PlantedFailure {
    QString table = QStringLiteral("lend_hist");
    QString atStatement;
};

// run (a query behind a wait box) once with the statement refused and once with the connection lost:
// the box that says so comes first, and no box stands under the wait box.
inline void expectAFailedQueryTakesItsWaitBoxDownFirst(const std::function<void(const QString &)> &exec,
                                                      const std::function<void()> &run,
                                                      const PlantedFailure &at = {})
{
    const struct {
        const char *failure;
        QString firstBox;
        bool lost;
    } cases[] = {
        {"a statement the server refuses", QStringLiteral("数据库操作失败!"), false},
        {"a lost connection", QStringLiteral("网络非正常中断，重新连接数据库？"), true},
    };
    for (const auto &c : cases) {
        bool planted = false;
        auto plant = [&] {
            planted = true;
            if (c.lost)
                exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
            else
                exec(QStringLiteral("set lock_timeout = '5s'; alter table %1 rename to %1_gone; reset lock_timeout").arg(at.table));
        };
        if (at.atStatement.isEmpty())
            plant();
        else
            basLibCommon::SetStatementObserver([&](const QString &sql) {
                if (!planted && sql.contains(at.atStatement, Qt::CaseInsensitive))
                    plant();
            });
        const QStringList seen = boxesAndTheWaitBox(run);
        basLibCommon::SetStatementObserver(nullptr);
        if (planted && !c.lost)
            exec(QStringLiteral("alter table %1_gone rename to %1").arg(at.table));
        ASSERT_TRUE(planted) << c.failure << ": the statement never came";
        ASSERT_FALSE(seen.isEmpty()) << c.failure;
        EXPECT_EQ(seen.first().toStdString(), c.firstBox.toStdString()) << c.failure;
        EXPECT_TRUE(seen.filter(QStringLiteral("under the wait box")).isEmpty()) << c.failure << ": " << qPrintable(seen.join('|'));
        EXPECT_FALSE(libWaitMsg::exists() && libWaitMsg::instance()->isVisible()) << c.failure;
    }
}
}
