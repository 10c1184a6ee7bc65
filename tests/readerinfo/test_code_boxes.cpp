// Cards and readers' numbers scanned into the reader window and its batch search while a Chinese input
// method is on: those boxes take no input method, as the desk's reader box does, so the scanner's keys
// reach them as they are and a code the method commits all the same arrives whole; the name kind keeps
// the method for the names typed there.
#include "readerinfofixture.h"
#include "activation.h"
#include "imeasked.h"
#include "imecommit.h"
#include "press.h"

#include "controls/spreadsheet.h"
#include "readerinfo/frmRedrSearch.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace readerinfo;
using testsupport::ReaderInfoTest;

namespace {
class ReaderCodeBoxes : public ReaderInfoTest
{
protected:
    void TearDown() override
    {
        if (frmRedrSearch::exists())
            frmRedrSearch::unload();
        ReaderInfoTest::TearDown();
    }
};
}

TEST_F(ReaderCodeBoxes, TheLookupBoxTakesNoInputMethodForCardsAndReadersNumbers)
{
    const QString card = scalar("select min(redr_cert_id) from reader_cert where cert_id = 'D0001'");
    const QString idCard = scalar("select id_card from reader where cert_id = 'D0001'");
    const QString name = scalar("select name from reader where cert_id = 'D0001'");
    ASSERT_FALSE(card.isEmpty() || idCard.isEmpty() || name.isEmpty());
    const struct {
        const char *kind;
        int index;
        QString code;
        QStringList composing;
        bool takesInputMethod;
        QStringList found;
    } cases[] = {
        {"card barcode", 0, card, {}, false, {"D0001"}},
        {"reader number", 1, "D0001", {}, false, {"D0001"}},
        {"identity card", 2, idCard, {}, false, {"D0001"}},
        {"name", 3, name, {"lilei", name}, true,
         column(QString("select cert_id from reader where name like '%1%' order by cert_id").arg(name))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        frmRedrInfo *w = open();
        w->show();
        QApplication::setActiveWindow(w);
        w->cboQuery->setCurrentIndex(c.index);
        w->txtQuery->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusObject(), w->txtQuery);
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod);
        testsupport::imeCommit(c.code, c.composing);
        EXPECT_EQ(w->txtQuery->text(), c.code);
        QTest::keyClick(w->txtQuery, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(listed(w), c.found);
        EXPECT_EQ(testsupport::boxTexts(), QStringList());
        frmRedrInfo::unload();
    }
}

// The range boxes of the batch search take a card barcode or a reader number at each end.
TEST_F(ReaderCodeBoxes, TheRangeBoxesOfTheBatchSearchTakeNoInputMethod)
{
    frmRedrSearch *s = frmRedrSearch::instance();
    s->idxCbo = 1;
    s->txtCbo.clear();
    QList<bool> answers;
    QStringList arrived, found;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *w = qobject_cast<frmRedrSearch *>(d);
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        testsupport::clickBox(w->optSel[1]);
        for (QLineEdit *box : {w->txtFrom, w->txtTo}) {
            box->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusObject(), box);
            answers << testsupport::focusTakesInputMethod();
            testsupport::imeCommit(box == w->txtFrom ? QStringLiteral("R0000001") : QStringLiteral("R0000003"));
            arrived << box->text();
        }
        w->cmdQuery->click();
        QApplication::processEvents();
        for (int r = 1; r <= w->spdQueryResult->maxRows(); ++r)
            found << w->spdQueryResult->text(3, r);
    });
    s->Open();
    EXPECT_EQ(answers, (QList<bool>{false, false}));
    EXPECT_EQ(arrived, (QStringList{"R0000001", "R0000003"}));
    EXPECT_EQ(found, (QStringList{"D0001", "D0002", "D0003"}));
}

// The condition cells of the batch search: the reader's number, the card's barcode, the identity card
// and the other number are codes, searched as the method commits them; the name keeps the method.
TEST_F(ReaderCodeBoxes, TheCodeConditionsOfTheBatchSearchTakeNoInputMethod)
{
    exec("update reader set code06 = 'QT20240017' where cert_id = 'D0001'");
    const QString card = scalar("select min(redr_cert_id) from reader_cert where cert_id = 'D0001'");
    const QString idCard = scalar("select id_card from reader where cert_id = 'D0001'");
    const QString name = scalar("select name from reader where cert_id = 'D0001'");
    ASSERT_FALSE(card.isEmpty() || idCard.isEmpty() || name.isEmpty());
    struct Case {
        const char *condition;
        int row;  // the sheet's row less one
        QString code;
        QStringList composing;
        bool takesInputMethod;
    };
    const Case cases[] = {
        {"reader number", 0, "D0001", {}, false},
        {"card barcode", 1, card, {}, false},
        {"name", 2, name, {"lilei", name}, true},
        {"identity card", 3, idCard, {}, false},
        {"other number", 9, "QT20240017", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        frmRedrSearch *s = frmRedrSearch::instance();
        s->idxCbo = -1;
        s->txtCbo.clear();
        bool takes = !c.takesInputMethod;
        QString arrived;
        QStringList found;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *w = qobject_cast<frmRedrSearch *>(d);
            ASSERT_NE(w, nullptr);
            QApplication::setActiveWindow(w);
            QTableView *view = w->spdRedrQuery->view();
            // the cell chosen, then typed into: the first key reaches the view, which opens the editor
            view->setFocus();
            view->setCurrentIndex(view->model()->index(c.row, 0));
            QApplication::processEvents();
            takes = testsupport::focusTakesInputMethod();
            if (takes) {
                testsupport::imeCommit(c.code, c.composing);
            } else {
                // no composition where the platform is told none is taken: the keys come as typed
                for (const QChar ch : c.code)
                    QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            }
            QWidget *editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && editor != view) << "no editor opened";
            EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod) << "the editor";
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                arrived = line->text();
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            for (int r = 1; r <= w->spdQueryResult->maxRows(); ++r)
                found << w->spdQueryResult->text(3, r);
        });
        s->Open();
        EXPECT_EQ(takes, c.takesInputMethod);
        EXPECT_EQ(arrived, c.code);
        EXPECT_TRUE(found.contains(QStringLiteral("D0001"))) << qPrintable(found.join(u','));
        frmRedrSearch::unload();
    }
}

// The platform is asked again as the worker moves between the condition cells, and when he comes back
// to the window: what it holds is the chosen cell's answer, a name's or a code's.
TEST_F(ReaderCodeBoxes, ThePlatformFollowsTheChosenConditionCell)
{
    frmRedrSearch *s = frmRedrSearch::instance();
    s->idxCbo = -1;
    s->txtCbo.clear();
    QList<bool> heard;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *w = qobject_cast<frmRedrSearch *>(d);
        ASSERT_NE(w, nullptr);
        testsupport::activate(w);
        QTableView *view = w->spdRedrQuery->view();
        const QModelIndex name = view->model()->index(2, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(name).center());
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusObject(), view);
        ASSERT_EQ(view->currentIndex().row(), 2);
        heard << testsupport::platformTakesInputMethod();  // the name
        QTest::keyClick(view, Qt::Key_Down);
        heard << testsupport::platformTakesInputMethod();  // the identity card
        QTest::keyClick(view, Qt::Key_Up);
        heard << testsupport::platformTakesInputMethod();  // the name again
        testsupport::comeBackTo(w);
        ASSERT_EQ(QGuiApplication::focusObject(), view);
        heard << testsupport::platformTakesInputMethod();  // back in the window, on the name
        w->cmdExit->click();
    });
    s->Open();
    EXPECT_EQ(heard, (QList<bool>{true, false, true, true}));
}
