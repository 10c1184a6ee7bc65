#pragma once
// A desk window on a fresh copy of the demo database, with the worker's rights and the settings store
// of the test's own, and the mode commands of the command bar present.
#include "deskfixture.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"

#include <QApplication>

class DeskWindowTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_atDesk = false;
        m_caches = 0;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4001", "4002", "4003", "4004", "4034"});
        basZE1Main::gintReNew = 1;
        basZE1Main::gintShowBook = 1;
        openWindow();
        if (m_addModeCommands)
            addModeCommands();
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
};
