// The reservation's title search while a Chinese input method is on: a row of the copy's own numbers
// takes no input method, as the desk's copy boxes do, so a scanned code reaches it as it is and one the
// method commits all the same arrives whole; a row of a title kind keeps the method for the names.
#include "pregdeskfixture.h"
#include "imecommit.h"

#include <QScopeGuard>

namespace {
class ReservationCodeBoxes : public SeekAtTheDesk
{
};
}

TEST_F(ReservationCodeBoxes, RowsOfTheCopysNumbersTakeNoInputMethod)
{
    exec("update indi_acct set bar_code = 'TS9300006' where prop_no = 'P9300006'");
    exec("update item set bar_code = 'TS9300006' where prop_no = 'P9300006'");
    frmBookSeek *seek = frmBookSeek::instance();
    seek->show();
    QApplication::processEvents();
    seek->activateWindow();
    QApplication::setActiveWindow(seek);
    QApplication::processEvents();
    const auto hide = qScopeGuard([seek] { seek->hide(); });
    struct Case {
        const char *name;
        const char *kind;
        int row;
        QString code;
        QStringList composing;
        bool takesInputMethod;
        const char *hits;  // the call numbers the search lists
    };
    const Case cases[] = {
        {"财产号", "财产号", 0, "P9300006", {}, false, "2"},
        {"条码号 with letters", "条码号", 3, "TS9300006", {}, false, "2"},
        {"题名", "题名", 1, "两个索书号", {"liangge", "两个", "两个suoshuhao", "两个索书号"}, true, "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        for (int i = 0; i < 5; ++i)
            seek->setValue(i, QString());
        seek->cboIndex[c.row]->setCurrentIndex(seek->cboIndex[c.row]->findText(QString::fromUtf8(c.kind)));
        seek->cboIndex_Click(c.row);
        seek->lblRecNum->setText(QStringLiteral("-"));
        seek->cboOperator[c.row]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(seek->cboOperator[c.row], Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && seek->txtValue[c.row]->isAncestorOf(focus));
        ASSERT_NE(QGuiApplication::focusObject(), nullptr);
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod);
        testsupport::imeCommit(c.code, c.composing);
        EXPECT_EQ(seek->txtValue[c.row]->isEditing() ? seek->txtValue[c.row]->editText() : seek->value(c.row), c.code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(seek->lblRecNum->text(), QString::fromUtf8(c.hits));
        EXPECT_EQ(testsupport::boxTexts(), QStringList());
    }
    platform::seam::clear();
}

// The desk's own search cell in reservation mode, under each kind of the copy's numbers and under the
// title: a code the method commits (letters, digits, a call number with its "/") is searched as typed
// and lists the title's hits; a title's name keeps the method.
TEST_F(ReservationCodeBoxes, TheDesksSearchCellTakesNoInputMethodUnderTheCopysNumbers)
{
    exec("update indi_acct set bar_code = 'TS9300006' where prop_no = 'P9300006'");
    exec("update item set bar_code = 'TS9300006' where prop_no = 'P9300006'");
    const QString callNo = scalar("select call_no from item where prop_no = 'P9300006'");
    ASSERT_FALSE(callNo.isEmpty());
    readerOnScreen();
    if (HasFatalFailure())
        return;
    struct Case {
        const char *kind;
        QString code;
        QStringList composing;
        bool takesInputMethod;
    };
    const Case cases[] = {
        {"索书号", callNo, {}, false},
        {"财产号", "P9300006", {}, false},
        {"条码号", "TS9300006", {}, false},
        {"题名", "两个索书号", {"liangge", "两个", "两个suoshuhao", "两个索书号"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        platform::seam::clear();
        QStringList seen;
        recordDialog(seen);
        w->lblCallNo->setCurrentIndex(w->lblCallNo->findText(QString::fromUtf8(c.kind)));
        w->txtPregBookCallNo->setText(1, 1, QString());
        // the worker is back at the desk after the last search's dialog
        QApplication::setActiveWindow(w);
        reservations::txtPregBookCallNo_Click(w);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && w->txtPregBookCallNo->isAncestorOf(focus));
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod);
        testsupport::imeCommit(c.code, c.composing);
        EXPECT_EQ(w->txtPregBookCallNo->isEditing() ? w->txtPregBookCallNo->editText() : w->txtPregBookCallNo->text(1, 1),
                  c.code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(testsupport::boxTexts(), QStringList()) << "the search found nothing";
        EXPECT_EQ(seen.size(), 1) << qPrintable(seen.join(u','));
    }
    platform::seam::clear();
}
