#pragma once
// A desk on a fresh copy of the demo library: the settings store of the test's own, no box scripted,
// no sound heard, no subsystem call or stand-in left by the test before, every desk setting as at the
// program's start (resetDeskSettings), worker 0001 logged in. At the desk (the default) the workstation
// ZOVIDESK stands at L01 on the demo's day, override mode is off and the caches the fixture names are
// loaded. The desk window is made by openWindow(), once the fixture has
// set the globals the window reads.
#include "dbfixture.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>

class frmAdmAuth;
class frmCircMain;

namespace testsupport {

class DeskTest : public DbTest
{
protected:
    // The caches the desk loads at its start.
    enum Cache : unsigned {
        CodeTables = 1,
        CreditTypes = 2,
        Campus = 4,
        OperLocations = 8,  // of operation type 3, the desk's
        MarcIdxPara = 16,   // the title fields of a loan's record
    };

    void SetUp() override;
    void TearDown() override;

    // The desk window, made anew (at the desk: override mode still off).
    void openWindow();
    // Override mode off, no override granted.
    void overrideOff();
    // Loads the caches of m_caches again, e.g. after a test changed the tables behind them.
    void reloadCaches();
    // The commands of the reader menu, as the command bar's build adds them.
    void addReaderCommands();

    // The worker's rights as the login leaves them.
    static void setRights(std::initializer_list<const char *> codes);
    static void setRights(const QStringList &codes);
    // Stores a system parameter (a null value as NULL) and reloads the parameters.
    void setSysPara(const QString &code, const QString &value);

    QString day(int offset) const;
    // The boxes shown so far, joined by "|" (gtest prints a QString as text).
    static std::string boxes();

    // What a fixture changes before DeskTest::SetUp runs.
    bool m_ownSettings = true;  // false: the settings store stays where it is
    bool m_atDesk = true;       // false: only the worker is logged in; no desk, day or override state
    QString m_timeOfDay = QStringLiteral("12:00:00");  // the server clock on the demo's day
    unsigned m_caches = CodeTables;

    QTemporaryDir m_store;
    QDate m_today;  // the demo's day: the suspension of D0009 ended the day before
    frmCircMain *w = nullptr;
    frmAdmAuth *adm = nullptr;
};
}
