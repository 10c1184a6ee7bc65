// The shared-memory text exchanged with another process.
#include "modalscript.h"
#include "platform/sharedmemory.h"
#include "runtime/CSharedString.h"
#include "runtime/MessageCom.h"
#include "runtime/raisederror.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The test program doubles as the other process: started with ZOVI_SHM_PEER set, it opens that area,
// prints the text it finds, answers with "已收到:" and that text, and ends before any test runs.
const int peerStarted = [] {
    // ZOVI_SHM_ABANDON: write into that area and end at once, as a crashed holder does, without closing
    const QByteArray abandoned = qgetenv("ZOVI_SHM_ABANDON");
    if (!abandoned.isEmpty()) {
        auto *left = new CSharedString;
        left->Create(QString::fromUtf8(abandoned));
        *left = u("上一个程序的文字");
        std::_Exit(0);
    }
    // ZOVI_SHM_HOLD: open that area, write ZOVI_SHM_TEXT into it when set, say "ready" and hold it
    // until killed, as a running decoder or desk does
    const QByteArray held = qgetenv("ZOVI_SHM_HOLD");
    if (!held.isEmpty()) {
        auto *holder = new CSharedString;
        holder->Create(QString::fromUtf8(held));
        const QByteArray text = qgetenv("ZOVI_SHM_TEXT");
        if (!text.isEmpty())
            *holder = QString::fromUtf8(text);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    const QByteArray name = qgetenv("ZOVI_SHM_PEER");
    if (name.isEmpty())
        return 0;
    int rc = 0;
    try {
        CSharedString mailbox;
        mailbox.Create(QString::fromUtf8(name));
        const QString request = mailbox;
        std::fputs(request.toUtf8().constData(), stdout);
        mailbox = u("已收到:") + request;
    } catch (const std::exception &e) {
        std::fputs(e.what(), stderr);
        rc = 2;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(rc);
}();

QString uniqueName(const char *what)
{
    static int n = 0;
    return QStringLiteral("zovi_test_%1_%2_%3").arg(::getpid()).arg(QLatin1String(what)).arg(++n);
}

long errorNumberOf(const std::function<void()> &f, QString *source = nullptr, QString *description = nullptr)
{
    try {
        f();
    } catch (const basLibCommon::RaisedError &e) {
        if (source)
            *source = e.error().Source;
        if (description)
            *description = e.error().Description;
        return e.number();
    }
    return 0;
}

// Starts this program again as the other process, its role named by one environment variable.
void startSelf(QProcess &other, const char *role, const QString &name, const QString &text = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(role), name);
    if (!text.isEmpty())
        env.insert(QStringLiteral("ZOVI_SHM_TEXT"), text);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {});
}
}

TEST(CSharedString, ExchangesTextWithAnotherProcess)
{
    const QString name = uniqueName("peer");
    CSharedString mailbox;
    mailbox.Create(name);
    EXPECT_EQ(mailbox.item(), QString());  // first opening: empty
    mailbox = u("RC001读者卡号=A12345");

    QProcess peer;
    startSelf(peer, "ZOVI_SHM_PEER", name);
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().constData();

    EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()), u("RC001读者卡号=A12345"));
    EXPECT_EQ(mailbox.item(), u("已收到:RC001读者卡号=A12345"));
}

TEST(CSharedString, ByteLayoutOfTheArea)
{
    const QString name = uniqueName("layout");
    CSharedString text;
    text.Create(name);
    platform::SharedMemory raw;
    bool created = true;
    int error = -1;
    ASSERT_TRUE(raw.open(name, CSharedString::AreaSize, &created, &error));
    EXPECT_FALSE(created);
    const uchar *b = raw.data();

    text = u("ab中");  // 3 characters, 4 bytes, then a NUL
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(b), 9), QByteArray("\x03\0\0\0ab\xd6\xd0\0", 9));

    text = u("abcdefgh");
    text = u("中文");  // 2 characters fill their 4 bytes: no NUL, the old bytes behind stay unread
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(b), 9), QByteArray("\x02\0\0\0\xd6\xd0\xce\xc4" "e", 9));
    EXPECT_EQ(text.item(), u("中文"));

    text = QString();
    EXPECT_EQ(qFromLittleEndian<qint32>(b), 0);
    EXPECT_EQ(text.item(), QString());

    text = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(text.item(), QStringLiteral("ab"));

    // A foreign writer's length that no writer of ours stores
    qToLittleEndian<qint32>(-5, raw.data());
    EXPECT_EQ(text.item(), QString());
    qToLittleEndian<qint32>(1 << 30, raw.data());
    EXPECT_EQ(text.item(), QStringLiteral("ab"));
}

TEST(CSharedString, TheAreaLastsWhileSomeoneHoldsIt)
{
    const QString name = uniqueName("life");
    auto a = std::make_unique<CSharedString>();
    a->Create(name);
    *a = u("读者");
    CSharedString b;
    b.Create(name);
    EXPECT_EQ(b.item(), u("读者"));  // opened again: the text stays
    b = u("图书");
    EXPECT_EQ(a->item(), u("图书"));  // seen at once

    a->Create(name);  // reopening the same object keeps the area and its text
    EXPECT_EQ(a->item(), u("图书"));
    a.reset();
    EXPECT_EQ(b.item(), u("图书"));

    b.Create(uniqueName("other"));  // the last holder lets go: the area is gone
    CSharedString c;
    c.Create(name);
    EXPECT_EQ(c.item(), QString());
}

// Starts a process that holds the area until it is killed, as a decoder or a desk does.
bool startHolder(QProcess &holder, const QString &name, const QString &text = QString())
{
    startSelf(holder, "ZOVI_SHM_HOLD", name, text);
    return holder.waitForReadyRead(30000) && holder.readLine().trimmed() == "ready";
}

void killHolder(QProcess &holder)
{
    holder.kill();  // SIGKILL: it ends without closing
    holder.waitForFinished(30000);
}

// Desk and decoder open the mailbox in either order, close and open it again in any order, and each
// restart finds the one area the other side still holds, with its text.
TEST(CSharedString, BothSidesStayOnOneAreaThroughRestartsAndReopenings)
{
    struct Step {
        const char *what;
        bool reopenFirst;  // else the second opener is the one that restarts
        bool reopenInPlace;  // Create again on the same object instead of closing first
    };
    const Step steps[] = {
        {"the creator restarts", true, false},
        {"the second opener restarts", false, false},
        {"the creator opens again in place", true, true},
        {"the second opener opens again in place", false, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const QString name = uniqueName("one");
        auto first = std::make_unique<CSharedString>();
        first->Create(name);
        *first = u("CS999");
        auto second = std::make_unique<CSharedString>();
        second->Create(name);
        EXPECT_EQ(second->item(), u("CS999"));

        for (int round = 0; round < 3; ++round) {
            std::unique_ptr<CSharedString> &restarting = step.reopenFirst ? first : second;
            CSharedString &staying = step.reopenFirst ? *second : *first;
            if (step.reopenInPlace) {
                restarting->Create(name);
            } else {
                restarting.reset();
                restarting = std::make_unique<CSharedString>();
                restarting->Create(name);
            }
            EXPECT_EQ(restarting->item(), u("CS999")) << "round " << round;
            *restarting = u("CS800卡%1").arg(round);
            EXPECT_EQ(staying.item(), u("CS800卡%1").arg(round)) << "round " << round;
            staying = u("CS999");
            EXPECT_EQ(restarting->item(), u("CS999")) << "round " << round;
        }
    }
}

// A decoder that dies holding the area, or a desk killed holding it: the side left running keeps the
// area and its text, the restarted side finds them; once both are gone the next opener starts afresh.
TEST(CSharedString, AProcessKilledHoldingTheAreaFindsItAgainOnItsRestart)
{
    for (const bool deskFirst : {true, false}) {
        SCOPED_TRACE(deskFirst ? "the desk opened first" : "the decoder opened first");
        const QString name = uniqueName("killed");
        CSharedString desk;
        QProcess decoder;
        if (deskFirst) {
            desk.Create(name);
            desk = u("CS999");
            ASSERT_TRUE(startHolder(decoder, name));
        } else {
            ASSERT_TRUE(startHolder(decoder, name, u("CS999")));
            desk.Create(name);
        }
        EXPECT_EQ(desk.item(), u("CS999"));

        killHolder(decoder);  // the decoder dies holding the area; the desk still holds it
        QProcess restarted;
        ASSERT_TRUE(startHolder(restarted, name, u("CS800重启之后")));
        EXPECT_EQ(desk.item(), u("CS800重启之后"));

        // The desk is killed and started again while the decoder runs: same area, same text.
        QProcess killedDesk;
        ASSERT_TRUE(startHolder(killedDesk, name));
        killHolder(killedDesk);
        desk.Create(uniqueName("elsewhere"));
        desk.Create(name);
        EXPECT_EQ(desk.item(), u("CS800重启之后"));
        desk = u("CS801R0000001");

        killHolder(restarted);
        CSharedString again;
        again.Create(name);
        EXPECT_EQ(again.item(), u("CS801R0000001"));

        desk.Create(uniqueName("elsewhere"));
        again.Create(uniqueName("elsewhere"));
        CSharedString fresh;  // nobody holds it any more
        fresh.Create(name);
        EXPECT_EQ(fresh.item(), QString());
    }
}

TEST(CSharedString, AnAreaLeftByAProcessThatEndedWithoutClosingIsNewToTheNextOpener)
{
    const QString name = uniqueName("abandoned");
    QProcess holder;
    startSelf(holder, "ZOVI_SHM_ABANDON", name);
    ASSERT_TRUE(holder.waitForFinished(30000));
    ASSERT_EQ(holder.exitCode(), 0);

    platform::SharedMemory raw;
    bool created = false;
    int error = -1;
    ASSERT_TRUE(raw.open(name, CSharedString::AreaSize, &created, &error));
    EXPECT_TRUE(created);
    EXPECT_EQ(qFromLittleEndian<qint32>(raw.data()), 0);
    raw.close();

    CSharedString text;
    text.Create(name);
    EXPECT_EQ(text.item(), QString());
}

TEST(CSharedString, Errors)
{
    const QString program = basLibCommon::ProgramName();
    QString source, description;
    CSharedString never;
    EXPECT_EQ(errorNumberOf([&] { (void)never.item(); }, &source), 13);
    EXPECT_EQ(source, program + QStringLiteral(".VBError"));
    EXPECT_EQ(errorNumberOf([&] { never = QStringLiteral("x"); }), 13);

    EXPECT_EQ(errorNumberOf([&] { never.Create(QString()); }, &source, &description), -2147221504L + 160);
    EXPECT_EQ(source, program + QStringLiteral(".Windows"));
    EXPECT_EQ(description, QStringLiteral("One or more arguments are not correct.\r\n"));
    EXPECT_FALSE(never.isOpen());
    EXPECT_EQ(errorNumberOf([&] { never.Create(QStringLiteral("a/b")); }), -2147221504L + 123);
    EXPECT_FALSE(never.isOpen());

    CSharedString text;
    text.Create(uniqueName("limit"));
    text = QStringLiteral("kept");
    EXPECT_EQ(errorNumberOf([&] { text = QString(CSharedString::MaxLength + 1, u'x'); }), 6);
    EXPECT_EQ(text.item(), QStringLiteral("kept"));
    const QString longest = u("图").repeated(CSharedString::MaxLength);
    text = longest;
    EXPECT_EQ(text.item(), longest);
}

TEST(MessageCom, ErrorNumbersAndTexts)
{
    EXPECT_EQ(MessageCom::ToObjectError(0), -2147221504L);
    EXPECT_EQ(MessageCom::ToObjectError(1001), -2147221504L + 1001);
    EXPECT_EQ(MessageCom::GetApiErrorText(5), QStringLiteral("Access is denied.\r\n"));
    EXPECT_EQ(MessageCom::GetApiErrorText(999999), QString());
    EXPECT_FALSE(MessageCom::gobjCardMailbox.isOpen());
}

TEST(MessageCom, BoxesShowOnlyOk)
{
    platform::seam::setScripted(true);
    platform::seam::clear();
    MessageCom::BugAssert(true, QStringLiteral("quiet"));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    MessageCom::BugAssert(false, QStringLiteral("no view"));
    MessageCom::ShowMessage(QStringLiteral("hello"));
    ASSERT_EQ(platform::seam::shownBoxes().size(), 2);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("BugAssert failed: no view"), QStringLiteral("hello")}));
    EXPECT_FALSE(platform::seam::shownBoxes().front().okCancel);
    platform::seam::clear();
}
