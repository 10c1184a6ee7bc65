#pragma once
// A desk window on a fresh copy of the demo database, with the worker's rights and the settings store
// of the test's own, and the mode commands of the command bar present.
#include "dbfixture.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QTemporaryDir>

class DeskWindowTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_store.isValid());
        platform::setSettingsFolder(m_store.path());
        platform::seam::clear();
        basLibCommon::gstrWkrNo = QStringLiteral("0001");
        setRights({"4001", "4002", "4003", "4004", "4034"});
        basZE1Main::gintReNew = 1;
        basZE1Main::gintShowBook = 1;
        frmCircMain::unload();
        w = frmCircMain::instance();
        if (m_addModeCommands)
            addModeCommands();
    }
    void TearDown() override
    {
        frmCircMain::unload();
        frmAdmAuth::unload();
        platform::setSettingsFolder(QString());
        DbTest::TearDown();
    }

    static void setRights(std::initializer_list<const char *> codes)
    {
        QueryResult r(int(codes.size()), 1);
        r.set(0, 0, QStringLiteral("modu_code"));
        int row = 2;
        for (const char *c : codes)
            r.set(row++, 0, QString::fromLatin1(c));
        basLibCommon::gvarUserAuth = r;
    }

    void setSysPara(const QString &code, const QString &value)
    {
        exec(QStringLiteral("INSERT INTO sys_comm_para (sys_para_code, sys_para_value) VALUES ('%1', %2) "
                            "ON CONFLICT (sys_para_code) DO UPDATE SET sys_para_value = EXCLUDED.sys_para_value")
                 .arg(code, value.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(value)));
        ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
    }

    // The commands the mode switch marks and reads, as the command bar's build adds them.
    void addModeCommands()
    {
        for (const char *key : {"mnuLend", "mnuRet", "mnuRenew", "mnuPreg", "mnuSimLend", "mnuCloseRet", "mnuUseAdm"})
            w->cmdBar->addItem(QString::fromLatin1(key), 0, QString::fromLatin1(key), controls::CommandBarItem::Check);
        w->cmdBar->addItem(QStringLiteral("mnuPrintLst"), 0, QStringLiteral("打印当前借还书信息"), 0);
        for (const char *key : {"Lend", "Ret", "Renew", "Preg", "SimLend"})
            w->tbToolBar->addItem(QString::fromLatin1(key), 1, QString::fromLatin1(key), controls::CommandBarItem::Check);
    }

    void showWindow(int width = 1024, int height = 768)
    {
        w->resize(width, height);
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        QApplication::processEvents();
    }

    bool m_addModeCommands = true;  // false: the command bar stays empty for the build's own tests
    QTemporaryDir m_store;
    frmCircMain *w = nullptr;
};
