// Tab walks every window of the program in reading order: row by row from the top, left to right
// within a row, and through a group box or a tab page before it leaves it. A window whose boxes were
// made in another order than they stand sends Tab back up or across, and staff type into the wrong box.
#include "wireddesk.h"

#include "cashbook/frmAccountAmends.h"
#include "cashbook/frmAccountE.h"
#include "cashbook/frmAccountVolt.h"
#include "cashbook/frmChkBalance.h"
#include "cashbook/frmMoneyAccount.h"
#include "controls/legacycontrol.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "desk/frmSetInfoShow.h"
#include "dialogs/frmDataType.h"
#include "dialogs/frmFindText.h"
#include "dialogs/frmMaxPic.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNotices.h"
#include "dialogs/frmPush.h"
#include "dialogs/frmSelBar.h"
#include "dialogs/frmSelRedr.h"
#include "dialogs/frmShowRate.h"
#include "dialogs/frmSimDelay.h"
#include "dialogs/frmWaitMsg.h"
#include "dialogs/libWaitMsg.h"
#include "exports/frmExpTable.h"
#include "exports/frmExpTargets.h"
#include "exports/frmExportField.h"
#include "extensions/addins/frmAddinManager.h"
#include "extensions/help/frmHelp.h"
#include "extensions/news/frmNewsManager.h"
#include "extensions/themes/frmThemeManager.h"
#include "extensions/updates/frmCommonView.h"
#include "extensions/updates/frmLastUpdating.h"
#include "fines/frmLendFine.h"
#include "fines/frmSelPay.h"
#include "fines/frmVoltEdit.h"
#include "fines/frmVoltFine.h"
#include "iteminfo/frmBookInfo.h"
#include "iteminfo/frmMarcNoSeek.h"
#include "lending/frmAttachment.h"
#include "logs/frmLTLog.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/frmMultiSelectLoca.h"
#include "logs/frmStatJob.h"
#include "maintenance/frmChg.h"
#include "maintenance/frmCurLoca.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseLst.h"
#include "maintenance/frmDenseOpen.h"
#include "maintenance/frmDenseStat.h"
#include "maintenance/frmSimDeal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/frmFlexPrtNode.h"
#include "printing/frmFlexPrtStyle.h"
#include "printing/frmPrtABF.h"
#include "readerid/frmChkPwd.h"
#include "readerid/frmGeneralInfo.h"
#include "readerid/frmModiPwd.h"
#include "readerid/frmUpLend.h"
#include "readerinfo/frmRedrDetail.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/frmRedrSearch.h"
#include "recovery/frmCircRecover.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregArri.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/frmPregKeepDays.h"
#include "reservations/frmPregSelect.h"
#include "settings/frmBarReadRule.h"
#include "settings/frmOption.h"
#include "settings/frmRuleEditNew.h"
#include "settings/frmRuleView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

#include <functional>

namespace {

// A widget that only holds others, whose stops are ordered among themselves.
bool isContainer(const QWidget *w)
{
    if (qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w) || qobject_cast<const QStackedWidget *>(w)
        || qobject_cast<const QSplitter *>(w) || qobject_cast<const QScrollArea *>(w) || qobject_cast<const QToolBox *>(w))
        return true;
    if (qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || dynamic_cast<const controls::LegacyControl *>(w))
        return false;
    return !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus;
}

// The stops of the window's Tab chain as Qt walks it, each lifted to the outermost control that holds
// it (a grid's view, a date box's editor and the like count as their control).
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> stops;
    QWidget *w = window;
    for (int guard = 0; guard < 10000 && (w = w->nextInFocusChain()) != window; ++guard) {
        if (w->window() != window || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()
            || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        QWidget *control = w;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (!isContainer(p))
                control = p;
        if (stops.isEmpty() || stops.last() != control)
            stops << control;
    }
    return stops;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether b stands after a in reading order. Two controls stand in one row when the middle of the
// lower one lies within the taller one's height; a tall list beside a column of buttons is one row.
// Going one row up to the right is no jump: the buttons at the foot of a column beside the rows.
bool readsAfter(const QRect &a, const QRect &b)
{
    const QRect &tall = a.height() >= b.height() ? a : b;
    const QRect &low = a.height() >= b.height() ? b : a;
    const int middle = low.center().y();
    if (middle >= tall.top() && middle <= tall.bottom())
        return b.left() >= a.left();
    if (b.center().y() > a.center().y())
        return true;
    return b.left() > a.right() && b.bottom() >= a.top() - low.height();
}

// The jumps of the window's Tab chain as it stands, "window: from > to"; the chain is a ring, read
// from its first control in reading order.
QStringList jumps(QWidget *window, const QString &label)
{
    QList<QWidget *> stops = tabStops(window);
    if (stops.size() < 2)
        return {};
    const auto rect = [window](const QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    // where the stop stands among the window's own controls: a group box's first box is the group's
    const auto outer = [window](QWidget *w) {
        while (w->parentWidget() && w->parentWidget() != window)
            w = w->parentWidget();
        return w;
    };
    // whether a reads before b: among the window's controls, or within the same one
    const auto before = [&](QWidget *a, QWidget *b) {
        QWidget *oa = outer(a), *ob = outer(b);
        return oa == ob ? !readsAfter(rect(b), rect(a)) : !readsAfter(rect(ob), rect(oa));
    };
    qsizetype first = 0;
    for (qsizetype i = 1; i < stops.size(); ++i)
        if (before(stops[i], stops[first]))
            first = i;
    std::rotate(stops.begin(), stops.begin() + first, stops.end());

    QStringList found;
    // every container: the controls and sub-containers it holds directly, in the order Tab meets them
    QMap<QWidget *, QList<QWidget *>> held;
    for (QWidget *stop : stops) {
        QWidget *child = stop;
        for (QWidget *p = stop->parentWidget(); p; child = p, p = p->parentWidget()) {
            QList<QWidget *> &seq = held[p];
            if (seq.isEmpty() || seq.last() != child) {
                if (seq.contains(child))
                    found << QStringLiteral("%1: %2 entered twice").arg(label, nameOf(child));
                seq << child;
            }
            if (p == window)
                break;
        }
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        for (qsizetype i = 1; i < it->size(); ++i)
            if (!readsAfter(rect(it->at(i - 1)), rect(it->at(i))))
                found << QStringLiteral("%1: %2 > %3").arg(label, nameOf(it->at(i - 1)), nameOf(it->at(i)));
    return found;
}

// The jumps of the window as shown, and on each page of each of its tab strips.
QStringList walk(QWidget *window, const QString &label)
{
    QStringList found = jumps(window, label);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString &j : jumps(window, label + u'/' + tabs->tabText(i)))
                if (!found.contains(j))
                    found << j;
        }
        tabs->setCurrentIndex(shown);
    }
    return found;
}

struct Window {
    const char *name;
    std::function<QWidget *(frmCircMain *)> make;
};

template <class T> Window shared(const char *name)
{
    return {name, [](frmCircMain *) -> QWidget * { return T::instance(); }};
}

}

class TabOrder : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }
};

TEST_F(TabOrder, TabWalksEveryWindowInReadingOrder)
{
    const QList<Window> windows{
        shared<frmAdmAuth>("frmAdmAuth"),
        shared<frmCircLogo>("frmCircLogo"),
        shared<frmSetInfoShow>("frmSetInfoShow"),
        shared<frmDataType>("frmDataType"),
        shared<frmFindText>("frmFindText"),
        shared<frmMaxPic>("frmMaxPic"),
        shared<frmMsg>("frmMsg"),
        shared<frmFindList>("frmFindList"),
        shared<frmMsgBox>("frmMsgBox"),
        shared<frmJBM>("frmJBM"),
        shared<frmPush>("frmPush"),
        shared<frmSelBar>("frmSelBar"),
        shared<frmSelRedr>("frmSelRedr"),
        shared<frmSimDelay>("frmSimDelay"),
        shared<frmWaitMsg>("frmWaitMsg"),
        shared<libWaitMsg>("libWaitMsg"),
        {"frmShowRate", [](frmCircMain *) -> QWidget * { return new frmShowRate; }},
        {"frmExpTable", [](frmCircMain *) -> QWidget * { return new basExport::frmExpTable; }},
        {"frmExp2Table", [](frmCircMain *) -> QWidget * { return new basExport::frmExp2Table; }},
        {"frmExportField", [](frmCircMain *) -> QWidget * { return new basExport::frmExportField; }},
        {"frmExpAccessFile", [](frmCircMain *) -> QWidget * { return new basExport::frmExpAccessFile; }},
        {"frmExp2File", [](frmCircMain *) -> QWidget * { return new basExport::frmExp2File; }},
        {"frmExpAccessTable", [](frmCircMain *) -> QWidget * { return new basExport::frmExpAccessTable; }},
        shared<frmThemeManager>("frmThemeManager"),
        shared<frmAddinManager>("frmAddinManager"),
        shared<frmNewsManager>("frmNewsManager"),
        {"frmHelp", [](frmCircMain *) -> QWidget * { return new frmHelp(QStringLiteral("LT")); }},
        {"frmCommonView", [](frmCircMain *) -> QWidget * { return new frmCommonView; }},
        {"frmLastUpdating", [](frmCircMain *) -> QWidget * { return new frmLastUpdating; }},
        shared<cashbook::frmMoneyAccount>("frmMoneyAccount"),
        {"frmChkBalance", [](frmCircMain *) -> QWidget * { return new cashbook::frmChkBalance; }},
        {"frmAccountVolt", [](frmCircMain *) -> QWidget * { return new cashbook::frmAccountVolt(nullptr, {}); }},
        {"frmAccountE", [](frmCircMain *) -> QWidget * { return new cashbook::frmAccountE(nullptr, QStringLiteral("Ein"), {}); }},
        {"frmAccountAmends",
         [](frmCircMain *) -> QWidget * { return new cashbook::frmAccountAmends(nullptr, QString(), {}); }},
        shared<frmLendFine>("frmLendFine"),
        shared<frmSelPay>("frmSelPay"),
        shared<frmVoltFine>("frmVoltFine"),
        {"frmVoltEdit",
         [](frmCircMain *) -> QWidget * {
             basZE1Main::gstrCurCertId = QStringLiteral("D0071");
             frmVoltEdit *e = frmVoltEdit::instance();
             e->m_meVoltDeal = 0;
             e->Form_Load();
             return e;
         }},
        shared<frmChkPwd>("frmChkPwd"),
        shared<frmGeneralInfo>("frmGeneralInfo"),
        shared<frmModiPwd>("frmModiPwd"),
        shared<frmUpLend>("frmUpLend"),
        shared<frmPregBrowse>("frmPregBrowse"),
        shared<frmPregArri>("frmPregArri"),
        shared<frmBookSeek>("frmBookSeek"),
        shared<frmPregSelect>("frmPregSelect"),
        shared<frmPregKeepDays>("frmPregKeepDays"),
        shared<readerinfo::frmRedrInfo>("frmRedrInfo"),
        shared<readerinfo::frmRedrDetail>("frmRedrDetail"),
        shared<readerinfo::frmRedrRight>("frmRedrRight"),
        shared<readerinfo::frmRedrSearch>("frmRedrSearch"),
        shared<frmBarReadRule>("frmBarReadRule"),
        shared<frmRuleView>("frmRuleView"),
        shared<frmOption>("frmOption"),
        shared<frmRuleEditNew>("frmRuleEditNew"),
        shared<frmLogSearch>("frmLogSearch"),
        shared<frmMultiSelectLoca>("frmMultiSelectLoca"),
        shared<frmStatJob>("frmStatJob"),
        shared<frmLTLog>("frmLTLog"),
        shared<frmLogStat>("frmLogStat"),
        shared<frmDenseLst>("frmDenseLst"),
        shared<frmChg>("frmChg"),
        shared<frmCurLoca>("frmCurLoca"),
        shared<frmDenseBack>("frmDenseBack"),
        shared<frmDenseStat>("frmDenseStat"),
        shared<frmDenseOpen>("frmDenseOpen"),
        shared<frmSimDeal>("frmSimDeal"),
        shared<printing::frmFlexPrtCustom>("frmFlexPrtCustom"),
        {"frmFlexPrtNode", [](frmCircMain *) -> QWidget * { return new printing::frmFlexPrtNode; }},
        shared<printing::frmFlexPrtStyle>("frmFlexPrtStyle"),
        shared<printing::frmPrtABF>("frmPrtABF"),
        shared<printing::frmFlexPrint>("frmFlexPrint"),
        shared<frmAttachment>("frmAttachment"),
        shared<iteminfo::frmBookInfo>("frmBookInfo"),
        shared<iteminfo::frmMarcNoSeek>("frmMarcNoSeek"),
        shared<frmCircRecover>("frmCircRecover"),
    };
    QStringList found;
    for (const Window &win : windows) {
        QPointer<QWidget> window = win.make(w);
        ASSERT_TRUE(window) << win.name;
        window->show();
        QApplication::processEvents();
        found << walk(window, QLatin1String(win.name));
        window->hide();
        QWidget *form = window.data();
        basLibCommon::UnloadForm(form);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const struct {
        const char *name;
        void (frmCircMain::*set)();
    } modes[] = {{"lend", &frmCircMain::pSetLendMode}, {"return", &frmCircMain::pSetRetMode},
                 {"renewal", &frmCircMain::pSetRenewMode}, {"reservation", &frmCircMain::pSetPregMode},
                 {"single box", &frmCircMain::pSetSimLendMode}};
    for (const auto &m : modes) {
        (w->*m.set)();
        QApplication::processEvents();
        found << walk(w, QStringLiteral("frmCircMain/") + QLatin1String(m.name));
    }
    // Jumps the layout makes on purpose, each with its reason.
    const struct {
        const char *jump, *reason;
    } kept[] = {
        {"frmRuleView: cmdSearch > fraRule_0",
         "the search column stands beside the rule frames, its height: down the column, then the frames"},
    };
    for (const auto &k : kept)
        found.removeAll(QLatin1String(k.jump));
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}
