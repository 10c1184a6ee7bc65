// Enter at a scanner desk: the notices the desk puts up after a return and at a reader's load run their
// own modal loops (the seam steps aside), and a Return key on the button that has the focus closes
// them, after which the desk's box takes the next scan.
#include "keyentry.h"
#include "modalscript.h"
#include "programfixture.h"

#include "cashbook/frmAccountE.h"
#include "cashbook/frmChkBalance.h"
#include "desk/deskglobals.h"
#include "desk/frmSetInfoShow.h"
#include "exports/frmExpTable.h"
#include "iteminfo/frmMarcNoSeek.h"
#include "lending/frmAttachment.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/frmFlexPrtStyle.h"
#include "readerinfo/frmRedrDetail.h"
#include "readerinfo/frmRedrSearch.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/frmPregKeepDays.h"
#include "dialogs/frmFindText.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNotices.h"
#include "dialogs/searchrows.h"
#include "settings/frmBarReadRule.h"
#include "settings/frmOption.h"
#include "settings/frmRuleEditNew.h"
#include "settings/frmRuleView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// What a modal window saw: its name, the focused widget's name and the notice text.
struct SeenModal {
    QString window;
    QString focus;
    QString text;
    bool closedByEnter = false;
};

// Runs the step with the real modal loops. Whenever a modal window is up, one Return key press goes to
// the widget that has the focus, as a scanner's Enter does; a window still up two seconds later is
// rejected, so that a failure cannot hang the test.
QList<SeenModal> pressEnterOnEveryModal(const std::function<void()> &step)
{
    QList<SeenModal> seen;
    QPointer<QWidget> current;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != current) {
            current = modal;
            since.restart();
            // the window manager activates a new modal window (the offscreen platform has none)
            if (QApplication::activeWindow() != modal)
                QApplication::setActiveWindow(modal);
            QWidget *focus = QApplication::focusWidget();
            const auto *msg = modal->findChild<QLabel *>(QStringLiteral("lblMsg"));
            seen.append({modal->objectName(), focus ? focus->objectName() : QString(), msg ? msg->text() : QString()});
            QTest::keyClick(focus ? focus : modal, Qt::Key_Return);
            seen.last().closedByEnter = !current || !current->isVisible();
        } else if (since.elapsed() > 2000) {
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
            else
                modal->close();
        }
    });
    const testsupport::RealBoxes realBoxes;
    poll.start();
    step();
    poll.stop();
    return seen;
}

class EnterAtTheDesk : public ProgramEndToEnd
{
protected:
    // After a notice the window manager hands the activation back to the desk; the box that then has
    // the focus takes the scan, characters and Enter.
    QLineEdit *focusedBox()
    {
        QApplication::processEvents();
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
};

TEST_F(EnterAtTheDesk, FetchNoticeAfterAReturnClosesOnEnterAndTheReturnBoxTakesTheNextScan)
{
    // 10000090 is on loan and its title has open fetch requests: its return hands it to one of them.
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    lendBySql(QStringLiteral("10000101"), certOf(cards[0]), -5, 10, QStringLiteral("0000000001"));
    start();
    if (HasFatalFailure())
        return;
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(w->m_intStatus, 1);
    QLineEdit *retBox = box("txtRetBookBarCode");
    retBox->setFocus();

    const QList<SeenModal> seen = pressEnterOnEveryModal([&] { scan(retBox, QStringLiteral("10000090")); });
    ASSERT_EQ(seen.size(), 1) << shown();
    EXPECT_EQ(seen[0].window, QStringLiteral("frmMsgBox"));
    EXPECT_EQ(seen[0].text, QStringLiteral("该书被委托，请上委托书架！"));
    EXPECT_EQ(seen[0].focus, QStringLiteral("cmdOK"));
    EXPECT_TRUE(seen[0].closedByEnter);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000090' and cert_id = 'D0040'"), "1")
        << "handed to the fetch request";

    QLineEdit *next = focusedBox();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QStringLiteral("txtRetBookBarCode"));
    platform::seam::clear();
    scan(next, QStringLiteral("10000101"));
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000101'"), "0") << shown();
}

TEST_F(EnterAtTheDesk, FetchedCopyListAtAReaderLoadClosesOnEnterAndTheLendBoxTakesTheNextScan)
{
    start();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(basZE1Main::gintShowDetl, 1);
    ASSERT_EQ(w->m_intStatus, 0);
    QLineEdit *card = box("txtRedrBarCode");
    card->setFocus();

    const QList<SeenModal> seen = pressEnterOnEveryModal([&] { scan(card, QStringLiteral("R0000017")); });
    ASSERT_EQ(seen.size(), 1) << shown();
    EXPECT_EQ(seen[0].window, QStringLiteral("frmFindList"));
    EXPECT_EQ(seen[0].focus, QStringLiteral("cmdOK"));
    EXPECT_TRUE(seen[0].closedByEnter);
    ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0017")) << shown();

    QLineEdit *next = focusedBox();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QStringLiteral("txtLendBookBarCode"));
    platform::seam::clear();
    scan(next, QStringLiteral("10000101"));
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000101'"), "D0017") << shown();
}

// The reservation search cell searches on Enter with its editor open or closed: a cell reached by Tab,
// or left holding its text after a search, is not yet being edited.
TEST_F(EnterAtTheDesk, TheReservationSearchCellSearchesOnEnterWithItsEditorOpenOrNot)
{
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    start();
    if (HasFatalFailure())
        return;
    QTest::keyClick(w, Qt::Key_F4);
    ASSERT_EQ(w->m_intStatus, 3);
    scan(box("txtRedrBarCode"), cards[0]);
    ASSERT_TRUE(w->txtPregBookCallNo->isEnabled()) << shown();
    const int kind = w->lblCallNo->findText(QStringLiteral("索书号"));
    ASSERT_GE(kind, 0);
    w->lblCallNo->setCurrentIndex(kind);
    const QString notFound = scalar("select msg_content from msg_mst where msg_id = 'IBM001'");
    for (const bool editorOpen : {false, true}) {
        SCOPED_TRACE(editorOpen ? "editor open" : "editor closed");
        platform::seam::clear();
        testsupport::enterInValueCell(w->txtPregBookCallNo, QStringLiteral("NO/SUCH0"), editorOpen,
                                      [&](const QString &text) { dialogs::setCellValue(w->txtPregBookCallNo, text); });
        EXPECT_EQ(testsupport::boxTexts(), QStringList{notFound});
    }
}

// Every dialog whose buttons were made not to take Enter from a text box, and the desk's own buttons:
// Return on a focused button does what its click does; Enter in a text box presses no button (frmMsg's
// hidden box included, so its notice stays up under a scanner's Enter).
struct Shown {
    QWidget *window;
    QLineEdit *box;  // a text box of the window, or nullptr
};
// The first named text box of the dialog that takes the focus.
QLineEdit *firstBox(QDialog *d)
{
    for (QLineEdit *e : d->findChildren<QLineEdit *>())
        if (e->isVisibleTo(d) && e->isEnabled() && e->focusPolicy() != Qt::NoFocus && !e->objectName().isEmpty())
            return e;
    return nullptr;
}

TEST_F(EnterAtTheDesk, ReturnOnAFocusedButtonClicksItAndEnterInATextBoxPressesNothing)
{
    start();
    if (HasFatalFailure())
        return;
    struct Case {
        const char *name;
        std::function<Shown()> make;
        const char *button;  // pressed with Return
        bool closes;         // its click closes the dialog
        bool boxClosesWindow = false;  // Enter in the box closes the window by its own rule (no button)
    };
    QList<QPointer<QWidget>> made;
    // The desk in reservation mode with a reader who has open reservations, one of them selected.
    auto reservationDesk = [this]() -> Shown {
        if (w->m_intStatus != 3) {
            QTest::keyClick(w, Qt::Key_F4);
            scan(box("txtRedrBarCode"), QStringLiteral("R0000001"));
        }
        EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001")) << shown();
        EXPECT_GT(w->vsPreg->rows(), 1) << shown();
        w->vsPreg->setRowSelected(1, true);
        w->vsPreg_Click();
        return Shown{w, nullptr};
    };
    const Case cases[] = {
        // the desk is a plain window: a focused button takes Return all the same
        {"desk, book search", reservationDesk, "cmdSeekBook", false},
        {"desk, reservation cancel (its question left to Cancel)", reservationDesk, "cmdPregCancel", false},
        {"fetch and reservation notice", [] { return Shown{frmMsgBox::instance(), nullptr}; }, "cmdOK", true},
        {"fetched-copy list", [] { return Shown{frmFindList::instance(), nullptr}; }, "cmdOK", true},
        {"simple cataloguing", [] { frmJBM *d = frmJBM::instance(); return Shown{d, d->txtBookInfo[0]}; }, "cmdOK", true},
        {"message, OK", [] { frmMsg *d = frmMsg::instance(); return Shown{d, d->txtMsg}; }, "OKButton", true},
        {"message, Cancel", [] { frmMsg *d = frmMsg::instance(); return Shown{d, d->txtMsg}; }, "CancelButton", true},
        {"find text, Cancel not the default Find", [] { return Shown{frmFindText::instance(), nullptr}; }, "cmdCancel", true},
        {"cash-book balance check", [] { auto *d = new cashbook::frmChkBalance; return Shown{d, firstBox(d)}; }, "cmdCancel", true},
        {"fine bill detail", [] { auto *d = new cashbook::frmAccountE(nullptr, QStringLiteral("Ein"), {});
                                  return Shown{d, nullptr}; }, "cmdLst", false},
        {"batch reader search", [] { auto *d = readerinfo::frmRedrSearch::instance(); return Shown{d, d->txtFrom}; },
         "cmdExit", true},
        {"reader details", [] { auto *d = readerinfo::frmRedrDetail::instance(); return Shown{d, d->txtRedrField[0]}; },
         "cmdExit", true, true},
        {"barcode reading rules", [] { auto *d = frmBarReadRule::instance(); return Shown{d, firstBox(d)}; }, "cmdCancel",
         true},
        {"rule editor", [] { auto *d = frmRuleEditNew::instance(); return Shown{d, firstBox(d)}; }, "cmdCancel", true},
        {"print columns", [] { return Shown{printing::frmFlexPrtCustom::instance(), nullptr}; }, "cmdCancel", true},
        // Enter in the keep days confirms by the box's own rule
        {"reservation keep days", [] { auto *d = frmPregKeepDays::instance();
                                       d->lblToday->setText(QStringLiteral("2026-03-01"));
                                       d->lblMaxKeepDays->setText(QStringLiteral("10"));
                                       d->txtPregKeepDays->setText(QStringLiteral("5"));
                                       return Shown{d, d->txtPregKeepDays}; }, "cmdCancel", true, true},
        {"attachments at a lend", [] { auto *d = frmAttachment::instance(); return Shown{d, d->txtAttachment}; }, "cmdCancel",
         true},
        {"reservation shelf", [] { auto *d = frmPregBrowse::instance(); return Shown{d, d->txtFind}; }, "cmdExit", true},
        {"call-number search", [] { return Shown{frmBookSeek::instance(), nullptr}; }, "cmdCancel", true},
        {"copy and location choice", [] { auto *d = frmPregSelect::instance(); return Shown{d, d->txtField1}; },
         "cmdCancel", true},
        {"reader-type rights", [] { auto *d = readerinfo::frmRedrRight::instance(); d->LoadReaderTypeRights();
                                    return Shown{d, d->txtReaderType[0]}; }, "cmdOK", true},
        // a typed name enables OK, which Enter in the name box must not press
        {"export target table", [] { auto *d = new basExport::frmExpTable;
                                     d->txtTable->setText(QStringLiteral("T1"));
                                     return Shown{d, d->txtTable}; }, "cmdCancel", true},
        {"settings, sound search", [] { auto *d = frmOption::instance(); d->sstOption->setCurrentIndex(1);
                                        return Shown{d, d->txtSearch}; }, "cmdExit", true},
        {"rule viewer", [] { auto *d = frmRuleView::instance(); d->Form_Load(); return Shown{d, d->txtField[0]}; },
         "cmdSearch", false},
        {"reader panel fields", [] { return Shown{frmSetInfoShow::instance(), nullptr}; }, "cmdCancel", true},
        {"grid style", [] { return Shown{printing::frmFlexPrtStyle::instance(), nullptr}; }, "cmdCancel", true},
        {"MARC-number search", [] { return Shown{iteminfo::frmMarcNoSeek::instance(), nullptr}; }, "cmdCancel", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Enter in the text box: no button pressed, the dialog up unless the box's own rule closes it
        Shown s = c.make();
        const bool desk = s.window == w;
        if (!desk)
            made << s.window;
        s.window->show();
        QApplication::setActiveWindow(s.window);
        const testsupport::ButtonClicks clicks(s.window);
        if (s.box) {
            s.box->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), s.box);
            QTest::keyClick(s.box, Qt::Key_Return);
            EXPECT_EQ(clicks.clicked(), QStringList());
            EXPECT_EQ(s.window->isVisible(), !c.boxClosesWindow);
            if (c.boxClosesWindow) {
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                s = c.make();
                made << s.window;
                s.window->show();
                QApplication::setActiveWindow(s.window);
            }
        }
        // Return on the focused button: its click, once
        auto *button = s.window->findChild<QPushButton *>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        QSignalSpy clicked(button, &QPushButton::clicked);
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(clicked.count(), 1);
        if (c.closes)
            EXPECT_FALSE(s.window->isVisible());
        if (!desk && s.window->isVisible())
            s.window->hide();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const QPointer<QWidget> &d : made) {
        QWidget *form = d.data();
        if (form)
            basLibCommon::UnloadForm(form);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setActiveWindow(w);
}

}
