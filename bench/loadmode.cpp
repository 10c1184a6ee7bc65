#include "loadmode.h"

#include "desk/deskglobals.h"
#include "runtime/basLibCommon.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

namespace bench {

namespace {
struct Tally {
    int done = 0, refused = 0;
    double ms = 0;
};

// The texts the central error reporter shows for a failed statement or a run-time error: a box with
// one of them is a failure, not a refusal of the desk's rules.
QSet<QString> failureTexts()
{
    QSet<QString> out;
    for (const char *id : {"ECM001", "ECM002", "ECM010", "ECM011", "ECM012", "ECM204", "ECM205", "ECM206"}) {
        QString text = basLibCommon::GetMsgText(QString::fromLatin1(id));
        out << text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return out;
}

bool unexpected(const QSet<QString> &failures, QString box)
{
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return failures.contains(box) || box.contains(QLatin1String("ORA-"));
}
}

int RunLoadDesk(const LoadOptions &o)
{
    QTextStream out(stdout);
    Sql sql(o.server);
    if (!sql.ok()) {
        out << o.name << ": " << sql.error() << Qt::endl;
        return 2;
    }
    QStringList copies, cards;
    for (const QStringList &r : sql.rows(QStringLiteral("select bar_code from bench_pool_item order by 1")))
        copies << r[0];
    for (const QStringList &r : sql.rows(QStringLiteral("select card from bench_pool_reader order by 1")))
        cards << r[0];
    if (copies.isEmpty() || cards.isEmpty()) {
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

    const QSet<QString> failures = failureTexts();
    QHash<QString, int> shown;  // every box text with how often it came up
    QRandomGenerator rng(o.seed);
    Tally lends, returns, renewals, loads;
    QStringList errors;
    int mode = -1;
    const auto enter = [&](int m) {
        if (mode != m)
            desk.setMode(m);
        mode = m;
    };
    const auto note = [&](Tally &t, const Sample &s, const QString &what) {
        (s.rc == 0 ? t.done : t.refused)++;
        t.ms += s.ms;
        for (const QString &b : s.boxes) {
            ++shown[QString(b).replace(u'\n', u' ').replace(u'\r', u' ')];
            if (unexpected(failures, b))
                errors << what + QStringLiteral(": ") + b;
        }
    };

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(o.seconds) * 1000) {
        const QString copy = copies[rng.bounded(int(copies.size()))];
        const int pick = rng.bounded(10);
        if (pick < 4) {
            enter(0);
            const QString card = cards[rng.bounded(int(cards.size()))];
            const Sample r = desk.readReader(card);
            note(loads, r, QStringLiteral("reader ") + card);
            if (r.rc == 0)
                note(lends, desk.lend(copy), QStringLiteral("lend ") + copy);
        } else if (pick < 8) {
            enter(1);
            note(returns, desk.giveBack(copy), QStringLiteral("return ") + copy);
        } else {
            enter(2);
            note(renewals, desk.renew(copy), QStringLiteral("renew ") + copy);
        }
    }

    const auto line = [&](const char *what, const Tally &t) {
        const int n = t.done + t.refused;
        out << QStringLiteral("%1 %2 done=%3 refused=%4 mean_ms=%5\n")
                   .arg(o.name, QString::fromLatin1(what))
                   .arg(t.done)
                   .arg(t.refused)
                   .arg(n ? t.ms / n : 0.0, 0, 'f', 2);
    };
    line("reader", loads);
    line("lend", lends);
    line("return", returns);
    line("renew", renewals);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        out << o.name << " box " << it.value() << ' ' << it.key() << '\n';
    for (const QString &e : errors.mid(0, 20))
        out << o.name << " error " << e << '\n';
    out << o.name << " errors=" << errors.size() << Qt::endl;
    return 0;
}
}
