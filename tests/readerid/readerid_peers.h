#pragma once
// The outside peers of reader identification (tools/*.py), started and stopped by a test, and the
// settings the identification reads, put back after each test.
#include "circ/barreadrule.h"
#include "zovi_testpaths.h"
#include "desk/deskglobals.h"
#include "readerid/cardmailbox.h"
#include "readerid/readerbox.h"
#include "readerid/seams.h"
#include "resetseams.h"
#include "desk/upcalls.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace readeridtest {

// A python3 tool of tools/, stopped when the object goes.
class Peer
{
public:
    ~Peer() { stop(); }
    // Starts the tool and answers its first line of output ("" when it did not start within 30 s:
    // on a loaded two-core machine a python start has taken over 10 s).
    QString start(const QString &tool, const QStringList &args)
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments(QStringList{QStringLiteral(ZOVI_SOURCE_DIR "/tools/") + tool} + args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(30000))
            return {};
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// Saves the settings of reader identification and puts them back.
struct IdentSettings {
    QString qrType = basZE1Main::gstrQrType, qrAddr = basZE1Main::gstrQrAddr, qrId = basZE1Main::gstrQrId;
    int card = basZE1Main::gintCard;
    int kind1 = basZE1Main::gintRedrChkBar, kind2 = basZE1Main::gintRedrChkBar2, kind3 = basZE1Main::gintRedrChkBar3;
    int readRule = basLTFunc::gintBarReadRuleUsed;
    IdentSettings()
    {
        testsupport::ResetSeams();
        basZE1Main::gstrQrType.clear();
        basZE1Main::gstrQrAddr.clear();
        basZE1Main::gintRedrChkBar = 0;
        basZE1Main::gintRedrChkBar2 = -1;
        basZE1Main::gintRedrChkBar3 = -1;
    }
    ~IdentSettings()
    {
        basZE1Main::gstrQrType = qrType;
        basZE1Main::gstrQrAddr = qrAddr;
        basZE1Main::gstrQrId = qrId;
        basZE1Main::gintCard = card;
        basZE1Main::gintRedrChkBar = kind1;
        basZE1Main::gintRedrChkBar2 = kind2;
        basZE1Main::gintRedrChkBar3 = kind3;
        basLTFunc::gintBarReadRuleUsed = readRule;
        upcalls::Reset();
        testsupport::ResetSeams();
    }
};
}
