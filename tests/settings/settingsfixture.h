#pragma once
// The desk window, offscreen and wired as the program wires it, for the settings windows its commands
// open.
#include "modalscript.h"
#include "wireddesk.h"

#include "circ/barreadrule.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/modal.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class SettingsDesk : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }
    void beforeWindow() override { basLTFunc::LoadBarReadRule(); }  // as the login does
    void TearDown() override
    {
        upcalls::Reset();
        DeskTest::TearDown();
    }
    static void scan(QLineEdit *box, const QString &code)
    {
        box->clear();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Runs the desk command with the script for the dialog it opens; false when no dialog opened.
    bool command(const char *key, std::function<void(QDialog *)> script)
    {
        const qsizetype before = platform::seam::shownDialogs().size();
        platform::seam::queueDialog(std::move(script));
        w->cmdBar_ItemClick(QString::fromLatin1(key));
        return platform::seam::shownDialogs().size() == before + 1;
    }
};
