#pragma once
// The desk as the program wires it: every subsystem registered, the desk worker's rights, the window
// made, initialised and shown. A fixture sets what differs (m_caches, m_rights, ...) before calling
// SetUp, and does what the login would do in between in beforeWindow() and beforeShow(). Base is
// DeskTest or a fixture of its own built on it.
#include "deskfixture.h"

#include "app/wiring.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"

#include <QApplication>
#include <QStringList>

namespace testsupport {

// The rights the login leaves worker 0001 at the desk L01.
inline QStringList DeskWorkerRights()
{
    return {QStringLiteral("4000"), QStringLiteral("4001"), QStringLiteral("4002"), QStringLiteral("4003"),
            QStringLiteral("4004"), QStringLiteral("4034")};
}

template <class Base = DeskTest>
class WiredDesk : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        app::RegisterAll();
        beforeWindow();
        if (this->HasFatalFailure())
            return;
        this->setRights(m_rights);
        this->openWindow();
        if (m_itemBoxes)
            this->w->AttachItemBoxes();
        this->w->pInitialize();
        if (!m_keepOverrideCheck)
            this->adm->m_blnCheckAdmAuth = false;
        beforeShow();
        this->w->show();
        if (m_activate)
            QApplication::setActiveWindow(this->w);
        QApplication::processEvents();
    }
    // After registration, before the window: what the login loads (INI files, read rules).
    virtual void beforeWindow() {}
    // After the window's initialisation, before it shows: the desk settings a case needs.
    virtual void beforeShow() {}

    QStringList m_rights = DeskWorkerRights();
    bool m_itemBoxes = false;          // the copy boxes attached, as the login does for the item window
    bool m_keepOverrideCheck = false;  // the override check as pInitialize leaves it
    bool m_activate = true;            // the window made the active one
};

// The desk with the code tables its windows read and nothing else set, for the walks over its windows.
class CodeTablesDesk : public WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }
};
}
