// Every box that filters typed keys keeps the keyboard: Tab and Shift+Tab leave it, Delete deletes,
// Return reaches the box and Escape closes a window with a cancel button, whatever the box holds; and
// only the characters typed are judged, against the text they would leave.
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

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

}

class FilteredBoxes : public testsupport::CodeTablesDesk
{
};

TEST_F(FilteredBoxes, LetTheKeyboardThroughAndJudgeOnlyTypedCharacters)
{
    const QString bill80(80, u'B');
    const FilteredBox boxes[] = {
        {"temporary extension's due date",
         [] {
             frmSimDelay *d = frmSimDelay::instance();
             d->txtDelay[1]->setText(QStringLiteral("2026-12-02"));
             d->show();
             return d->txtDelay[2];
         },
         QStringLiteral("2026-12-02"), "a2x0/2", "202", true, true},
        {"batch reader search's from date, mode 3", [] { return redrSearchDate(3); }, QStringLiteral("2026-01-31"),
         "3a2", "2", true, true},
        {"batch reader search's from date, mode 4", [] { return redrSearchDate(4); }, QStringLiteral("2025-12-01"),
         "19", "19", true, true},
        {"keep days",
         [] {
             frmPregKeepDays *d = frmPregKeepDays::instance();
             d->show();
             return d->txtPregKeepDays;
         },
         QStringLiteral("1234"), "7.x8", "78", false, true},
        {"balance check's balance",
         [] {
             auto *d = new cashbook::frmChkBalance;
             d->setAttribute(Qt::WA_DeleteOnClose);
             d->show();
             return d->txtBalance[0];
         },
         QStringLiteral("1234.56"), "12.3.4a", "12.34", true, false},
        {"fine dialog's paid amount",
         [] {
             frmLendFine::instance()->show();
             return frmLendFine::instance()->txtTrueFineExceed;
         },
         QStringLiteral("1000.00"), "5中.5", "5.5", true, false},
        {"fine dialog's bill number",
         [bill80] {
             frmLendFine::instance()->show();
             return frmLendFine::instance()->txtBillNo;
         },
         bill80, "a-1", "a-1", true, false},
        {"violation list's bill number",
         [] {
             frmVoltFine::instance()->show();
             return frmVoltFine::instance()->txtBillNoVolt;
         },
         bill80, "x y", "x y", true, false},
        {"violation form's end date",
         [] {
             basZE1Main::gstrCurCertId = QStringLiteral("D0071");
             frmVoltEdit *e = frmVoltEdit::instance();
             e->m_meVoltDeal = 0;
             e->Form_Load();
             e->show();
             return e->txtRedrVolt[8];
         },
         QStringLiteral("2026-05-31"), "2026-13", "2026-1", true, false},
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
        if (window) {
            window->hide();
            QWidget *form = window.data();
            basLibCommon::UnloadForm(form);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
