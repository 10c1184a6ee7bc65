// The program started from a copy of site/ as the installation ships it, as a new library installs it:
// the folders the program writes into are not there, and only tarvex.ini is written beside the copy.
#include "programfixture.h"

#include "../extensions/zipmaker.h"
#include "barclick.h"
#include "modalscript.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircLogo.h"
#include "desk/ltlog.h"
#include "extensions/addins/cAddinsCollection.h"
#include "extensions/addins/frmAddinManager.h"
#include "extensions/news/frmNewsManager.h"
#include "extensions/themes/frmThemeManager.h"
#include "platform/gbk.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "recovery/frmCircRecover.h"
#include "zovi_testpaths.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>

using testsupport::chooseFile;

namespace {

const QString kShipped = QStringLiteral(ZOVI_SOURCE_DIR "/site");

class ShippedSite : public ProgramEndToEnd
{
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *folder : {"LOG", "TMP", "DAT", "BIN", "addins"})
            ASSERT_FALSE(QFileInfo::exists(kShipped + u'/' + QLatin1String(folder))) << "site/ ships " << folder;
        ASSERT_TRUE(m_site.isValid());
        QDirIterator it(kShipped, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = site(path.mid(kShipped.size() + 1));
            ASSERT_TRUE(it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target)) << qPrintable(target);
        }
        writeIni(QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n\r\n[ZOVI]\r\nDSN=%1\r\nUID=postgres\r\nPWD=\r\n").arg(dsn()));
        m_oldHome = qgetenv("ZOVI_HOME");
        qputenv("ZOVI_HOME", m_site.path().toUtf8());
        platform::seam::setRecordStarts(true);  // the replay's log opens in the desktop's viewer
        platform::seam::clearStartedPrograms();
    }
    void TearDown() override
    {
        platform::seam::setRecordStarts(false);
        frmAddinManager::unload();
        frmThemeManager::unload();
        if (!m_oldHome.isNull())
            qputenv("ZOVI_HOME", m_oldHome);
        ProgramEndToEnd::TearDown();
    }

    QString site(const QString &relative) const { return m_site.path() + u'/' + relative; }
    void writeIni(const QString &text) const
    {
        QFile ini(site(QStringLiteral("tarvex.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(platform::toGbk(text));
    }
    QString package(const QString &name, const QList<addintest::ZipEntry> &entries)
    {
        const QString path = m_store.path() + u'/' + name;
        EXPECT_TRUE(addintest::makeZip(path, entries));
        return path;
    }
    static QStringList nodes(const PackageWindow *m)
    {
        QStringList out;
        for (int i = 0; i < m->tvTree->topLevelItemCount(); ++i)
            out << PackageWindow::nodeKey(m->tvTree->topLevelItem(i));
        return out;
    }
    QStringList gbkLines(const QString &path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return platform::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QString errorLog() const
    {
        return site(QStringLiteral("LOG/") + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd"))
                    + QStringLiteral("_Log.log"));
    }

    QTemporaryDir m_site;
    QByteArray m_oldHome;
};

QByteArray addinManifest(const char *id)
{
    return QStringLiteral("<addin id=\"%1\" name=\"插件%1\" version=\"1\" provider=\"p\" description=\"d\"/>")
        .arg(QLatin1String(id))
        .toUtf8();
}

QByteArray themeManifest(const char *id)
{
    return QStringLiteral("<theme id=\"%1\" name=\"主题%1\" version=\"1\"/>").arg(QLatin1String(id)).toUtf8();
}

}

// Started as main() starts it, the desk lends two copies and takes one back; the day's circulation log
// in the LOG folder the program made holds the three lines. A loan the database then loses (restored
// from a copy taken before it) is replayed from that log by 流通记录恢复; an add-in and a theme install
// into the copied folder.
TEST_F(ShippedSite, StartsLendsReturnsReplaysTheLogAndInstallsPackages)
{
    start();
    if (HasFatalFailure())
        return;
    for (const char *folder : {"LOG", "TMP", "DAT", "BIN", "DOC"})
        EXPECT_TRUE(QFileInfo(site(QLatin1String(folder))).isDir()) << folder;
    EXPECT_EQ(basLibCommon::gstrPath[4], site(QStringLiteral("LOG/")));

    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    const QString cert = certOf(cards[0]);
    platform::resetSoundLog();
    scan(box("txtRedrBarCode"), cards[0]);
    for (const char *copy : {"10000101", "10000102"})
        scan(box("txtLendBookBarCode"), QLatin1String(copy));
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(w->m_intStatus, 1);
    scan(box("txtRetBookBarCode"), QStringLiteral("10000101"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << shown();
    EXPECT_EQ(platform::beepCount(), 0) << "a lend or a return that beeps";
    EXPECT_EQ(scalar("select string_agg(prop_no, ',') from lend_lst where cert_id = '" + cert + "'"), "P0000102");

    const QString ltlog = basLTMore::LTLogFileName(basLibCommon::ClientNow().date());
    EXPECT_EQ(QFileInfo(ltlog).absolutePath(), site(QStringLiteral("LOG")));
    const QString at = day(0) + QStringLiteral("10:30:00");
    const QStringList lines = gbkLines(ltlog);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("L|" + at + u'|' + cert + "|P0000101|")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("L|" + at + u'|' + cert + "|P0000102|")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("R|" + at + u'|' + cert + "|P0000101|")) << lines[2].toStdString();

    // The loan of P0000102 lost, as by a database restored from before it; the log brings it back.
    exec("delete from lend_lst where prop_no = 'P0000102'");
    exec("delete from lend_hist where prop_no_f = 'P0000102' and lend_date = '" + at + "'");
    exec("update item set book_lend_flag = '0' where prop_no = 'P0000102'");
    platform::seam::clear();
    QStringList flags;
    bool opened = false;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = qobject_cast<frmCircRecover *>(d);
        ASSERT_NE(f, nullptr) << d->objectName().toStdString();
        opened = true;
        chooseFile(ltlog);
        f->cmdFile->click();
        EXPECT_TRUE(f->lblInfo(0)->text().endsWith(QStringLiteral("成功/失败：3/0"))) << f->lblInfo(0)->text().toStdString();
        f->cmdSeek->click();
        f->cmdRecover->click();
        for (int r = 1; r <= f->spdCircRecover->maxRows(); ++r)
            flags << f->spdCircRecover->text(frmCircRecover::ColFlag, r);
        d->done(QDialog::Rejected);
    });
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuCircRecover")));
    ASSERT_TRUE(opened);
    ASSERT_EQ(flags.size(), 3) << shown();
    for (const QString &flag : flags)
        EXPECT_TRUE(flag.startsWith(QStringLiteral("恢复成功"))) << flag.toStdString();
    EXPECT_EQ(scalar("select cert_id || '|' || lend_date from lend_lst where prop_no = 'P0000102'"), cert + u'|' + at);
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000102'"), "1");

    // An add-in into the add-ins folder the installation does not ship, and a theme.
    platform::seam::clear();
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuToolAddins")));
    frmAddinManager *addins = frmAddinManager::instance();
    ASSERT_TRUE(addins->isVisible());
    chooseFile(package(QStringLiteral("desk.hpz"), {{"desk/addin.xml", addinManifest("Desk")}}));
    platform::seam::queueBoxAnswer(1);
    addins->tbStandard_ButtonClick(QStringLiteral("Install"));
    EXPECT_EQ(testsupport::boxTexts().size(), 1) << shown();  // the question alone
    EXPECT_EQ(nodes(addins), QStringList{QStringLiteral("KDesk")});
    EXPECT_TRUE(QFileInfo(site(QStringLiteral("addins/desk/addin.xml"))).isFile());
    EXPECT_TRUE(QDir(m_site.path()).entryList({QStringLiteral(".*-install-*")}, QDir::Dirs | QDir::Hidden).isEmpty())
        << "nothing of the install is left beside the folder";

    platform::seam::clear();
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuToolTheme")));
    frmThemeManager *themes = frmThemeManager::existing();
    ASSERT_NE(themes, nullptr);
    chooseFile(package(QStringLiteral("desk.htz"), {{"dudo.tarvex.ze1.desk.1/theme.xml", themeManifest("DeskTheme")}}));
    platform::seam::queueBoxAnswer(1);
    themes->tbStandard_ButtonClick(QStringLiteral("Install"));
    EXPECT_EQ(testsupport::boxTexts().size(), 1) << shown();
    EXPECT_TRUE(nodes(themes).contains(QStringLiteral("KDeskTheme"))) << nodes(themes).join(u',').toStdString();
    EXPECT_TRUE(QFileInfo(site(QStringLiteral("themes/dudo.tarvex.ze1.desk.1/theme.xml"))).isFile());
}

// A new installation has no news channel until the library sets one: 检查更新 says so and asks nobody.
TEST_F(ShippedSite, ANewsCheckSaysNoChannelIsSet)
{
    start();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuToolNews")));
    frmNewsManager *news = frmNewsManager::existing();
    ASSERT_NE(news, nullptr) << shown();
    platform::seam::clear();
    news->tbStandard_ButtonClick(QStringLiteral("Check"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("没有设定消息频道！")});
    EXPECT_FALSE(news->m_CheckNews->StillExecuting());
    frmNewsManager::unload();
}

// A folder that cannot be made is told once, at the start, by its path and why; the desk still lends.
// The add-ins folder that cannot be made stops the install with a box that names it, leaving nothing.
TEST_F(ShippedSite, FoldersThatCannotBeMadeAreToldOnce)
{
    for (const char *inTheWay : {"LOG", "TMP", "addins"}) {
        QFile f(site(QLatin1String(inTheWay)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    app::RegisterAll();
    platform::seam::clear();
    basZE1Main::Main(QStringLiteral("0001/1111"));
    ASSERT_TRUE(frmCircMain::exists() && frmCircMain::instance()->isVisible()) << shown();
    EXPECT_EQ(testsupport::boxTexts(),
              QStringList{QStringLiteral("程序文件夹下的以下文件夹无法建立，错误日志、每日流通日志和写入其中的文件将会丢失，"
                                         "请与系统管理员联系：\n")
                          + site(QStringLiteral("LOG（同名文件已存在）\n")) + site(QStringLiteral("TMP（同名文件已存在）"))});
    EXPECT_EQ(platform::seam::shownBoxes().value(0).icon, platform::BoxIcon::Warning);
    for (const char *folder : {"DAT", "BIN"})
        EXPECT_TRUE(QFileInfo(site(QLatin1String(folder))).isDir()) << folder;
    w = frmCircMain::instance();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();

    platform::seam::clear();
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    scan(box("txtRedrBarCode"), cards[0]);
    for (const char *copy : {"10000101", "10000102"})
        scan(box("txtLendBookBarCode"), QLatin1String(copy));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << shown();
    EXPECT_EQ(scalar("select count(*) from lend_lst where cert_id = '" + certOf(cards[0]) + "'"), "2");

    platform::seam::clear();
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuToolAddins")));
    frmAddinManager *addins = frmAddinManager::instance();
    chooseFile(package(QStringLiteral("desk.hpz"), {{"desk/addin.xml", addinManifest("Desk")}}));
    platform::seam::queueBoxAnswer(1);
    addins->tbStandard_ButtonClick(QStringLiteral("Install"));
    EXPECT_EQ(testsupport::boxTexts().value(1),
              QStringLiteral("安装失败：无法建立文件夹 ") + site(QStringLiteral("addins（同名文件已存在）")));
    EXPECT_TRUE(nodes(addins).isEmpty());
    EXPECT_TRUE(QFileInfo(site(QStringLiteral("addins"))).isFile());
    EXPECT_TRUE(QDir(m_site.path()).entryList({QStringLiteral(".*-install-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// The environment cannot take the desk away from the server tarvex.ini names, nor change how it talks to
// it: an address or a service named there is not used, and the session speaks UTF-8 whatever it says.
TEST_F(ShippedSite, TheEnvironmentDoesNotSteerTheConnectTarvexIniNames)
{
    const char *names[] = {"PGHOSTADDR", "PGSERVICE", "PGCLIENTENCODING"};
    const char *values[] = {"127.0.0.1", "zovi_nowhere", "LATIN1"};
    QByteArray kept[3];
    for (int i = 0; i < 3; ++i) {
        kept[i] = qgetenv(names[i]);
        qputenv(names[i], values[i]);
    }
    app::RegisterAll();
    platform::seam::clear();
    bool ended = false;
    try {
        basZE1Main::Main(QStringLiteral("0001/1111"));
    } catch (const basLibCommon::ProgramEnded &) {
        ended = true;
    }
    for (int i = 0; i < 3; ++i)
        kept[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], kept[i]);
    ASSERT_FALSE(ended) << shown();
    ASSERT_TRUE(frmCircMain::exists() && frmCircMain::instance()->isVisible()) << shown();
    QueryResult r;
    ASSERT_GE(basLibCommon::DbSelect(QStringLiteral("select current_setting('client_encoding')"), r), 0);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("UTF8"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(qgetenv(names[i]), kept[i]) << names[i] << " is not as it was";
}

// A tarvex.ini that is missing, empty or names no logon section, or a logon section that leaves out the
// server, the database or the user, ends the start at the connect, although the environment names a
// database that answers: the desk connects to no database the file does not name. The error log says
// what the file lacks.
TEST_F(ShippedSite, AnIniThatNamesNoDatabaseEndsTheStart)
{
    const QString host = qEnvironmentVariable("ZOVI_PGHOST"), port = qEnvironmentVariable("ZOVI_PGPORT");
    const struct {
        const char *name;
        QString ini;  // null: no file
        const char *why;
    } cases[] = {
        {"no file", QString(), "没有 [LIB-DATA] 的 LIB_SERVER"},
        {"empty file", QStringLiteral(""), "没有 [LIB-DATA] 的 LIB_SERVER"},
        {"no logon section named",
         QStringLiteral("[LIB-DATA]\r\n\r\n[ZOVI]\r\nDSN=%1\r\nUID=postgres\r\n").arg(dsn()), "没有 [LIB-DATA] 的 LIB_SERVER"},
        {"the named section missing",
         QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=OTHER\r\n\r\n[ZOVI]\r\nDSN=%1\r\nUID=postgres\r\n").arg(dsn()),
         "没有 [LIB-DATA] 的 LIB_SERVER"},
        {"no server",
         QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n[ZOVI]\r\nDSN=%1\r\nUID=postgres\r\n").arg(dbName()),
         "未指明数据库服务器（host）"},
        {"no database",
         QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n[ZOVI]\r\nDSN=host=%1 port=%2\r\nUID=postgres\r\n").arg(host, port),
         "未指明数据库（dbname）"},
        {"no user",
         QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n[ZOVI]\r\nDSN=host=%1 port=%2 dbname=%3\r\n").arg(host, port, dbName()),
         "未指明数据库用户（UID）"},
    };
    // what libpq would fall back on: a database that answers
    const QByteArray kept[] = {qgetenv("PGHOST"), qgetenv("PGPORT"), qgetenv("PGDATABASE"), qgetenv("PGUSER")};
    qputenv("PGHOST", host.toUtf8());
    qputenv("PGPORT", port.toUtf8());
    qputenv("PGDATABASE", dbName().toUtf8());
    qputenv("PGUSER", "postgres");
    app::RegisterAll();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(site(QStringLiteral("tarvex.ini")));
        if (!c.ini.isNull())
            writeIni(c.ini);
        frmCircLogo::unload();
        platform::seam::clear();
        EXPECT_THROW(basZE1Main::Main(QStringLiteral("0001/1111")), basLibCommon::ProgramEnded);
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("与数据库连接失败，启动失败！")});
        EXPECT_TRUE(basLibCommon::ConnectionLost());
        EXPECT_FALSE(frmCircMain::instance()->isVisible());
        EXPECT_EQ(frmCircLogo::instance()->m_statusLog.last(), QStringLiteral("连接数据库..."));
        const QStringList log = gbkLines(errorLog());
        EXPECT_TRUE(log.value(log.size() - 1).contains(QString::fromUtf8(c.why))) << log.join(u'\n').toStdString();
    }
    frmCircLogo::unload();
    const char *names[] = {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER"};
    for (int i = 0; i < 4; ++i)
        kept[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], kept[i]);
}
