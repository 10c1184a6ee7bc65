/*
 * Gives the item window's tests a prepared library and the few moves they share. SetUp loads the
 * configuration and sets the globals to known values, open() prepares the window, and
 * quickSearch() runs a search in it. A test then compares titles(), what the window lists, with
 * records(), what a query of its own finds; both are sets, so order and repeats do not count.
 */
#pragma once
// The item window on a fresh demo library, wired as the program wires it, with the search kinds of
// the demo installation.
#include "deskfixture.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "circ/barcoderules.h"
#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "iteminfo/frmBookInfo.h"
#include "iteminfo/frmMarcNoSeek.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchresult.h"
#include "runtime/sharedsearch.h"

#include <QApplication>
#include <QComboBox>
#include <QSet>

namespace testsupport {

class ItemInfoTest : public DeskTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which works from them.
        m_atDesk = false;
        m_caches = CodeTables | MarcIdxPara;
        DeskTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        app::RegisterAll();
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        ASSERT_EQ(basBMFunc::gintIndexFieldCount, 8);
        // These globals outlive a test, so each one starts from the same values.
        basZE1Main::gintBookBar = 0;
        basZE1Main::gintCurOn = 0;
        basLTMore::glngBarUse = 0;
        basLTMore::gintBarLength = 0;
        basLTMore::gintBarZjhu = 0;
        basLibCommon::gintAutoQuery = 0;
    }
    void TearDown() override
    {
        // Asked first, so that only a window a test really opened is unloaded.
        if (iteminfo::frmMarcNoSeek::exists())
            iteminfo::frmMarcNoSeek::unload();
        iteminfo::frmMarcNoSeek::gintMarcNoSeekLoaded = 0;
        if (iteminfo::frmBookInfo::exists())
            iteminfo::frmBookInfo::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }

    iteminfo::frmBookInfo *open(const QString &marcRecNo = QString())
    {
        iteminfo::frmBookInfo *b = iteminfo::frmBookInfo::instance();
        // The record number goes in before pInitialize. The window is not shown here; tests that
        // need focus show it themselves.
        b->m_strMarcNo = marcRecNo;
        b->pInitialize();
        return b;
    }
    static void chooseKind(iteminfo::frmBookInfo *b, const QString &caption)
    {
        const int i = b->cboQuickSearch->findText(caption);
        ASSERT_GE(i, 0) << qPrintable(caption);
        b->cboQuickSearch->setCurrentIndex(i);
    }
    // The quick search as Enter in the cell runs it.
    static void quickSearch(iteminfo::frmBookInfo *b, const QString &caption, const QString &text)
    {
        chooseKind(b, caption);
        b->setQuickText(text);
        // 13 is the Return key; calling the handler directly needs neither focus nor a visible
        // window.
        b->txtQuickSearch_KeyPress(13);
    }
    // The record numbers of the title list, as a set.
    static QSet<QString> titles(const iteminfo::frmBookInfo *b)
    {
        QSet<QString> out;
        // Row 0 is the heading, and column 11 holds the record number.
        for (int r = 1; r < b->vsBookInfo->rows(); ++r)
            out.insert(b->vsBookInfo->text(r, 11));
        return out;
    }
    QSet<QString> records(const QString &sql)
    {
        QSet<QString> out;
        const QueryResult r = check(sql);
        // The rows of a QueryResult count from 2, so three records are read at 2, 3 and 4.
        for (int i = 0; i < r.recordCount(); ++i)
            out.insert(r.text(i + 2, 0));
        return out;
    }
};
}
