#pragma once
// The reader window on a fresh demo library, wired as the program wires it, with the reader captions
// of the demo installation.
#include "deskfixture.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "circ/barreadrule.h"
#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "readerinfo/frmRedrInfo.h"
#include "runtime/sharedsearch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

namespace testsupport {

class ReaderInfoTest : public DeskTest
{
protected:
    void SetUp() override
    {
        m_atDesk = false;
        m_caches |= MarcIdxPara;  // the title fields the login loads: the tabs read titles from the records
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app::RegisterAll();
        ASSERT_EQ(basLTFunc::LoadReaderIni(), 0);
        basLTFunc::gintBarReadRuleUsed = 0;
        basLibCommon::gintAutoQuery = 0;
        basZE1Main::gstrSeekCertId.clear();
        basZE1Main::gstrSeekRedrCertId.clear();
    }
    void TearDown() override
    {
        if (readerinfo::frmRedrInfo::exists())
            readerinfo::frmRedrInfo::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }

    static readerinfo::frmRedrInfo *open(const QString &certId = QString())
    {
        basZE1Main::gstrSeekCertId = certId;
        readerinfo::frmRedrInfo *w = readerinfo::frmRedrInfo::instance();
        w->pInitialize();
        return w;
    }
    // The lookup as Enter in the box runs it.
    static void lookup(readerinfo::frmRedrInfo *w, int kind, const QString &text)
    {
        w->cboQuery->setCurrentIndex(kind);
        w->txtQuery->setText(text);
        w->txtQuery_KeyPress(13);
    }
    // The cert_ids of the reader list, in order.
    static QStringList listed(readerinfo::frmRedrInfo *w)
    {
        QStringList out;
        for (int r = 1; r < w->vsRedrInfo()->rows(); ++r)
            out << w->vsRedrInfo()->text(r, 2);
        return out;
    }
    QStringList column(const QString &sql)
    {
        QStringList out;
        const QueryResult r = check(sql);
        for (int i = 0; i < r.recordCount(); ++i)
            out << r.text(i + 2, 0);
        return out;
    }
};
}
