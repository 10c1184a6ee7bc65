// Tab walks every window of the program in reading order: row by row from the top, left to right
// within a row, and through a group box or a tab page before it leaves it. A window whose boxes were
// made in another order than they stand sends Tab back up or across, and staff type into the wrong box.
// Tab and Shift+Tab are pressed from every stop, so a box that keeps them fails as well; each window is
// walked as built, after its load, and in each mode its radio buttons give.
#include "barclick.h"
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
#include <QDateTimeEdit>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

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

// The control that holds w: a grid's view, a date box's editor and the like count as their control.
QWidget *controlOf(QWidget *w, QWidget *window)
{
    QWidget *control = w;
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (!isContainer(p))
            control = p;
    return control;
}

// One stop of the Tab chain: the control, and the widget in it that takes the focus.
struct Stop {
    QWidget *control;
    QWidget *focus;
};

// Two options of one group: Tab and Shift+Tab leave a group for the stop beyond it (the arrows move
// within it).
bool sameGroup(const QWidget *a, const QWidget *b)
{
    const auto *ra = qobject_cast<const QRadioButton *>(a), *rb = qobject_cast<const QRadioButton *>(b);
    if (!ra || !rb || ra == rb)
        return false;
    if (ra->group() || rb->group())
        return ra->group() == rb->group() && ra->group()->exclusive();
    return ra->autoExclusive() && rb->autoExclusive() && ra->parentWidget() == rb->parentWidget();
}

// The stops of the window's Tab chain as Qt walks it.
QList<Stop> chainStops(QWidget *window)
{
    QList<Stop> stops;
    QWidget *w = window;
    for (int guard = 0; guard < 10000 && (w = w->nextInFocusChain()) != window; ++guard) {
        if (w->window() != window || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()
            || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        QWidget *control = controlOf(w, window);
        if (stops.isEmpty() || stops.last().control != control)
            stops << Stop{control, w};
    }
    return stops;
}

QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> controls;
    for (const Stop &s : chainStops(window))
        controls << s.control;
    return controls;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether b stands after a in reading order. Two controls stand in one row when the middle of the
// lower one lies within the taller one's height; a tall list beside a column of buttons is one row.
// Going one row up to the right to a button is no jump: the buttons at the foot of a column beside the
// rows.
bool readsAfter(const QRect &a, const QRect &b, bool toButton)
{
    const QRect &tall = a.height() >= b.height() ? a : b;
    const QRect &low = a.height() >= b.height() ? b : a;
    const int middle = low.center().y();
    if (middle >= tall.top() && middle <= tall.bottom())
        return b.left() >= a.left();
    if (b.center().y() > a.center().y())
        return true;
    return toButton && b.left() > a.right() && b.bottom() >= a.top() - low.height();
}

bool isButton(const QWidget *w) { return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w); }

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
        return oa == ob ? !readsAfter(rect(b), rect(a), isButton(a)) : !readsAfter(rect(ob), rect(oa), isButton(oa));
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
            if (!readsAfter(rect(it->at(i - 1)), rect(it->at(i)), isButton(it->at(i))))
                found << QStringLiteral("%1: %2 > %3").arg(label, nameOf(it->at(i - 1)), nameOf(it->at(i)));
    return found;
}

void activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// Tab and Shift+Tab pressed from every stop: where the focus goes, where the chain says it should.
QStringList pressed(QWidget *window, const QString &label)
{
    const QList<Stop> stops = chainStops(window);
    const qsizetype n = stops.size();
    if (n < 2)
        return {};
    activate(window);
    QStringList found;
    for (qsizetype i = 0; i < n; ++i) {
        for (const bool back : {false, true}) {
            const Stop &from = stops[i];
            if (!from.focus->isVisible() || !from.focus->isEnabled())
                continue;
            from.focus->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QWidget *focus = QApplication::focusWidget();
            if (!focus || controlOf(focus, window) != from.control)
                continue;  // the stop hands the focus on when it gets it: pressed from where it went
            // the chain as it stands when the key goes down: the focus on a stop may enable another (a
            // dialog's OK button that a focused option enables)
            const QList<QWidget *> ring = tabStops(window);
            const qsizetype m = ring.size(), here = ring.indexOf(from.control);
            if (here < 0)
                continue;
            // one press leaves every box, a date box from any of its fields as well
            if (auto *date = qobject_cast<QDateTimeEdit *>(from.control))
                date->setCurrentSectionIndex(back ? date->sectionCount() - 1 : 0);
            QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::processEvents();
            QWidget *now = QApplication::focusWidget();
            QWidget *at = now && now->window() == window ? controlOf(now, window) : nullptr;
            qsizetype next = (here + (back ? m - 1 : 1)) % m;
            while (next != here && sameGroup(from.control, ring[next]))
                next = (next + (back ? m - 1 : 1)) % m;
            QWidget *want = ring[next];
            if (at != want)
                found << QStringLiteral("%1: %2 from %3 goes to %4, not %5")
                             .arg(label, QLatin1String(back ? "Shift+Tab" : "Tab"), nameOf(from.control),
                                  at ? nameOf(at) : QStringLiteral("(nowhere)"), nameOf(want));
        }
    }
    return found;
}

void addNew(QStringList &found, const QStringList &more)
{
    for (const QString &j : more)
        if (!found.contains(j))
            found << j;
}

// The jumps of the window as shown, with Tab pressed, and on each page of each of its tab strips.
QStringList walkShown(QWidget *window, const QString &label)
{
    QStringList found = jumps(window, label);
    addNew(found, pressed(window, label));
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QString page = label + u'/' + tabs->tabText(i);
            addNew(found, jumps(window, page));
            addNew(found, pressed(window, page));
        }
        tabs->setCurrentIndex(shown);
    }
    return found;
}

// The window as it stands, then in each mode one of its radio buttons gives.
QStringList walk(QWidget *window, const QString &label)
{
    QStringList found = walkShown(window, label);
    QList<QPointer<QRadioButton>> modes;
    for (QRadioButton *r : window->findChildren<QRadioButton *>())
        if (r->window() == window && r->isVisibleTo(window) && r->isEnabled() && !r->isChecked())
            modes << r;
    for (const QPointer<QRadioButton> &r : modes) {
        if (!r || !r->isVisibleTo(window) || !r->isEnabled() || r->isChecked())
            continue;
        r->click();
        QApplication::processEvents();
        if (window->isVisible())
            addNew(found, walkShown(window, QStringLiteral("%1[%2]").arg(label, nameOf(r))));
    }
    return found;
}

struct Window {
    const char *name;
    std::function<QWidget *(frmCircMain *)> make;
    std::function<void(QWidget *)> load = {};  // what its opener runs before showing it
};

template <class T> Window shared(const char *name)
{
    return {name, [](frmCircMain *) -> QWidget * { return T::instance(); }};
}

template <class T, class Load> Window loaded(const char *name, Load load)
{
    return {name, [](frmCircMain *) -> QWidget * { return T::instance(); },
            [load](QWidget *w) { (static_cast<T *>(w)->*load)(); }};
}

}

class TabOrder : public testsupport::CodeTablesDesk
{
protected:
    void SetUp() override
    {
        m_rights << QStringLiteral("4039");  // 闭馆还书, whose date box the return mode then shows
        CodeTablesDesk::SetUp();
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
        loaded<frmPregKeepDays>("frmPregKeepDays", &frmPregKeepDays::initForm),
        shared<readerinfo::frmRedrInfo>("frmRedrInfo"),
        loaded<readerinfo::frmRedrDetail>("frmRedrDetail", &readerinfo::frmRedrDetail::Form_Load),
        shared<readerinfo::frmRedrRight>("frmRedrRight"),
        shared<readerinfo::frmRedrSearch>("frmRedrSearch"),
        loaded<frmBarReadRule>("frmBarReadRule", &frmBarReadRule::Form_Load),
        loaded<frmRuleView>("frmRuleView", &frmRuleView::Form_Load),
        loaded<frmOption>("frmOption", &frmOption::Form_Load),
        loaded<frmRuleEditNew>("frmRuleEditNew", &frmRuleEditNew::Form_Load),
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
        loaded<frmDenseOpen>("frmDenseOpen", &frmDenseOpen::initForm),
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
        if (win.load && window) {
            window->hide();
            win.load(window);
            ASSERT_TRUE(window) << win.name;
            window->show();
            QApplication::processEvents();
            addNew(found, walk(window, QLatin1String(win.name) + QStringLiteral(" loaded")));
        }
        window->hide();
        QWidget *form = window.data();
        basLibCommon::UnloadForm(form);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const struct {
        const char *name;
        std::function<void(frmCircMain *)> set;
    } modes[] = {{"lend", &frmCircMain::pSetLendMode},
                 {"return", &frmCircMain::pSetRetMode},
                 {"return with the closed-library date",
                  [](frmCircMain *desk) {
                      testsupport::clickCommand(desk->cmdBar, QStringLiteral("mnuCloseRet"));
                      desk->pSetRetMode();
                  }},
                 {"renewal", &frmCircMain::pSetRenewMode},
                 {"reservation", &frmCircMain::pSetPregMode},
                 {"single box", &frmCircMain::pSetSimLendMode}};
    for (const auto &m : modes) {
        m.set(w);
        QApplication::processEvents();
        found << walk(w, QStringLiteral("frmCircMain/") + QLatin1String(m.name));
    }
    // Jumps the layout makes on purpose, each with its reason.
    const struct {
        const char *jump, *reason;
    } kept[] = {
        {"frmRuleView: cmdSearch > fraRule_0",
         "the search column stands beside the rule frames, its height: down the column, then the frames"},
        {"frmRuleView loaded: cmdSearch > fraRule_0", "as built"},
        {"frmLendFine: Tab from txtTrueFineExceed goes to txtTrueFineExceed, not txtBillNo",
         "an empty paid amount is refused when the box is left, and the focus goes back into it"},
        {"frmLendFine: Shift+Tab from txtTrueFineExceed goes to txtTrueFineExceed, not txtAllowFine", "as Tab"},
    };
    // "[*]" stands for every mode and page of the window
    for (const auto &k : kept) {
        const QString jump = QString::fromUtf8(k.jump);
        const qsizetype any = jump.indexOf(QLatin1String("[*]"));
        found.removeIf([&](const QString &j) {
            return any < 0 ? j == jump : j.startsWith(jump.left(any)) && j.contains(jump.mid(jump.indexOf(u':')));
        });
    }
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}

class MemberNames : public testsupport::CodeTablesDesk
{
};

// Themes, add-ins and tests find a control by the name of the member that holds it: the labels and
// frames these windows make by hand included, an array's members by one name.
TEST_F(MemberNames, TheLabelsAndFramesOfTheHandMadeWindowsGoByTheirMembersNames)
{
    const struct {
        Window window;
        QStringList names;
    } cases[] = {
        {shared<readerinfo::frmRedrSearch>("frmRedrSearch"),
         {"fraSel", "fraSelOut", "fraSearch", "lblFrom", "lblTo", "lblQueryResult"}},
        {shared<frmFindText>("frmFindText"), {"lblCaption", "Frame1", "Frame2"}},
        {{"frmChkBalance", [](frmCircMain *) -> QWidget * { return new cashbook::frmChkBalance; }}, {"Label1", "lblChk"}},
        {shared<frmFindList>("frmFindList"), {"Label1"}},
        {shared<frmJBM>("frmJBM"), {"lblBookInfo"}},
        {shared<frmSelBar>("frmSelBar"), {"Label1"}},
        {shared<frmSelRedr>("frmSelRedr"), {"Label1"}},
        {shared<frmSimDelay>("frmSimDelay"), {"lblDelay"}},
        {shared<iteminfo::frmMarcNoSeek>("frmMarcNoSeek"), {"lblTitle", "lblRecNum"}},
        {shared<readerinfo::frmRedrRight>("frmRedrRight"), {"lblReaderType"}},
        {shared<frmStatJob>("frmStatJob"), {"lblTitle"}},
        {{"frmHelp", [](frmCircMain *) -> QWidget * { return new frmHelp(QStringLiteral("LT")); }},
         {"tbsHelp", "picHead", "tvHelp"}},
    };
    for (const auto &c : cases) {
        QPointer<QWidget> window = c.window.make(w);
        ASSERT_TRUE(window) << c.window.name;
        if (c.window.load)
            c.window.load(window);
        for (const QString &name : c.names) {
            const QList<QObject *> found = window->findChildren<QObject *>(name);
            EXPECT_FALSE(found.isEmpty()) << c.window.name << ": " << name.toStdString();
            if (found.size() > 1)
                for (QObject *o : found)
                    EXPECT_TRUE(o->property("index").isValid()) << c.window.name << ": " << name.toStdString();
        }
        QWidget *form = window.data();
        basLibCommon::UnloadForm(form);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
