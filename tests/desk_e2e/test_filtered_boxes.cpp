// Every box that filters typed keys keeps the keyboard: Tab and Shift+Tab leave it, Delete deletes,
// Return reaches the box and Escape closes a window with a cancel button, whatever the box holds; only
// the characters typed are judged, against the text they would leave; and text from the desk's input
// method, the clipboard or a drop is judged as the characters it is made of.
#include "imecommit.h"
#include "wireddesk.h"

#include "cashbook/frmChkBalance.h"
#include "desk/deskglobals.h"
#include "dialogs/frmSimDelay.h"
#include "fines/frmLendFine.h"
#include "fines/frmVoltEdit.h"
#include "fines/frmVoltFine.h"
#include "readerinfo/frmRedrSearch.h"
#include "reservations/frmPregKeepDays.h"
#include "runtime/basLibCommon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

struct FilteredBox {
    const char *name;
    std::function<QLineEdit *()> open;  // shows the box's window, answers the box
    QString full;                       // a text that fills the box
    const char *typedIntoEmpty;         // keys typed into the empty box ...
    const char *kept;                   // ... and the text they leave
    bool returnReachesBox;              // false where the window takes Return as its OK itself
    bool escapeCloses;                  // the window has a cancel button
};

void activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

bool inBox(const QLineEdit *box) { return QApplication::focusWidget() == box; }

// The box full, the caret at offset, nothing selected, the focus in it.
void fill(QLineEdit *box, const QString &text, int caret)
{
    box->setText(text);
    box->setFocus();
    QApplication::processEvents();
    box->deselect();
    box->setCursorPosition(caret);
}

// Characters typed as a keyboard types them, Chinese ones included.
void type(QLineEdit *box, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.unicode() < 128 ? QChar(c).toUpper().unicode() : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

QLineEdit *redrSearchDate(int mode)
{
    auto *f = readerinfo::frmRedrSearch::instance();
    f->show();
    f->optSel[mode]->setChecked(true);
    QApplication::processEvents();
    return f->txtFromDate;
}

// The boxes' windows opened as the tests below need them; each answers its box.
QLineEdit *simDelayDate()
{
    frmSimDelay *d = frmSimDelay::instance();
    d->txtDelay[1]->setText(QStringLiteral("2026-12-02"));
    d->show();
    return d->txtDelay[2];
}

QLineEdit *keepDays()
{
    frmPregKeepDays *d = frmPregKeepDays::instance();
    d->show();
    return d->txtPregKeepDays;
}

QLineEdit *balance()
{
    auto *d = new cashbook::frmChkBalance;
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    return d->txtBalance[0];
}

QLineEdit *lendFineBox(QLineEdit *frmLendFine::*box)
{
    frmLendFine::instance()->show();
    return frmLendFine::instance()->*box;
}

QLineEdit *voltFineBill()
{
    frmVoltFine::instance()->show();
    return frmVoltFine::instance()->txtBillNoVolt;
}

QLineEdit *voltEditBox(int index)
{
    basZE1Main::gstrCurCertId = QStringLiteral("D0071");
    frmVoltEdit *e = frmVoltEdit::instance();
    e->m_meVoltDeal = 0;
    e->Form_Load();
    e->show();
    return e->txtRedrVolt[index];
}

void closeWindowOf(QPointer<QLineEdit> box)
{
    QPointer<QWidget> window = box ? box->window() : nullptr;
    if (window) {
        window->hide();
        QWidget *form = window.data();
        basLibCommon::UnloadForm(form);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}

class FilteredBoxes : public testsupport::CodeTablesDesk
{
};

TEST_F(FilteredBoxes, LetTheKeyboardThroughAndJudgeOnlyTypedCharacters)
{
    const QString bill80(80, u'B');
    const FilteredBox boxes[] = {
        {"temporary extension's due date", simDelayDate, QStringLiteral("2026-12-02"), "a2x0/2", "202", true, true},
        {"batch reader search's from date, mode 3", [] { return redrSearchDate(3); }, QStringLiteral("2026-01-31"),
         "3a2", "2", true, true},
        {"batch reader search's from date, mode 4", [] { return redrSearchDate(4); }, QStringLiteral("2025-12-01"),
         "19", "19", true, true},
        {"keep days", keepDays, QStringLiteral("1234"), "7.x8", "78", false, true},
        {"balance check's balance", balance, QStringLiteral("1234.56"), "12.3.4a", "12.34", true, false},
        {"fine dialog's paid amount", [] { return lendFineBox(&frmLendFine::txtTrueFineExceed); },
         QStringLiteral("1000.00"), "5中.5", "5.5", true, false},
        {"fine dialog's bill number", [] { return lendFineBox(&frmLendFine::txtBillNo); }, bill80, "a-1", "a-1", true,
         false},
        {"violation list's bill number", voltFineBill, bill80, "x y", "x y", true, false},
        {"violation form's end date", [] { return voltEditBox(8); }, QStringLiteral("2026-05-31"), "2026-13", "2026-1",
         true, false},
    };
    for (const FilteredBox &c : boxes) {
        SCOPED_TRACE(c.name);
        QPointer<QLineEdit> box = c.open();
        ASSERT_TRUE(box);
        QPointer<QWidget> window = box->window();
        activate(window);

        // typed over a full box: nothing goes in; over its whole text selected: the key replaces it
        fill(box, c.full, int(c.full.size()));
        type(box, c.full.left(1));
        EXPECT_EQ(box->text(), c.full);
        box->selectAll();
        type(box, c.full.left(1));
        EXPECT_EQ(box->text(), c.full.left(1));
        fill(box, QString(), 0);
        type(box, QString::fromUtf8(c.typedIntoEmpty));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.kept));

        // the editing and leaving keys pass the full box untouched
        fill(box, c.full, 0);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->text(), c.full.mid(1));
        fill(box, c.full, int(c.full.size()));
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), c.full.chopped(1));
        fill(box, c.full, int(c.full.size()));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(inBox(box)) << "Tab stays in the box";
        fill(box, c.full, int(c.full.size()));
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(inBox(box)) << "Shift+Tab stays in the box";
        if (c.returnReachesBox) {
            fill(box, c.full, int(c.full.size()));
            QSignalSpy returned(box.data(), &QLineEdit::returnPressed);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(returned.size(), 1) << "Return is eaten";
        }
        if (c.escapeCloses) {
            fill(box, c.full, int(c.full.size()));
            QTest::keyClick(box, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(window && window->isVisible()) << "Escape does not close";
        }
        closeWindowOf(box);
    }
}

namespace {
// The points box of a window, shown and usable as the points option leaves it.
QLineEdit *pointsBox(QLineEdit *box)
{
    box->setVisible(true);
    box->setEnabled(true);
    return box;
}
}

// With the Chinese input method on, "12.5" typed into an amount arrives as "12。5", digits may come
// full-width and a word may be committed: each character goes through the box's filter as if typed and
// is dropped where a typed key is, so an amount keeps its digits and refuses the full stop, full-width
// digits and words as its keys do. Boxes of digits, amounts and dates take no input method at all, so
// the keyboard's own digits and point reach them; nor do the receipt-number boxes, which take codes but
// keep whatever characters a commit brings, within their length.
TEST_F(FilteredBoxes, JudgeInputMethodTextAsTheKeysItIsMadeOf)
{
    struct Case {
        const char *name;
        std::function<QLineEdit *()> open;
        QString full;
        QString kept[3];  // what each of the commits leaves in the empty box
        bool takesInputMethod;
    };
    const QString commits[] = {QStringLiteral("12。5"), QStringLiteral("１２"), QStringLiteral("书")};
    const QStringList composing[] = {{QStringLiteral("12.5")}, {}, {QStringLiteral("s"), QStringLiteral("sh"), QStringLiteral("shu")}};
    const QString bill80(80, u'B');
    const Case cases[] = {
        {"temporary extension's due date", simDelayDate, QStringLiteral("2026-12-02"), {"1", "", ""}, false},
        {"batch reader search's from date, mode 3", [] { return redrSearchDate(3); }, QStringLiteral("2026-01-31"),
         {"1", "", ""}, false},
        {"keep days", keepDays, QStringLiteral("1234"), {"125", "", ""}, false},
        {"balance check's balance", balance, QStringLiteral("1234.56"), {"125", "", ""}, false},
        {"fine dialog's paid amount", [] { return lendFineBox(&frmLendFine::txtTrueFineExceed); },
         QStringLiteral("1000.00"), {"125", "", ""}, false},
        {"fine dialog's points", [] { return pointsBox(lendFineBox(&frmLendFine::txtCredit)); },
         QStringLiteral("1234"), {"125", "", ""}, false},
        {"fine dialog's bill number", [] { return lendFineBox(&frmLendFine::txtBillNo); }, bill80,
         {commits[0], commits[1], commits[2]}, false},
        {"violation list's bill number", voltFineBill, bill80, {commits[0], commits[1], commits[2]}, false},
        {"violation form's amount", [] { return voltEditBox(5); }, QStringLiteral("1000.00"), {"125", "", ""}, false},
        {"violation form's end date", [] { return voltEditBox(8); }, QStringLiteral("2026-05-31"), {"1", "", ""},
         false},
        {"violation form's points", [] { return pointsBox(voltEditBox(12)); }, QStringLiteral("1234"),
         {"125", "", ""}, false},
        {"violation form's bill number", [] { return voltEditBox(7); }, bill80,
         {commits[0], commits[1], commits[2]}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QLineEdit> box = c.open();
        ASSERT_TRUE(box);
        activate(box->window());
        fill(box, QString(), 0);
        ASSERT_EQ(QGuiApplication::focusObject(), box.data());
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod);
        for (int i = 0; i < 3; ++i) {
            fill(box, QString(), 0);
            testsupport::imeCommit(commits[i], composing[i]);
            EXPECT_EQ(box->text(), c.kept[i]) << "committed " << commits[i].toStdString();
        }
        // a full box takes no more; its whole text selected, a commit replaces it as a key does
        fill(box, c.full, int(c.full.size()));
        testsupport::imeCommit(c.full.left(1));
        EXPECT_EQ(box->text(), c.full);
        box->selectAll();
        testsupport::imeCommit(c.full.left(1));
        EXPECT_EQ(box->text(), c.full.left(1));
        closeWindowOf(box);
    }
}

namespace {
// Text put into the box as staff paste or drop it.
void pasteByKeys(QLineEdit *box) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }

void pasteByMenu(QLineEdit *box)
{
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box, &menuAsked);
    QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no context menu";
    QAction *paste = nullptr;
    for (QAction *entry : menu->actions())
        if (entry->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
            paste = entry;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    QApplication::processEvents();
}

void dropOn(QLineEdit *box)
{
    QMimeData data;
    data.setText(QGuiApplication::clipboard()->text());
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the box takes no drop";
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &drop);
}
}

// "12.5元" pasted into an amount stood until settling refused it: pasted and dropped text now goes in as
// the keys it is made of, each judged by the box's filter, line breaks and tabs left out; a pasted text
// over the box's whole text selected replaces it as a typed key does.
TEST_F(FilteredBoxes, JudgePastedAndDroppedTextAsTheKeysItIsMadeOf)
{
    const QString pasted[] = {QStringLiteral("12.5元"), QStringLiteral("１２"), QStringLiteral("12\r\n34"),
                              QStringLiteral("1\t2"), QString(2000, u'7')};
    struct Case {
        const char *name;
        std::function<QLineEdit *()> open;
        QString full;
        QString kept[5];  // what each text pasted leaves in the empty box
    };
    const QString bill80(80, u'B');
    const Case cases[] = {
        {"temporary extension's due date", simDelayDate, QStringLiteral("2026-12-02"), {"1", "", "1", "1", ""}},
        {"keep days", keepDays, QStringLiteral("1234"), {"125", "", "1234", "12", "7777"}},
        {"fine dialog's paid amount", [] { return lendFineBox(&frmLendFine::txtTrueFineExceed); },
         QStringLiteral("1000.00"), {"12.5", "", "1234", "12", "7777"}},
        {"fine dialog's points", [] { return pointsBox(lendFineBox(&frmLendFine::txtCredit)); },
         QStringLiteral("1234"), {"125", "", "1234", "12", "7777"}},
        {"fine dialog's bill number", [] { return lendFineBox(&frmLendFine::txtBillNo); }, bill80,
         {pasted[0], pasted[1], "1234", "12", QString(80, u'7')}},
        {"violation form's amount", [] { return voltEditBox(5); }, QStringLiteral("1000.00"),
         {"12.5", "", "1234", "12", "7777"}},
        {"violation form's end date", [] { return voltEditBox(8); }, QStringLiteral("2026-05-31"), {"1", "", "1", "1", ""}},
        {"violation form's points", [] { return pointsBox(voltEditBox(12)); }, QStringLiteral("1234"),
         {"125", "", "1234", "12", "7777"}},
    };
    const std::pair<const char *, void (*)(QLineEdit *)> ways[] = {
        {"Ctrl+V", pasteByKeys}, {"context menu", pasteByMenu}, {"drop", dropOn}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QLineEdit> box = c.open();
        ASSERT_TRUE(box);
        activate(box->window());
        for (const auto &[way, put] : ways) {
            SCOPED_TRACE(way);
            for (int i = 0; i < 5; ++i) {
                QGuiApplication::clipboard()->setText(pasted[i]);
                fill(box, QString(), 0);
                put(box);
                EXPECT_EQ(box->text(), c.kept[i]) << "pasted " << pasted[i].left(20).toStdString();
            }
        }
        QGuiApplication::clipboard()->setText(pasted[0]);
        fill(box, c.full, 0);
        box->selectAll();
        pasteByKeys(box);
        EXPECT_EQ(box->text(), c.kept[0]) << "pasted over the whole text";
        closeWindowOf(box);
    }
}
