// Every box of every window the desk opens says what it takes: each window is opened through its real
// opener (the menu's commands, and the dialogs opened from the desk's own work), its line edits and the
// editable grids whose cells are typed into are walked, and a box that declares nothing, or a box of
// codes or numbers that answers the platform as taking an input method, is named.
#include "boxesdeclared.h"
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "fines/paychannels.h"
#include "platform/boxtakes.h"
#include "platform/modal.h"
#include "readerinfo/frmRedrSearch.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <QTableView>

#include <functional>

namespace {

using platform::BoxTakes;

// What is wrong with the window's boxes, one line each.
QStringList faultsOf(QWidget *window)
{
    QStringList faults;
    for (QLineEdit *line : window->findChildren<QLineEdit *>()) {
        if (line->isReadOnly())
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
        if (grid->editable() != 0 && platform::boxTakes(grid->view()) == BoxTakes::Undeclared)
            faults << QStringLiteral("cells declare nothing: ") + testsupport::boxPath(grid);
    for (controls::SpreadSheet *sheet : window->findChildren<controls::SpreadSheet *>())
        if (sheet->view()->editTriggers() != QAbstractItemView::NoEditTriggers
            && platform::boxTakes(sheet->view()) == BoxTakes::Undeclared)
            faults << QStringLiteral("cells declare nothing: ") + testsupport::boxPath(sheet);
    return faults;
}

QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown.insert(top);
    return shown;
}

struct Opener {
    const char *name;
    std::function<void(frmCircMain *)> open;
};
}

class BoxDeclarations : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        m_rights = testsupport::DeskWorkerRights() << QStringLiteral("4074") << QStringLiteral("4095");
        m_activate = false;
        WiredDesk::SetUp();
    }

    // Opens through the opener; walks every window it opened, modal ones while they are up, and hides
    // the others again. Answers the faults found, each after the window's name.
    QStringList walk(const Opener &opener, QStringList &opened)
    {
        QStringList faults;
        const QSet<QWidget *> before = shownWindows();
        platform::seam::clear();
        // a modal dialog is walked while it is up; one it opens in turn is walked too
        for (int i = 0; i < 4; ++i)
            platform::seam::queueDialog([&faults, &opened](QDialog *d) {
                opened << d->objectName();
                faults << faultsOf(d);
                d->reject();
            });
        opener.open(w);
        QApplication::processEvents();
        for (QWidget *top : shownWindows())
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
        {"mnuInfoSeekBook", menu("mnuInfoSeekBook")},
        {"mnuInfoSeekReader", menu("mnuInfoSeekReader")},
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
    };
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.name);
        basZE1Main::gstrCurCertId.clear();
        QStringList opened;
        const QStringList faults = walk(opener, opened);
        EXPECT_FALSE(opened.isEmpty()) << opener.name << " opened no window";
        EXPECT_EQ(faults, QStringList()) << qPrintable(faults.join(u'\n'));
    }
    if (readerinfo::frmRedrSearch::exists())
        readerinfo::frmRedrSearch::unload();
}
