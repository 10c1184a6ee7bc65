// Every box of every window the desk opens says what it takes: each window is opened through its real
// opener (the menu's commands, and the dialogs opened from the desk's own work), its line edits and the
// editable grids whose cells are typed into are walked, and a box that declares nothing, or a box of
// codes or numbers that answers the platform as taking an input method, is named.
#include "shownwindows.h"
#include "deskreserve.h"
#include "barclick.h"
#include "boxesdeclared.h"
#include "keyentry.h"
#include "modalscript.h"
#include "press.h"
#include "wireddesk.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "fines/frmVoltFine.h"
#include "fines/paychannels.h"
#include "platform/boxtakes.h"
#include "platform/modal.h"
#include "readerinfo/frmRedrSearch.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregdesk.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTableView>

#include <functional>

namespace {

using platform::BoxTakes;

// A box its window hides itself (a holder of what code reads back) is met by the check when it is
// shown, if it ever is; one in a page or frame not shown yet is walked.
bool keptHidden(const QWidget *box)
{
    return box->testAttribute(Qt::WA_WState_ExplicitShowHide) && box->testAttribute(Qt::WA_WState_Hidden);
}

// A sheet the worker can type into: editing on, the normal mode, and a cell of text, a number or an
// editable list not locked under protection. A sheet still without rows counts by its mode alone.
bool typedInto(const controls::SpreadSheet &sheet)
{
    using controls::SpreadSheet;
    if (!sheet.userEditing() || sheet.operationMode() != SpreadSheet::ModeNormal)
        return false;
    if (sheet.maxRows() == 0 || !sheet.protect())
        return true;
    for (int r = 1; r <= sheet.maxRows(); ++r)
        for (int c = 1; c <= sheet.maxCols(); ++c)
            if (!sheet.locked(c, r) && sheet.cellType(c, r) != SpreadSheet::TypeCheckBox
                && sheet.cellType(c, r) != SpreadSheet::TypeButton && sheet.cellType(c, r) != SpreadSheet::TypeStaticRaised)
                return true;
    return false;
}

// What is wrong with the window's boxes, one line each.
QStringList faultsOf(QWidget *window)
{
    QStringList faults;
    for (QLineEdit *line : window->findChildren<QLineEdit *>()) {
        if (line->isReadOnly() || keptHidden(line))
            continue;
        QWidget *asked = nullptr;
        testsupport::lineOf(line, asked);
        const BoxTakes takes = platform::boxTakes(line);
        if (takes == BoxTakes::Undeclared)
            faults << QStringLiteral("declares nothing: ") + testsupport::boxPath(line);
        else if ((takes == BoxTakes::Code || takes == BoxTakes::Number) && testsupport::answersTakesInputMethod(asked))
            faults << QStringLiteral("takes the input method: ") + testsupport::boxPath(line);
    }
    // a grid whose cells are typed into declares its cell editors
    for (controls::FlexGrid *grid : window->findChildren<controls::FlexGrid *>())
        if (grid->editable() != 0 && !keptHidden(grid) && platform::boxTakes(grid->view()) == BoxTakes::Undeclared)
            faults << QStringLiteral("cells declare nothing: ") + testsupport::boxPath(grid);
    for (controls::SpreadSheet *sheet : window->findChildren<controls::SpreadSheet *>())
        if (typedInto(*sheet) && !keptHidden(sheet) && platform::boxTakes(sheet->view()) == BoxTakes::Undeclared)
            faults << QStringLiteral("cells declare nothing: ") + testsupport::boxPath(sheet);
    return faults;
}

struct Opener {
    const char *name;
    std::function<void(frmCircMain *)> open;
    // a window the opening must reach, beyond the first it opens
    const char *reaches = nullptr;
    // done in a modal dialog once its boxes are walked: the dialog's own opener of the next one
    std::function<void(QDialog *)> inside = {};
};
}

class BoxDeclarations : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_rights = testsupport::DeskWorkerRights() << QStringLiteral("4074") << QStringLiteral("4095")
                                                   << QStringLiteral("4043") << QStringLiteral("4044");
        WiredDesk::SetUp();
    }
    // the search kinds of the reservation cell, as the login reads them
    void beforeWindow() override
    {
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        ASSERT_EQ(basLTFunc::LoadReaderIni(), 0);
        basZE1Main::gintBookBar = 0;
    }

    // Opens through the opener; walks every window it opened, modal ones while they are up, and hides
    // the others again. Answers the faults found, each after the window's name.
    QStringList walk(const Opener &opener, QStringList &opened)
    {
        QStringList faults;
        const QSet<QWidget *> before = testsupport::shownWindows();
        platform::seam::clear();
        // a modal dialog is walked while it is up; one it opens in turn is walked too
        for (int i = 0; i < 4; ++i)
            platform::seam::queueDialog([&faults, &opened, &opener](QDialog *d) {
                opened << d->objectName();
                faults << faultsOf(d);
                QPointer<QDialog> alive(d);
                if (opener.inside)
                    opener.inside(d);
                if (alive && alive->isVisible())
                    alive->reject();
            });
        opener.open(w);
        QApplication::processEvents();
        for (QWidget *top : testsupport::shownWindows())
            if (!before.contains(top)) {
                opened << top->objectName();
                faults << faultsOf(top);
                top->hide();
            }
        platform::seam::clear();
        return faults;
    }
};

TEST_F(BoxDeclarations, EveryBoxOfEveryWindowSaysWhatItTakes)
{
    const auto lendTo = [](frmCircMain *w, const char *card) {
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
        testsupport::scan(w->txtRedrBarCode, QString::fromLatin1(card));
    };
    // a plain reader without loans, who may reserve
    const QString reserver = scalar("select min(redr_cert_id) from reader_cert c join reader r on r.cert_id = c.cert_id "
                                    "where r.cert_id like 'S%' and c.cert_flag = '1' and r.redr_type_code = '01' "
                                    "and r.cert_id not in (select cert_id from lend_lst)");
    const auto reserveBy = [reserver](const QString &callNo) {
        return [reserver, callNo](frmCircMain *w) { testsupport::reserveAtDesk(w, reserver, callNo); };
    };
    auto menu = [](const char *key) { return [key](frmCircMain *w) { w->cmdBar_ItemClick(QLatin1String(key)); }; };
    const QList<Opener> openers{
        {"mnuReJoin", menu("mnuReJoin")},
        {"mnuPrintLst1",
         [](frmCircMain *w) {
             w->pSetLendMode();
             w->vsLend->setRows(2);
             w->vsLend->setText(1, 1, QStringLiteral("10000002"));
             w->cmdBar_ItemClick(QStringLiteral("mnuPrintLst1"));
         }},
        {"mnuPrintLst2", menu("mnuPrintLst2")},
        {"mnuRedrInfo", menu("mnuRedrInfo")},
        {"mnuRedrRule", menu("mnuRedrRule")},
        {"mnuRedrAuth", menu("mnuRedrAuth")},
        {"mnuRetFineDeal",
         [](frmCircMain *w) {
             basZE1Main::gstrCurCertId = QStringLiteral("D0012");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetFineDeal"));
         }},
        {"mnuRetVoltDeal",
         [](frmCircMain *w) {
             basZE1Main::gstrCurCertId = QStringLiteral("D0013");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetVoltDeal"));
         }},
        {"mnuSimDeal", menu("mnuSimDeal")},
        {"mnuChgBar", menu("mnuChgBar")},
        {"mnuCurLoca", menu("mnuCurLoca")},
        {"mnuPregShelf", menu("mnuPregShelf")},
        {"mnuUpLend", menu("mnuUpLend")},
        {"mnuCircRecover", menu("mnuCircRecover")},
        {"mnuOption", menu("mnuOption")},
        {"mnuOptionInfo", menu("mnuOptionInfo")},
        {"mnuBarReadRule", menu("mnuBarReadRule")},
        {"mnuInfoSeekBook", menu("mnuInfoSeekBook"), "frmBookInfo"},
        {"mnuInfoSeekReader", menu("mnuInfoSeekReader"), "frmRedrInfo"},
        {"mnuInfoLTlog", menu("mnuInfoLTlog")},
        {"mnuInfoSeekStatJob", menu("mnuInfoSeekStatJob")},
        {"mnuLogStat", menu("mnuLogStat")},
        {"mnuLogSearch", menu("mnuLogSearch")},
        {"mnuMoney", menu("mnuMoney")},
        {"mnuDenseOpen", menu("mnuDenseOpen")},
        {"mnuDenseBack", menu("mnuDenseBack")},
        {"mnuDenseStat", menu("mnuDenseStat")},
        {"mnuFindText", menu("mnuFindText")},
        {"mnuToolTheme", menu("mnuToolTheme")},
        {"mnuToolAddins", menu("mnuToolAddins")},
        {"mnuToolNews", menu("mnuToolNews")},
        {"mnuHelpAbout", menu("mnuHelpAbout")},
        // not on the menu: the batch reader search, and the payment code asked for a payment by phone
        {"frmRedrSearch", [](frmCircMain *) { readerinfo::frmRedrSearch::instance()->Open(); }},
        {"payment code",
         [](frmCircMain *) {
             fines::PayByQr(QStringLiteral("http://127.0.0.1:9/pay"), fines::QrPayment{}, fines::PaidAnswer::ExactlyOne);
         }},
        // the dialogs the desk's own work opens, each through the step that opens it there
        {"violation form, the list's 新增",
         [](frmCircMain *w) {
             basZE1Main::gstrCurCertId = QStringLiteral("D0013");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetVoltDeal"));
         },
         "frmVoltEdit",
         [](QDialog *d) {
             if (auto *list = qobject_cast<frmVoltFine *>(d))
                 list->cmdAdd_Click();
         }},
        {"fine dialog, after the reader's card",
         [lendTo](frmCircMain *w) {
             lendTo(w, "R0000011");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetFineDeal"));
         },
         "frmLendFine"},
        {"violation list, after the reader's card",
         [lendTo](frmCircMain *w) {
             lendTo(w, "R0000013");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetVoltDeal"));
         },
         "frmVoltFine"},
        {"override, a title above the reader's grade",
         [this, lendTo](frmCircMain *w) {
             lendTo(w, "R0000023");
             adm->m_blnCheckAdmAuth = true;
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000021"));
             adm->m_blnCheckAdmAuth = false;
         },
         "frmAdmAuth"},
        {"copy and location choice, then the keep days", reserveBy(QStringLiteral("I247.5/Z9004")), "frmPregKeepDays",
         [](QDialog *d) { testsupport::placeAtLocation(d, QStringLiteral("02")); }},
        {"图书检索, a call number of two titles", reserveBy(QStringLiteral("I247.5/Z9005")), "frmPregSelect",
         [](QDialog *d) {
             if (auto *seek = qobject_cast<frmBookSeek *>(d))
                 seek->cmdOK_Click();
         }},
    };
    // the desk itself, in each of its modes
    for (const char *mode : {"Lend", "Ret", "Renew", "Preg", "SimLend"}) {
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QString::fromLatin1(mode)));
        EXPECT_EQ(faultsOf(w), QStringList()) << mode;
    }
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.name);
        basZE1Main::gstrCurCertId.clear();
        QStringList opened;
        const QStringList faults = walk(opener, opened);
        EXPECT_FALSE(opened.isEmpty()) << opener.name << " opened no window";
        if (opener.reaches)
            EXPECT_TRUE(opened.contains(QLatin1String(opener.reaches))) << qPrintable(opened.join(u','));
        EXPECT_EQ(faults, QStringList()) << qPrintable(faults.join(u'\n'));
    }
    if (readerinfo::frmRedrSearch::exists())
        readerinfo::frmRedrSearch::unload();
}
