#include "loadmode.h"

#include "cashbook/cashbook.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "fines/frmLendFine.h"
#include "platform/modal.h"
#include "platform/modalowner.h"
#include "reservations/frmPregKeepDays.h"
#include "reservations/preglist.h"
#include "runtime/QueryResult.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/desksession.h"

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <libpq-events.h>
#include <libpq-fe.h>

namespace bench {

namespace {
struct Tally {
    int done = 0, refused = 0;
    int unowed = 0;    // fine picks of a debtor with nothing left to pay: neither done nor refused
    int unopened = 0;  // fine picks whose loading ended with a box before any dialog: no payment tried
    double ms = 0;
    QVector<double> times;  // each call's, for the percentiles over all desks
    void add(double took)
    {
        ms += took;
        times << took;
    }
};

// Every box the central error reporter shows for a failed statement, a lost connection or a run-time
// error, and the one other desk failure watched (ECM001): a box with one of them is a failure, not a
// refusal of the desk's rules.
QSet<QString> failureTexts()
{
    QSet<QString> out{basLibCommon::MsgBoxText(QStringLiteral("ECM001"))};
    for (const QString &request : basLibCommon::DbFailureBoxes())
        out << basLibCommon::MsgBoxText(request);
    return out;
}

bool unexpected(const QSet<QString> &failures, QString box)
{
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return failures.contains(box) || box.contains(QLatin1String("ORA-"));
}

QString answerName(int answer)
{
    switch (answer) {
    case 1: return QStringLiteral("确定");
    case 2: return QStringLiteral("取消");
    case platform::kAnswerYes: return QStringLiteral("是");
    case platform::kAnswerNo: return QStringLiteral("否");
    }
    return QString::number(answer);
}

// The desk's connection to the server, watched through libpq's events. Once it is gone every box the
// desk shows for the rest of the call is answered 取消, the reconnect question first among them: its
// default, 确定, tries again, and a server that keeps refusing would be asked for ever. The loss shows
// as a result that ends the connection (the server's goodbye, the socket closed) or, when no statement
// met it, as the end of the connection itself when the program drops it to reconnect; a call that
// starts with the connection already gone is answered so from its start.
struct LossWatch {
    bool armed = false;
    bool caught = false;
};
LossWatch g_loss;  // plain data: libpq may call in after the desk is done, at the process's end

// More than any call shows; the next call's start clears what is left.
constexpr int kCancelAnswers = 200;

void answerCancel()
{
    g_loss.caught = true;
    for (int i = 0; i < kCancelAnswers; ++i)
        platform::seam::queueBoxAnswer(2);
}

bool endsConnection(const PGresult *r, const PGconn *conn)
{
    if (PQresultStatus(r) != PGRES_FATAL_ERROR)
        return false;
    if (PQstatus(conn) == CONNECTION_BAD)
        return true;
    // the program's own reading of a lost connection: the connection classes and the server's shutdown
    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0);
}

int watchConnection(PGEventId event, void *info, void *)
{
    if (!g_loss.armed)
        return 1;
    if (event == PGEVT_RESULTCREATE) {
        const auto *created = static_cast<const PGEventResultCreate *>(info);
        if (endsConnection(created->result, created->conn))
            answerCancel();
    } else if (event == PGEVT_CONNDESTROY) {
        answerCancel();
    }
    return 1;
}

bool connectionLost() { return g_loss.caught || basLibCommon::ConnectionLost(); }

// Before any of the program's own calls: a connection already gone answers its boxes 取消 from the start.
void answerCancelIfLost()
{
    if (connectionLost())
        answerCancel();
}
}

// Every box and dialog the desk meets stays open a while before its answer, as a worker reads it. Where
// the desk's transaction holds rows meanwhile, a connection of the holder's own asks the server, as the
// box is answered, how long other desks have waited on them since it opened.
class BoxHolder
{
public:
    explicit BoxHolder(int ms) : m_ms(ms)
    {
        if (m_ms > 0)
            m_before = platform::seam::onBoxOpening([this](const QString &what) { hold(what); });
    }
    ~BoxHolder()
    {
        if (m_ms > 0)
            platform::seam::onBoxOpening(std::move(m_before));
        if (m_side)
            PQfinish(m_side);
    }
    BoxHolder(const BoxHolder &) = delete;
    BoxHolder &operator=(const BoxHolder &) = delete;

    int boxes = 0;            // held open
    int overHeldRows = 0;     // of those, opened while the desk's transaction held rows
    double longestWaitMs = 0;  // the longest another desk waited on one of them under a box
    QString longestBox;

private:
    void hold(const QString &what)
    {
        if (m_before)
            m_before(what);
        ++boxes;
        const basLibCommon::DeskSession desk = basLibCommon::DeskSessionNow();
        const bool mayHold = desk.pid && desk.mayHoldRows && side(desk.conninfo);
        const QByteArray pid = QByteArray::number(desk.pid);
        const bool held = mayHold
            && ask("select count(*) from pg_locks where pid = " + pid
                   + " and granted and mode in ('RowExclusiveLock', 'RowShareLock') and relation in"
                   " (select oid from pg_class where relpersistence = 'p' and relkind in ('r', 'p'))") > 0;
        QThread::msleep(m_ms);
        if (!held)
            return;
        ++overHeldRows;
        const double waited = ask("select coalesce(max(extract(epoch from least(clock_timestamp() - l.waitstart, "
                                  "make_interval(secs => " + QByteArray::number(m_ms / 1000.0) + ")))) * 1000, 0)"
                                  " from pg_locks l where not l.granted and l.waitstart is not null and "
                                  + pid + " = any(pg_blocking_pids(l.pid))");
        if (waited > longestWaitMs) {
            longestWaitMs = waited;
            longestBox = what;
        }
    }
    bool side(const QByteArray &conninfo)
    {
        if (!m_side)
            m_side = PQconnectdb(conninfo.constData());
        return PQstatus(m_side) == CONNECTION_OK;
    }
    double ask(const QByteArray &sql)
    {
        PGresult *r = PQexec(m_side, sql.constData());
        const double v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? QByteArray(PQgetvalue(r, 0, 0)).toDouble() : 0;
        PQclear(r);
        return v;
    }

    int m_ms;
    std::function<void(const QString &)> m_before;
    PGconn *m_side = nullptr;
};

int RunLoadDesk(const LoadOptions &o)
{
    QTextStream out(stdout);
    Sql sql(o.server);
    if (!sql.ok()) {
        out << o.name << ": " << sql.error() << Qt::endl;
        return 2;
    }
    QStringList copies, cards, fineCards;
    QList<QStringList> titles;
    for (const QStringList &r : sql.rows(QStringLiteral("select bar_code from bench_pool_item order by 1")))
        copies << r[0];
    for (const QStringList &r : sql.rows(QStringLiteral("select card from bench_pool_reader order by 1")))
        cards << r[0];
    for (const QStringList &r : sql.rows(QStringLiteral("select card from bench_fine_reader order by 1")))
        fineCards << r[0];
    titles = sql.rows(QStringLiteral("select call_no, location from bench_pool_title order by 1, 2"));
    if (copies.isEmpty() || cards.isEmpty() || fineCards.isEmpty() || titles.isEmpty()) {
        out << o.name << ": no pool (" << sql.error() << ")" << Qt::endl;
        return 2;
    }

    Desk desk;
    QString why;
    if (!desk.start(o.server, o.login, why)) {
        out << o.name << ": " << why << Qt::endl;
        return 2;
    }
    // Renewal by scanning the copy alone, whatever the desk was set to.
    basZE1Main::gintReNew = 1;
    frmCircMain *w = desk.window();
    // however the desk ends, libpq's later calls find nothing to answer
    struct Disarm {
        ~Disarm() { g_loss.armed = false; }
    } disarm;
    g_loss = LossWatch{true, false};
    if (!PQregisterEventProc(basLibCommon::RawConnection(), watchConnection, "load desk", nullptr)) {
        out << o.name << ": the program's connection cannot be watched" << Qt::endl;
        return 2;
    }
    desk.setBeforeCall(answerCancelIfLost);
    BoxHolder holder(o.holdBoxesMs);

    const QSet<QString> failures = failureTexts();
    // the refusal of a cancel whose reservation another desk closed; the call number follows
    const QString alreadyClosed = basLibCommon::GetMsgText(QStringLiteral("ELT188"));
    if (alreadyClosed.isEmpty() || alreadyClosed.startsWith(QLatin1String("ELT188"))) {
        out << o.name << ": the message ELT188 is missing" << Qt::endl;
        return 2;
    }
    QHash<QString, int> shown;  // every box text with how often it came up
    QHash<QString, int> failed;  // of those, the failures
    QHash<QString, int> fineRefusals[2];  // the box that refused a fine payment, in cash and from the prepayment
    QHash<QString, int> fineUnopened[2];  // the box that ended a debtor's loading before any fine dialog
    QRandomGenerator rng(o.seed);
    Tally lends, returns, renewals, loads, cashFines, prepaidFines, reserves, cancels, collects;
    Money takenCash, takenPrepaid;  // the fines this desk took, as the operator saw them paid
    QSet<QString> bills;            // and their bill numbers
    QStringList errors;
    int mode = -1;
    const auto enter = [&](int m) {
        if (mode != m) {
            answerCancelIfLost();
            desk.setMode(m);
        }
        mode = m;
    };
    const auto oneLine = [](const QString &box) { return QString(box).replace(u'\n', u' ').replace(u'\r', u' '); };
    const auto seen = [&](const Sample &s, const QString &what) {
        for (qsizetype i = 0; i < s.boxes.size(); ++i) {
            const QString &b = s.boxes[i];
            // one line for the refusals of every call number
            ++shown[b.startsWith(alreadyClosed) ? alreadyClosed + QStringLiteral("...") : oneLine(b)];
            if (unexpected(failures, b)) {
                errors << what + QStringLiteral(": ") + b;
                // a question with the answer it took: the reconnect question must have been refused
                const bool choice = i < s.choices.size() && s.choices[i];
                ++failed[oneLine(b) + (choice ? QStringLiteral(" [%1]").arg(answerName(s.answers[i])) : QString())];
            }
        }
    };
    const auto note = [&](Tally &t, const Sample &s, const QString &what) {
        (s.rc == 0 ? t.done : t.refused)++;
        t.add(s.ms);
        seen(s, what);
    };
    // A reader scanned at the desk; the script, when given, answers the first dialog the loading opens.
    // In reservation mode the scan goes through the box's Enter, which also lists his reservations.
    const auto load = [&](const QString &card, const std::function<void(QDialog *)> &script) {
        w->txtRedrBarCode->setEnabled(true);
        w->txtRedrBarCode->setText(card);
        Sample s = desk.time([&] {
            if (script)
                platform::seam::queueDialog(script);
            if (mode != 3)
                return w->intReadRedr();
            int key = 13;
            w->txtRedrBarCode_KeyPress(key);
            return w->txtPregBookCallNo->isEnabled() ? 0 : -1;
        });
        Desk::settle();
        note(loads, s, QStringLiteral("reader ") + card);
        return s;
    };
    const auto oneOf = [&](const QString &query) {
        const QList<QStringList> rows = sql.rows(query);
        return rows.isEmpty() ? QStringList() : rows.first();
    };

    // The fine dialog as the operator works it: the pay kind chosen, the proposed amount taken, 确定 and
    // the question answered; a refusal leaves the dialog open, and the operator closes it.
    struct FineRun {
        bool opened = false;
        QString bill;
        QString amount;      // the amount as it stood when 确定 was pressed
        QStringList okBoxes;  // the boxes from 确定 on
    };
    // Each desk types the numbers of its own receipt book: the default number (worker and second) is
    // refused when the desk paid another bill in the same second.
    int receipts = 0;
    const auto payFines = [&receipts](FineRun &run, int kind) {
        return [&run, &receipts, kind](QDialog *d) {
            QPointer<frmLendFine> f = qobject_cast<frmLendFine *>(d);
            if (!f)
                return;
            run.opened = true;
            f->cboFineType->setCurrentIndex(kind);
            f->cboFineType_Click();
            f->txtBillNo->setText(basLibCommon::gstrWkrNo + QStringLiteral("-") + QString::number(++receipts));
            platform::seam::queueBoxAnswer(1);
            run.amount = f->txtTrueFineExceed->text();
            const qsizetype before = platform::seam::shownBoxes().size();
            f->cmdOK_Click();
            const QList<platform::MessageBoxRequest> &boxes = platform::seam::shownBoxes();
            for (qsizetype i = before; i < boxes.size(); ++i)
                run.okBoxes << boxes[i].text;
            if (f)
                run.bill = f->txtBillNo->text();
            if (f && frmLendFine::exists() && f->isVisible())
                f->cmdCancel_Click();
        };
    };

    QElapsedTimer clock;
    clock.start();
    // A desk whose connection is gone has nothing more to do: the run has failed.
    while (clock.elapsed() < qint64(o.seconds) * 1000 && !connectionLost()) {
        const QString copy = copies[rng.bounded(int(copies.size()))];
        const QString card = cards[rng.bounded(int(cards.size()))];
        const int pick = rng.bounded(100);
        if (pick < 36) {
            enter(0);
            if (load(card, {}).rc == 0)
                note(lends, desk.lend(copy), QStringLiteral("lend ") + copy);
        } else if (pick < 72) {
            enter(1);
            note(returns, desk.giveBack(copy), QStringLiteral("return ") + copy);
        } else if (pick < 84) {
            enter(2);
            note(renewals, desk.renew(copy), QStringLiteral("renew ") + copy);
        } else if (pick < 90) {
            // a reservation of a pool title, the keep-days dialog confirmed as it comes up
            enter(3);
            if (load(card, {}).rc != 0)
                continue;
            const QStringList &t = titles[rng.bounded(int(titles.size()))];
            Sample s = desk.time([&] {
                platform::seam::queueDialog([](QDialog *d) {
                    if (auto *k = qobject_cast<frmPregKeepDays *>(d))
                        k->cmdOK->click();
                });
                QString check;
                return w->intPregBook(t[0], t[1], 0, check);
            });
            Desk::settle();
            note(reserves, s, QStringLiteral("reserve ") + t[0]);
        } else if (pick < 93) {
            // the reader's first open reservation cancelled from his list in reservation mode
            const QStringList who = oneOf(QStringLiteral(
                "select p.card from bench_pool_reader p where exists (select 1 from preg_lst r where r.cert_id = p.cert_id "
                "and r.preg_flag = '0') order by random() limit 1"));
            if (who.isEmpty())
                continue;
            enter(3);
            if (load(who[0], {}).rc != 0)
                continue;
            // served or cancelled by another desk since the query above: nothing left to cancel
            if (w->vsPreg->rows() < 2)
                continue;
            answerCancelIfLost();
            w->vsPreg->setRowSelected(1, true);
            w->vsPreg_Click();
            const QString certId = basZE1Main::gstrCurCertId, callNo = w->vsPreg->text(1, 1),
                          location = w->vsPreg->rowData(1).toString();
            // The row the cancel takes, known by when it was placed: the reader may reserve the title
            // there again at another desk once it is cancelled.
            const QString reservation = QStringLiteral(" from preg_lst where preg_flag = '0' and cert_id = ")
                + basLibCommon::SqlStr(certId) + QStringLiteral(" and call_no = ") + basLibCommon::SqlStr(callNo)
                + QStringLiteral(" and location = ") + basLibCommon::SqlStr(location);
            const QStringList placed = oneOf(QStringLiteral("select coalesce(preg_date, '')") + reservation
                                             + QStringLiteral(" order by preg_no limit 1"));
            Sample s = desk.time([&] {
                platform::seam::queueBoxAnswer(1);
                reservations::CancelSelectedPregs(w);
                return 0;
            });
            Desk::settle();
            // Another desk served or cancelled it between the list and the cancel: the desk refuses with
            // its own box and lists what is open now. Either way the reservation must be closed now; the
            // list's length tells nothing, as other desks reserve for the same reader meanwhile, and an
            // open row of the title there is another desk's new reservation unless it is the one read above.
            const bool refused = std::any_of(s.boxes.cbegin(), s.boxes.cend(),
                                             [&](const QString &b) { return b.startsWith(alreadyClosed); });
            const bool open = !placed.isEmpty()
                && !sql.rows(QStringLiteral("select 1") + reservation + QStringLiteral(" and coalesce(preg_date, '') = ")
                             + basLibCommon::SqlStr(placed[0]))
                        .isEmpty();
            s.rc = refused ? 1 : 0;
            if (open)
                errors << QStringLiteral("cancel ") + who[0] + QStringLiteral(": the reservation stays open after ")
                        + (refused ? QStringLiteral("its refusal") : QStringLiteral("the cancel"));
            note(cancels, s, QStringLiteral("cancel ") + who[0]);
        } else if (pick < 97) {
            // a reader collects a copy that arrived for him
            const QStringList arrived = oneOf(QStringLiteral(
                "select p.card, i.bar_code from bench_pool_reader p join preg_arri_lst a on a.cert_id = p.cert_id "
                "join item i on i.prop_no = a.prop_no where a.pregarri_deal_flag = '0' order by random() limit 1"));
            if (arrived.isEmpty())
                continue;
            enter(0);
            if (load(arrived[0], {}).rc == 0)
                note(collects, desk.lend(arrived[1]), QStringLiteral("collect ") + arrived[1]);
        } else {
            // a reader who owes fines pays them, in cash or from his prepayment
            const QString debtor = fineCards[rng.bounded(int(fineCards.size()))];
            const int kind = rng.bounded(2) == 0 ? 0 : 2;
            Tally &t = kind == 0 ? cashFines : prepaidFines;
            enter(0);
            QElapsedTimer took;
            took.start();
            FineRun run;
            QStringList boxes = load(debtor, payFines(run, kind)).boxes;
            if (!run.opened) {
                Sample s = desk.time([&] {
                    platform::seam::queueDialog(payFines(run, kind));
                    w->pShowLendFine();
                    return 0;
                });
                Desk::settle();
                seen(s, QStringLiteral("fine ") + debtor);
                boxes << s.boxes;
            }
            t.add(double(took.nsecsElapsed()) / 1e6);
            // paid only when the cash book has the bill, new from this payment
            const bool paid = !run.bill.isEmpty() && !bills.contains(run.bill)
                && !sql.rows(QStringLiteral("select 1 from deposit_account_lst where payment_item = '5' and bill_no = ")
                             + basLibCommon::SqlStr(run.bill))
                        .isEmpty();
            if (paid) {
                ++t.done;
                bills.insert(run.bill);
                (kind == 0 ? takenCash : takenPrepaid) += Money::parse(run.amount.trimmed());
                continue;
            }
            // Refused by the last box 确定 brought up. A loading that ended with a box before any dialog
            // opened tried no payment: its box goes apart. No dialog and no box: nothing left to pay,
            // which his rows must show (his debt only falls).
            if (run.opened && !run.okBoxes.isEmpty()) {
                ++t.refused;
                ++fineRefusals[kind == 0 ? 0 : 1][oneLine(run.okBoxes.last())];
                continue;
            }
            if (!run.opened && !boxes.isEmpty()) {
                ++t.unopened;
                ++fineUnopened[kind == 0 ? 0 : 1][oneLine(boxes.last())];
                continue;
            }
            if (run.opened) {
                ++t.refused;
                ++fineRefusals[kind == 0 ? 0 : 1][QStringLiteral("(no box)")];
                errors << QStringLiteral("fine ") + debtor + QStringLiteral(": 确定 took nothing and showed no box");
                continue;
            }
            ++t.unowed;
            const QList<QStringList> owed = sql.rows(
                QStringLiteral("select r.debt_flag, (select count(*) from exceed_fine_lst f where f.cert_id = r.cert_id "
                               "and f.debt_deal_flag = '0') from reader r join reader_cert c on c.cert_id = r.cert_id "
                               "where c.redr_cert_id = ")
                + basLibCommon::SqlStr(debtor));
            if (owed.isEmpty() || Money::parse(owed[0][0]) >= Money::fromFen(10) || owed[0][1] != QLatin1String("0"))
                errors << QStringLiteral("fine ") + debtor + QStringLiteral(": no dialog and no box, yet he owes ")
                        + (owed.isEmpty() ? QStringLiteral("?") : owed[0][0] + QStringLiteral(" in ") + owed[0][1]
                                                                     + QStringLiteral(" fines"));
        }
    }

    const double ranSeconds = double(clock.elapsed()) / 1000;
    const bool lost = connectionLost();
    if (lost)
        errors << QStringLiteral("the connection to the server is lost: the desk stopped after %1 s of %2")
                      .arg(ranSeconds, 0, 'f', 1)
                      .arg(o.seconds);

    // What this desk took, against the cash book's fine page for its worker and today, summed as the
    // cash book window sums it.
    if (lost) {
        out << o.name << " cashbook not checked: the connection to the server is lost\n";
    } else {
        cashbook::Query day;
        day.kind = cashbook::Query::Time;
        day.period = cashbook::Query::Day;
        day.date = QDate::fromString(basLibCommon::GetServerDate().left(10), QStringLiteral("yyyy-MM-dd"));
        day.workers = QStringList{basLibCommon::gstrWkrNo};
        QueryResult booked;
        if (basLibCommon::DbSelect(cashbook::QuerySql(day), booked) < 0) {
            errors << QStringLiteral("cash book: the day's query failed");
        } else {
            QVector<QStringList> page;
            for (int r = 2; r < booked.recordCount() + 2; ++r) {
                const cashbook::Row row = cashbook::PaymentRow(booked, r);
                if (row.cells[4] == cashbook::ItemName(QStringLiteral("5")))
                    page << row.cells;
            }
            const cashbook::Totals sums = cashbook::Sum(page);
            out << o.name << " cashbook rows=" << sums.rows << " cash=" << sums.typeDebit[0].text() << '/'
                << takenCash.text() << " prepaid=" << sums.typeDebit[2].text() << '/' << takenPrepaid.text()
                << '\n';
            if (sums.typeDebit[0] != takenCash || sums.typeDebit[2] != takenPrepaid || sums.credit != Money()
                || sums.rows != cashFines.done + prepaidFines.done)
                errors << QStringLiteral("cash book: the fine page does not show what the desk took");
        }
    }

    QFile samples(o.samples);
    QTextStream times(&samples);
    if (!o.samples.isEmpty() && !samples.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        errors << QStringLiteral("the times could not be written to ") + o.samples;
    const auto line = [&](const char *what, const Tally &t) {
        if (samples.isOpen())
            for (double ms : t.times)
                times << what << ' ' << QString::number(ms, 'f', 3) << '\n';
        const int n = t.done + t.refused + t.unowed + t.unopened;
        out << QStringLiteral("%1 %2 done=%3 refused=%4 mean_ms=%5 unowed=%6 unopened=%7\n")
                   .arg(o.name, QString::fromLatin1(what))
                   .arg(t.done)
                   .arg(t.refused)
                   .arg(n ? t.ms / n : 0.0, 0, 'f', 2)
                   .arg(t.unowed)
                   .arg(t.unopened);
    };
    line("reader", loads);
    line("lend", lends);
    line("return", returns);
    line("renew", renewals);
    line("reserve", reserves);
    line("cancel", cancels);
    line("collect", collects);
    line("fine_cash", cashFines);
    line("fine_prepaid", prepaidFines);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        out << o.name << " box " << it.value() << ' ' << it.key() << '\n';
    for (int k = 0; k < 2; ++k)
        for (auto it = fineRefusals[k].cbegin(); it != fineRefusals[k].cend(); ++it)
            out << o.name << (k == 0 ? " refused fine_cash " : " refused fine_prepaid ") << it.value() << ' '
                << it.key() << '\n';
    for (int k = 0; k < 2; ++k)
        for (auto it = fineUnopened[k].cbegin(); it != fineUnopened[k].cend(); ++it)
            out << o.name << (k == 0 ? " unopened fine_cash " : " unopened fine_prepaid ") << it.value() << ' '
                << it.key() << '\n';
    for (auto it = failed.cbegin(); it != failed.cend(); ++it)
        out << o.name << " failure " << it.value() << ' ' << it.key() << '\n';
    out << o.name << " failure_texts " << failures.size() << '\n';
    if (o.holdBoxesMs > 0)
        out << o.name << " held_boxes " << holder.boxes << ' ' << holder.overHeldRows << ' '
            << QString::number(holder.longestWaitMs, 'f', 0) << ' ' << oneLine(holder.longestBox) << '\n';
    for (const QString &e : errors.mid(0, 20))
        out << o.name << " error " << e << '\n';
    out << o.name << " errors=" << errors.size() << '\n';
    if (lost)
        out << o.name << " stopped after " << QString::number(ranSeconds, 'f', 1) << " s of " << o.seconds
            << ": the connection to the server is lost" << '\n';
    out.flush();
    return lost ? 1 : 0;
}
}
