/*
 * Runs the real program inside the benchmark's own process and turns each desk transaction into a
 * Sample of times, counts and recorded statements. Desk::start prepares a temporary program
 * folder, installs a statement observer and runs the program's start-up; it has to succeed before
 * a transaction is called. The transactions fill a box of the window and go through measure, which
 * points the observer at the lists of a fresh Sample, calls the window's method and takes the
 * differences of the program's running counters. Sql is a connection apart from the program's.
 */
#include "benchdesk.h"

#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QThread>
#include <libpq-fe.h>

namespace bench {

Server Server::fromEnvironment(const QString &db)
{
    Server s;
    // A fallback is taken only when the variable is unset; one set to an empty text counts as
    // given.
    s.host = qEnvironmentVariable("ZOVI_PGHOST", qEnvironmentVariable("PGHOST"));
    s.port = qEnvironmentVariable("ZOVI_PGPORT", qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    s.user = qEnvironmentVariable("ZOVI_PGUSER", QStringLiteral("postgres"));
    s.db = db;
    return s;
}

QString Server::conninfo() const
{
    // An empty host is left out, so that libpq falls back to its own default.
    QString out = QStringLiteral("dbname=%1 user=%2 port=%3").arg(db, user, port);
    if (!host.isEmpty())
        out += QStringLiteral(" host=") + host;
    return out;
}

Sql::Sql(const Server &server)
{
    // A failed attempt still yields an object that PQfinish has to free, so m_conn is kept and
    // m_error holds the cause.
    m_conn = PQconnectdb(server.conninfo().toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        m_error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    else
        exec(QStringLiteral("set search_path = public, oracle"));
}

Sql::~Sql()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool Sql::ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
QString Sql::error() const { return m_error; }

QList<QStringList> Sql::rows(const QString &sql)
{
    QList<QStringList> out;
    PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
    // A statement without a row set, such as SET, lands in the failure branch; exec accepts both
    // kinds.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        m_error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    } else {
        m_error.clear();
        for (int i = 0; i < PQntuples(r); ++i) {
            // A NULL column becomes an empty text, the same as an empty string.
            QStringList row;
            for (int c = 0; c < PQnfields(r); ++c)
                row << QString::fromUtf8(PQgetvalue(r, i, c));
            out << row;
        }
    }
    PQclear(r);
    return out;
}

QString Sql::exec(const QString &sql)
{
    PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    m_error = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK ? QString()
                                                              : QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return m_error;
}

namespace {
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The part below the source folder is kept: with from "/a/site", the path "/a/site/CFG/x"
        // gives "/CFG/x" under to.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// The demo installation (site/) with tarvex.ini pointing at the server.
bool makeHome(const QString &folder, const Server &server)
{
    copyTree(QStringLiteral(ZOVI_SOURCE_DIR "/site"), folder);
    for (const char *sub : {"LOG", "TMP", "DAT", "DOC", "BIN", "CFG"})
        QDir(folder).mkpath(QString::fromLatin1(sub));
    // Written after the copy and truncated on opening, so a tarvex.ini that came with site/ is
    // replaced whole.
    QFile ini(folder + QStringLiteral("/tarvex.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n\r\n[ZOVI]\r\nDSN=%1\r\nUID=%2\r\nPWD=\r\n")
                  .arg(server.conninfo(), server.user)
                  .toUtf8());
    return true;
}
}

bool isTransactionControl(const QString &sql)
{
    // Only the first word counts, and the closing \b keeps a longer word such as "ENDING" from
    // matching END.
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|START\\s+TRANSACTION|END)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(sql).hasMatch();
}

Desk::Desk() = default;

Desk::~Desk()
{
    // The observer holds this Desk's pointer, so it must be gone before the members are.
    basLibCommon::SetStatementObserver({});
}

bool Desk::startWith(const Sql &sql, const Server &server, const QString &login)
{
    QTextStream out(stdout);
    QString why;
    if (!start(server, login, why)) {
        out << "the desk did not start: " << why << Qt::endl;
        return false;
    }
    if (!sql.ok()) {
        out << "no connection of the benchmark's own: " << sql.error() << Qt::endl;
        return false;
    }
    return true;
}

bool Desk::start(const Server &server, const QString &login, QString &why)
{
    m_home = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid() || !m_settings->isValid() || !makeHome(m_home->path(), server)) {
        why = QStringLiteral("cannot make a program folder");
        return false;
    }
    // The folder, the settings and the scripted boxes are put in place before Main, so that
    // start-up already runs with them.
    qputenv("ZOVI_HOME", m_home->path().toUtf8());
    platform::setSettingsFolder(m_settings->path());
    platform::seam::setScripted(true);
    platform::seam::clear();

    basLibCommon::SetStatementObserver([this](const QString &sql) {
        if (m_capture) {
            // One entry goes into each of the four lists per statement, so index i means the same
            // statement in all. Statements of one request see the same round trip count, which is
            // how joinSentTogether recognises them.
            m_trips.append(basLibCommon::RoundTrips());
            m_capture->append(sql);
            m_sentAt->append(double(m_clock.nsecsElapsed()) / 1e6);
            m_waitedAt->append(double(basLibCommon::ServerWaitNs() - m_waitStart) / 1e6);
        }
    });

    try {
        basZE1Main::Main(login);
    } catch (const basLibCommon::ProgramEnded &) {
        why = QStringLiteral("the program ended during start-up");
    }
    settle();
    // The box texts are copied before clear() drops them, since they may explain a failed start.
    QStringList shown;
    for (const auto &b : platform::seam::shownBoxes())
        shown << b.text;
    platform::seam::clear();
    if (!why.isEmpty() || !frmCircMain::exists() || !frmCircMain::instance()->isVisible()
        || basLibCommon::gstrWkrNo.isEmpty()) {
        if (why.isEmpty())
            why = QStringLiteral("the desk window did not open");
        if (!shown.isEmpty())
            why += QStringLiteral("; boxes: ") + shown.join(QStringLiteral(" | "));
        return false;
    }
    return true;
}

frmCircMain *Desk::window() const { return frmCircMain::instance(); }

void Desk::setMode(int mode)
{
    window()->pSetCircMode(mode);
    settle();
    platform::seam::clear();
}

bool Desk::setServerNow(const QString &timestamp)
{
    // The setting belongs to a database session, so it goes through the program's connection; set
    // on an Sql object it would not reach the desk.
    const QString sql = timestamp.isEmpty() ? QStringLiteral("RESET circ.now")
                                            : QStringLiteral("SET circ.now = ") + basLibCommon::SqlStr(timestamp);
    return basLibCommon::LIB_DB_Execute(sql) == 0;
}

bool Desk::renewByBarcode() const { return basZE1Main::gintReNew == 1; }

void Desk::settle()
{
    QCoreApplication::processEvents();
    // processEvents called outside an event loop leaves deferred deletions pending, so they are
    // delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// Statements the program sent in one round trip are replayed as one request too.
void joinSentTogether(Sample &s, QList<long> trips)
{
    // Going backwards keeps lower indexes valid after a removal and lets runs fold up: for A, B, C
    // of one trip, C joins B, then both join A. With recording off the lists are empty and the
    // loop does not run.
    for (qsizetype i = qMin(trips.size(), s.sql.size()) - 1; i > 0; --i) {
        if (isTransactionControl(s.sql[i]))
            continue;
        // the statement before it in the same request; BEGIN and COMMIT between them stay apart, since
        // the replay leaves them out (a write committed with its calls is followed by reads)
        qsizetype j = i - 1;
        while (j > 0 && trips[j] == trips[i] && isTransactionControl(s.sql[j]))
            --j;
        // For A, COMMIT, B on one trip, j passes over COMMIT and B joins A. For BEGIN, A it stops
        // at BEGIN, and A stays on its own.
        if (trips[j] != trips[i] || isTransactionControl(s.sql[j]))
            continue;
        s.sql[j] += QLatin1String(kSentTogether) + s.sql[i];
        s.sql.removeAt(i);
        s.sentAt.removeAt(i);
        s.waitedAt.removeAt(i);
        trips.removeAt(i);
    }
}
}

Sample Desk::measure(const std::function<int()> &call)
{
    Sample s;
    platform::seam::clear();
    if (m_beforeCall)
        m_beforeCall();
    // A null m_capture switches the observer off, so the two pointers set below are followed only
    // while recording.
    m_capture = m_recording ? &s.sql : nullptr;
    m_sentAt = &s.sentAt;
    m_waitedAt = &s.waitedAt;
    // The program's counters only run on, so their values here are subtracted later; statements
    // sent by the hook above stay out of the figures.
    const long statements = basLibCommon::StatementCount();
    const long trips = basLibCommon::RoundTrips();
    m_waitStart = basLibCommon::ServerWaitNs();
    if (m_pauseMs > 0)
        QThread::msleep(m_pauseMs);
    // Started after the pause, so the idle time is in neither ms nor screenMs.
    m_clock.start();
    s.rc = call();
    s.ms = double(m_clock.nsecsElapsed()) / 1e6;
    s.waitMs = double(basLibCommon::ServerWaitNs() - m_waitStart) / 1e6;
    joinSentTogether(s, m_trips);
    // Unlike the other lists this one outlives the call; leftovers would shift the next sample's
    // indexes.
    m_trips.clear();
    s.statements = basLibCommon::StatementCount() - statements;
    s.roundTrips = basLibCommon::RoundTrips() - trips;
    // Recording ends before the queued events run, so their statements stay out of s, and the
    // observer no longer points into this local. Only screenMs and the boxes take in what settle()
    // does.
    m_capture = nullptr;
    settle();
    s.screenMs = double(m_clock.nsecsElapsed()) / 1e6;
    for (const auto &b : platform::seam::shownBoxes()) {
        s.boxes << b.text;
        s.answers << b.answer;
        s.choices << (b.okCancel || b.yesNoCancel);
    }
    platform::seam::clear();
    return s;
}

Sample Desk::readReader(const QString &card)
{
    frmCircMain *w = window();
    // the box is disabled while a reader is admitted; a new card is scanned into a fresh box
    w->txtRedrBarCode->setEnabled(true);
    w->txtRedrBarCode->setText(card);
    Sample s = measure([w] { return w->intReadRedr(); });
    settle();
    return s;
}

Sample Desk::lend(const QString &barcode)
{
    frmCircMain *w = window();
    w->txtLendBookBarCode->setText(barcode);
    Sample s = measure([w] { return w->intLendBook(); });
    // Cleared once the sample is complete, so neither this nor the events it causes are timed.
    w->txtLendBookBarCode->clear();
    settle();
    return s;
}

Sample Desk::giveBack(const QString &barcode)
{
    frmCircMain *w = window();
    w->txtRetBookBarCode->setText(barcode);
    Sample s = measure([w] { return w->intRetBook(); });
    w->txtRetBookBarCode->clear();
    settle();
    return s;
}

Sample Desk::renew(const QString &barcode)
{
    frmCircMain *w = window();
    w->txtLendBookBarCode->setText(barcode);
    // Read before the clock starts; it picks the window's method, while both ways take the code
    // from the lending box.
    const bool byBarcode = renewByBarcode();
    Sample s = measure([w, byBarcode] { return byBarcode ? w->intRenewBook() : w->intRenewRedrBook(); });
    w->txtLendBookBarCode->clear();
    settle();
    return s;
}
}
