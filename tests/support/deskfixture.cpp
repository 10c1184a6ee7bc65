/*
 * Puts a circulation desk on top of the database fixture. Setup first clears what an earlier case
 * may have left in process-wide state, then sets worker, workstation, location and server clock,
 * and loads the chosen caches last. The desk window is not part of setup: a test opens it
 * afterwards, so that it is built on finished globals. Teardown unloads the windows while the
 * database connection is still there.
 */
#include "deskfixture.h"

#include "desksettings.h"

#include "desk/upcalls.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcidxpara.h"

namespace testsupport {

void DeskTest::SetUp()
{
    DbTest::SetUp();
    // A skip or a failed assertion in the base only returns from the base method, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    if (m_ownSettings) {
        ASSERT_TRUE(m_store.isValid());
        platform::setSettingsFolder(m_store.path());
    }
    platform::seam::clear();
    platform::resetSoundLog();
    upcalls::Reset();
    resetDeskSettings();
    basLibCommon::gstrWkrNo = QStringLiteral("0001");
    if (m_atDesk) {
        basLibCommon::gstrComputer = QStringLiteral("ZOVIDESK");
        basLibCommon::gstrCurLoca = QStringLiteral("L01");
        m_today = QDate::fromString(scalar("select froz_end_date from reader_volt_lst where cert_id='D0009'"),
                                    QStringLiteral("yyyy-MM-dd"))
                      .addDays(1);
        ASSERT_TRUE(m_today.isValid());
        // Needs m_today from the lines above; with the default time, a demo day of 2026-12-12
        // gives "2026-12-12 12:00:00".
        setServerNow(day(0) + u' ' + m_timeOfDay);
        overrideOff();
    }
    // Also runs when m_atDesk is false, with the globals and clock above in place if it is true.
    reloadCaches();
}

void DeskTest::TearDown()
{
    frmCircMain::unload();
    frmAdmAuth::unload();
    upcalls::Reset();
    platform::setSettingsFolder(QString());
    DbTest::TearDown();
}

void DeskTest::openWindow()
{
    // Any earlier window goes first, so pointers a test took from it must not be used after this
    // call.
    frmCircMain::unload();
    w = frmCircMain::instance();
    if (m_atDesk)
        overrideOff();
}

void DeskTest::overrideOff()
{
    adm = frmAdmAuth::instance();
    adm->m_blnCheckAdmAuth = false;
    adm->m_blnAdmAuth = false;
}

void DeskTest::reloadCaches()
{
    // Each bit is tested by itself: CodeTables | Campus is 5 and loads those two. The first load
    // that fails ends the method.
    if (m_caches & CodeTables)
        ASSERT_EQ(basCodeFunc::LoadCodeTables(), 0);
    if (m_caches & CreditTypes)
        ASSERT_EQ(basLTMore::LoadCreditTypes(), 0);
    if (m_caches & Campus)
        ASSERT_EQ(basLTMore::LoadCampus(), 0);
    if (m_caches & OperLocations)
        ASSERT_EQ(basCodeFunc::LoadOperLocations(3), 0);
    if (m_caches & MarcIdxPara)
        ASSERT_EQ(basBMFunc::InitMarcIdxPara(), 0);
}

void DeskTest::addReaderCommands()
{
    // Needs openWindow() first, as w is null until then. Keys already present are passed over, so
    // a second call adds nothing.
    for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
        if (!w->cmdBar->item(QString::fromLatin1(key)))
            w->cmdBar->addItem(QString::fromLatin1(key), 0, QString::fromLatin1(key), 0);
}

void DeskTest::setRights(std::initializer_list<const char *> codes)
{
    QStringList list;
    for (const char *c : codes)
        list << QString::fromLatin1(c);
    setRights(list);
}

void DeskTest::setRights(const QStringList &codes)
{
    // Replaces the whole rights table; an empty list leaves the heading without a data row.
    QueryResult r(int(codes.size()), 1);
    r.set(0, 0, QStringLiteral("modu_code"));
    int row = 2;
    for (const QString &c : codes)
        r.set(row++, 0, c);
    basLibCommon::gvarUserAuth = r;
}

void DeskTest::setSysPara(const QString &code, const QString &value)
{
    // Written on the fixture's own connection and committed at once, so the reload on the
    // program's connection finds it. An empty string that isn't null is stored as '', not NULL.
    exec(QStringLiteral("INSERT INTO sys_comm_para (sys_para_code, sys_para_value) VALUES ('%1', %2) "
                        "ON CONFLICT (sys_para_code) DO UPDATE SET sys_para_value = EXCLUDED.sys_para_value")
             .arg(code, value.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(value)));
    ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
}

// day(-1) is the last day of D0009's suspension. Without the desk m_today is never set, and the
// result is an empty string.
QString DeskTest::day(int offset) const { return m_today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

std::string DeskTest::boxes() { return boxTexts().join(u'|').toStdString(); }
}
