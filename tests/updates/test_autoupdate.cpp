// The updater's settings file and start, and the cloud page's address.
#include "dbfixture.h"
#include "zovi_testpaths.h"
#include "modalscript.h"
#include "resetseams.h"

#include "app/wiring.h"
#include "desk/basZE1Main.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "desk/seams.h"
#include "desk/upcalls.h"
#include "extensions/updates/basAutoUpdate.h"
#include "platform/gbk.h"
#include "platform/process.h"
#include "runtime/basLibCommon.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <QUrl>
#include <QUrlQuery>

using namespace basLibCommon;

namespace {

class AutoUpdate : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base leaves only the base's SetUp, so it has to be asked
        // for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clearStartedPrograms();
        platform::seam::setRecordStarts(true);
        platform::seam::clear();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a SetUp that failed or skipped, so nothing here may
        // rely on SetUp having reached its end.
        platform::seam::setRecordStarts(false);
        platform::seam::clearStartedPrograms();
        DbTest::TearDown();
    }
    void setPara(int code, const QString &value)
    {
        exec(QStringLiteral("delete from sys_comm_para where sys_para_code = '%1'").arg(code));
        // A null value leaves the parameter without a row; an empty one that is not null still
        // gets its row.
        if (!value.isNull())
            exec(QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_value) values ('%1', %2)")
                     .arg(QString::number(code), SqlStr(value)));
        // The assertion leaves only this helper: after a failed reload the calling test runs on,
        // already marked as failed.
        ASSERT_EQ(LoadMsgAndSysPara(), 0);
    }
    QString home() const { return ProgramFolder(); }
    QString verIni() const { return home() + QStringLiteral("/CFG/Update/ver.ini"); }
    // A file that is missing or cannot be opened reads as empty, which lets the tests below poll
    // for a log that does not exist yet.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(AutoUpdate, WritesVerIniAndStartsTheUpdaterOnce)
{
    struct Case {
        const char *name;
        QString library, server, version;
        QByteArray expected;
    };
    const QList<Case> cases{
        {"plain", QStringLiteral("澄枢示范图书馆"), QStringLiteral("http://www.zovi.example"), QStringLiteral("3.2.15"),
         "[sys]\r\nurl=http://www.zovi.example/cloud\r\nlocVer=3.2.15\r\nerror=0\r\n"},
        {"no server", QStringLiteral("x"), QString(), QStringLiteral("3.2.15"),
         "[sys]\r\nurl=/cloud\r\nlocVer=3.2.15\r\nerror=0\r\n"},
        {"line breaks inside", QStringLiteral("x"), QStringLiteral("http://a\r\nerror=1"), QStringLiteral("3\n[sys]"),
         "[sys]\r\nurl=http://aerror=1/cloud\r\nlocVer=3[sys]\r\nerror=0\r\n"},
        {"GBK", QStringLiteral("x"), QStringLiteral("http://升级.example"), QStringLiteral("版本3"),
         "[sys]\r\nurl=http://" + platform::toGbk(QStringLiteral("升级")) + ".example/cloud\r\nlocVer="
             + platform::toGbk(QStringLiteral("版本")) + "3\r\nerror=0\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPara(2, c.server);
        setPara(99, c.version);
        // Emptied for each case, so the count of one below is this case's start alone.
        platform::seam::clearStartedPrograms();
        EXPECT_EQ(RunAutoUpdate(), 0);
        EXPECT_EQ(read(verIni()), c.expected);
        ASSERT_EQ(platform::seam::startedPrograms().size(), 1);
        EXPECT_EQ(platform::seam::startedPrograms()[0].program, home() + QStringLiteral("/澄枢自动升级.exe"));
        EXPECT_TRUE(platform::seam::startedPrograms()[0].arguments.isEmpty());
    }
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
}

TEST_F(AutoUpdate, NoFileNoStartWhenTheFileCannotBeWritten)
{
    // The Update folder missing: it is not created.
    ASSERT_TRUE(QDir(home() + QStringLiteral("/CFG/Update")).removeRecursively());
    // The return value is left unchecked: what counts is that no folder is made and nothing is
    // started.
    RunAutoUpdate();
    EXPECT_FALSE(QDir(home() + QStringLiteral("/CFG/Update")).exists());
    EXPECT_TRUE(platform::seam::startedPrograms().isEmpty());

    // ver.ini that cannot be opened for writing (a folder of that name; permissions do not hold for root).
    ASSERT_TRUE(QDir().mkpath(verIni()));
    // mkpath has made the Update folder again, so this time only the opening of ver.ini can fail.
    RunAutoUpdate();
    EXPECT_TRUE(platform::seam::startedPrograms().isEmpty());
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
}

TEST_F(AutoUpdate, CloudNameAndCheckValue)
{
    // Independently computed: MD5 over GBK of "ZOVI_CIRC_DESK_CLNT澄枢示范20250301", characters 4 to 10.
    EXPECT_EQ(CloudCheckValue(QStringLiteral("澄枢示范图书馆"), QStringLiteral("2025-03-01")), QStringLiteral("44f6d42"));
    EXPECT_EQ(QString::fromLatin1(kCloudClientId).size(), 19);

    struct Case {
        QString library;
        QString nameValue;
    };
    // Each whole "图书馆" is taken out and every remaining UTF-8 byte is escaped, letters and digits
    // too: "图书馆A1图书馆图书馆" leaves A1, which gives %41%31. A lone 馆 stays, and a name made of nothing
    // but the word gives an empty value.
    const QList<Case> cases{
        {QStringLiteral("澄枢示范图书馆"), QStringLiteral("%E6%BE%84%E6%9E%A2%E7%A4%BA%E8%8C%83")},
        {QStringLiteral("图书馆A1图书馆图书馆"), QStringLiteral("%41%31")},
        {QStringLiteral("图书馆"), QString()},
        {QStringLiteral("\"A&B\" 馆"), QStringLiteral("%22%41%26%42%22%20%E9%A6%86")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library.toStdString());
        setPara(1, c.library);
        EXPECT_EQ(GetCloudLibName(), c.nameValue);
        const QString check = GetCloudCheckValue();
        // Characters 4 to 10 of the MD5 text make seven hex digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{7}$")).match(check).hasMatch()) << qPrintable(check);
        // The same all day: the value follows the server's date, not the clock's seconds.
        EXPECT_EQ(check, CloudCheckValue(c.library, GetSysInfo(1).toString()));
        const QString address = CloudVisitAddress();
        EXPECT_EQ(address, QString::fromLatin1(kCloudBaseAddress) + QStringLiteral("/cscloud/visit.action?name=")
                               + c.nameValue + QStringLiteral("&crc=") + check);
        const QUrlQuery query(QUrl(address).query());
        EXPECT_EQ(query.queryItems().size(), 2) << "quotes and & must not add query items";
    }
    setPara(1, QString());
    // Without a library name the address still carries both keys; the text after crc= is not
    // checked here.
    EXPECT_TRUE(CloudVisitAddress().contains(QStringLiteral("?name=&crc=")));
}

TEST_F(AutoUpdate, CloudCommandOpensThePage)
{
    app::RegisterAll();
    setPara(1, QStringLiteral("澄枢示范图书馆"));
    const auto command = upcalls::Get().commands.value(QStringLiteral("mnuOnlineCloud"));
    // A name that was never registered would give an empty entry, so the test stops before calling
    // it.
    ASSERT_TRUE(command);
    command(nullptr);
    EXPECT_EQ(platform::seam::openedTargets(), QStringList{CloudVisitAddress()});
    upcalls::Reset();
}

// Runs basZE1Main::Main with real program starts and a login that does nothing, so a start that
// passes its checks comes to rest at the logo window in its login mode.
class UpdaterAtStart : public AutoUpdate
{
protected:
    void SetUp() override
    {
        AutoUpdate::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Has to follow the base's SetUp, which turns the recording on.
        platform::seam::setRecordStarts(false);
        // The running program's lock lives in the temp folder until the process ends: each start
        // gets a folder of its own, or the second would find "another instance".
        static std::deque<QTemporaryDir> lockFolders;
        // The deque is static so that each folder outlasts its test, as the lock in it does, and
        // it grows without moving the folders already made.
        lockFolders.emplace_back();
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", lockFolders.back().path().toUtf8());
        frmCircLogo::unload();
        app::RegisterAll();
        testsupport::ResetSeams();
        // Set after the reset, so that the empty login is the one Main finds.
        desk::Seams().Login = [](frmCircLogo *) {};
    }
    void TearDown() override
    {
        testsupport::ResetSeams();
        frmCircLogo::unload();
        frmCircMain::unload();
        upcalls::Reset();
        qputenv("TMPDIR", m_oldTmp);
        AutoUpdate::TearDown();
    }
    QByteArray m_oldTmp;
    // The updater writes one line per run, ended by CR LF: the time, the url, the version and the
    // error value, parted by tabs.
    QString log() const { return home() + QStringLiteral("/CFG/Update/updater.log"); }
};

TEST_F(UpdaterAtStart, TheRealUpdaterRunsOncePerStart)
{
    ASSERT_TRUE(QFile::exists(home() + QStringLiteral("/澄枢自动升级.exe")));
    setPara(2, QStringLiteral("http://www.zovi.example"));
    basZE1Main::Main(QStringLiteral("0001/1111"));
    ASSERT_EQ(frmCircLogo::instance()->mode(), QStringLiteral("登录"));
    // The updater is a process of its own and may still be working when Main returns. If it never
    // writes, the wait ends after 20 seconds and the line count below fails.
    QDeadlineTimer deadline(20000);
    while (read(log()).isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    const QStringList lines = QString::fromUtf8(read(log())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines[0].split(u'\t');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[1], QStringLiteral("http://www.zovi.example/cloud"));
    EXPECT_EQ(fields[2], GetSysPara(99).toString());
    EXPECT_EQ(fields[3], QStringLiteral("0"));
}

// A desk older than its server ends at the version check, but only after the updater was told the
// server's version and started: it is how that desk gets up to date.
TEST_F(UpdaterAtStart, ADeskOfAnotherVersionStartsTheUpdaterBeforeItEnds)
{
    setPara(99, QStringLiteral("9.99.9999"));
    // The test main's end-program handler throws ProgramEnded, so the program's end arrives here
    // as an exception and the test can go on to look at the files.
    EXPECT_THROW(basZE1Main::Main(QStringLiteral("0001/1111")), basLibCommon::ProgramEnded);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("客户端和服务端版本不一致。"));
    EXPECT_TRUE(read(verIni()).contains("locVer=9.99.9999\r\n"));
    // The updater outlives the start that ended, so its log may come only after the exception.
    QDeadlineTimer deadline(20000);
    while (read(log()).isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_TRUE(QString::fromUtf8(read(log())).contains(QStringLiteral("\t9.99.9999\t0")));
}

TEST_F(UpdaterAtStart, StartGoesOnWithoutTheUpdater)
{
    ASSERT_TRUE(QFile::remove(home() + QStringLiteral("/澄枢自动升级.exe")));
    basZE1Main::Main(QStringLiteral("0001/1111"));
    EXPECT_EQ(frmCircLogo::instance()->mode(), QStringLiteral("登录"));
    // ver.ini is written even though there is no updater to read it.
    EXPECT_FALSE(read(verIni()).isEmpty());
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << qPrintable(testsupport::boxTexts().join(u'|'));
}
}

namespace {
// The updater stand-in itself, run for real in a folder of its own.
TEST(UpdaterStandIn, ReadsVerIniOrEndsWithTwo)
{
    struct Case {
        const char *name;
        const char *ini;  // nullptr: no file
        int exitCode;
        const char *logLine;  // after the time and a tab
    };
    const Case cases[] = {
        {"good", "[sys]\r\nurl=http://a/cloud\r\nlocVer=3.2.15\r\nerror=0\r\n", 0, "http://a/cloud\t3.2.15\t0"},
        {"missing", nullptr, 2, nullptr},
        {"no section", "url=x\r\nlocVer=1\r\nerror=0\r\n", 2, nullptr},
        {"key missing", "[sys]\r\nurl=x\r\nerror=0\r\nlocVer=1\r\n", 2, nullptr},
        {"extra line", "[sys]\r\nurl=x\r\nlocVer=1\r\nerror=0\r\nurl=y\r\n", 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("updater"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZOVI_UPDATER), program));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("CFG/Update")));
        if (c.ini) {
            QFile ini(dir.filePath(QStringLiteral("CFG/Update/ver.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.ini);
        }
        QProcess p;
        p.start(program, {});
        // Also false when the program could not be started, so the exit code is read only after a
        // real run.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        QFile log(dir.filePath(QStringLiteral("CFG/Update/updater.log")));
        if (!c.logLine) {
            // A refused ver.ini must leave no log at all, not even an empty one.
            EXPECT_FALSE(log.exists());
            continue;
        }
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString line = QString::fromUtf8(log.readAll());
        // The time differs from run to run, so the comparison starts after the first tab and takes
        // in the closing CR LF.
        EXPECT_EQ(line.section(u'\t', 1), QString::fromLatin1(c.logLine) + QStringLiteral("\r\n"));
    }
}
}
