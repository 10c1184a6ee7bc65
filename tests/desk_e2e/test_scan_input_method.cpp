// Codes scanned at the desk while the Chinese input method is on: the copy boxes and the single box take
// no input method, so the scanner's keys reach them as they are; the reader box takes it only while a
// name is typed behind "N " (or where a key kind the lookup tries is the name), and never where typing
// by hand is refused; a code the method commits arrives whole.
#include "activation.h"
#include "imeasked.h"
#include "imecommit.h"
#include "programfixture.h"

#include "desk/deskglobals.h"
#include "settings/frmOption.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class ScanWithInputMethod : public ProgramEndToEnd
{
protected:
    // The box given the focus, as the desk gives it: does it take the input method?
    bool takesInputMethod(QLineEdit *b)
    {
        QApplication::setActiveWindow(w);
        b->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusObject(), b) << qPrintable(b->objectName());
        return testsupport::focusTakesInputMethod();
    }
    // The code committed by the input method into the box, then the scanner's Return.
    void commitAndEnter(QLineEdit *b, const QString &code)
    {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << qPrintable(b->objectName());
        b->setFocus();
        ASSERT_EQ(QGuiApplication::focusObject(), b);
        testsupport::imeCommit(code);
        QTest::keyClick(b, Qt::Key_Return);
        QApplication::processEvents();
    }
    int loans(const QString &copy, const QString &cert)
    {
        return scalar("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no where i.bar_code = '"
                      + copy + "' and l.cert_id = '" + cert + "'")
            .toInt();
    }
};

TEST_F(ScanWithInputMethod, CopyBoxesTakeNoneAndCommittedCodesArriveWhole)
{
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    const QString cert = certOf(cards[0]);
    const QString copy = QStringLiteral("10000004");  // on the shelf

    EXPECT_FALSE(takesInputMethod(box("txtRedrBarCode"))) << "an empty reader box waits for a card";
    commitAndEnter(box("txtRedrBarCode"), cards[0]);
    ASSERT_EQ(basZE1Main::gstrCurCertId, cert) << shown();
    EXPECT_FALSE(takesInputMethod(box("txtLendBookBarCode")));
    commitAndEnter(box("txtLendBookBarCode"), copy);
    EXPECT_EQ(loans(copy, cert), 1) << shown();

    w->pSetRetMode();
    QApplication::processEvents();
    EXPECT_FALSE(takesInputMethod(box("txtRetBookBarCode")));
    platform::seam::clear();
    commitAndEnter(box("txtRetBookBarCode"), copy);
    EXPECT_EQ(loans(copy, cert), 0) << shown();

    w->pSetSimLendMode();
    QApplication::processEvents();
    EXPECT_FALSE(takesInputMethod(box("txtSimBarCode"))) << "an empty single box waits for a code";
    QTest::keyClicks(box("txtSimBarCode"), QStringLiteral("n "));
    EXPECT_FALSE(testsupport::focusTakesInputMethod()) << "the single box finds no names, not even behind the prefix";
}

// With typing by hand allowed, a worker types a reader's name behind "N ", thinks better of it, empties
// the box and scans the next reader's card with the method still on: the card loads its reader.
TEST_F(ScanWithInputMethod, AfterANameIsClearedTheNextCardLoadsItsReader)
{
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    const QString name = scalar("select r.name from reader r join reader_cert c on c.cert_id = r.cert_id "
                                "where c.redr_cert_id = '" + cards[0] + "'");
    QLineEdit *reader = box("txtRedrBarCode");
    EXPECT_FALSE(takesInputMethod(reader));
    QTest::keyClicks(reader, QStringLiteral("N "));
    EXPECT_TRUE(testsupport::focusTakesInputMethod()) << "the name prefix asks for the method";
    testsupport::imeCommit(name, {QStringLiteral("zhang"), name});
    EXPECT_EQ(reader->text(), QStringLiteral("N ") + name);
    reader->selectAll();
    QTest::keyClick(reader, Qt::Key_Backspace);
    ASSERT_TRUE(reader->text().isEmpty());
    EXPECT_FALSE(testsupport::focusTakesInputMethod()) << "the emptied box takes codes again";
    commitAndEnter(reader, cards[0]);
    EXPECT_EQ(basZE1Main::gstrCurCertId, certOf(cards[0])) << shown();
}

// Where the desk's key kind makes every entry a name, the empty box keeps the method.
TEST_F(ScanWithInputMethod, WhereEveryEntryIsANameTheReaderBoxKeepsTheMethod)
{
    deskSetting("RedrChkBar", QStringLiteral("2"));
    start();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(takesInputMethod(box("txtRedrBarCode")));
}

TEST_F(ScanWithInputMethod, WhereTypingIsRefusedTheReaderAndSingleBoxesTakeNone)
{
    deskSetting("ReadBar", QStringLiteral("1"));
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(takesInputMethod(box("txtRedrBarCode")));
    // a commit comes in one burst, as a scan does: no sign of typing by hand
    commitAndEnter(box("txtRedrBarCode"), cards[0]);
    EXPECT_EQ(basZE1Main::gstrCurCertId, certOf(cards[0])) << shown();

    w->pSetSimLendMode();
    QApplication::processEvents();
    EXPECT_FALSE(takesInputMethod(box("txtSimBarCode")));
}

// The reader box is asked again as the worker types the name prefix and empties the box, and when the
// settings' 确定 changes the key kinds: back at the desk the platform holds the box's new answer. A card
// committed under kinds of numbers arrives whole; a name is composed where a kind the lookup tries is
// the name, and found under the third kind.
TEST_F(ScanWithInputMethod, TheReaderBoxFollowsThePrefixAndTheKindsChosenInTheSettings)
{
    start();
    if (HasFatalFailure())
        return;
    // readers given names no other reader bears, so a name finds one
    const QStringList cards = plainReaderCards(5);
    ASSERT_FALSE(cards.isEmpty());
    const char *const names[] = {"甄一", "甄二", "甄三", "甄四", "甄五"};
    for (int i = 0; i < cards.size(); ++i)
        exec(QStringLiteral("update reader set name = '%1' where cert_id = '%2'")
                 .arg(QString::fromUtf8(names[i]), certOf(cards[i])));
    QLineEdit *reader = box("txtRedrBarCode");
    EXPECT_FALSE(takesInputMethod(reader));
    QTest::keyClicks(reader, QStringLiteral("N "));
    EXPECT_TRUE(testsupport::platformTakesInputMethod()) << "the name prefix asks again";
    reader->selectAll();
    QTest::keyClick(reader, Qt::Key_Backspace);
    EXPECT_FALSE(testsupport::platformTakesInputMethod()) << "the emptied box asks again";

    enum { Barcode = 0, CertNo = 1, Name = 2, None = -1 };
    const struct {
        const char *name;
        int first, second, third;
        bool takes;
    } rows[] = {
        {"a second kind of numbers", Barcode, CertNo, None, false},
        {"the name as second kind", Barcode, Name, None, true},
        {"a third kind left behind an emptied second", Barcode, None, Name, false},
        {"the name as first kind", Name, None, None, true},
        {"the name as third kind", Barcode, CertNo, Name, true},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString card = cards[n++ % cards.size()];
        const QString cert = certOf(card);
        const QString name = scalar("select name from reader where cert_id = '" + cert + "'");
        ASSERT_FALSE(name.isEmpty());
        platform::seam::queueDialog([&row](QDialog *d) {
            auto *f = qobject_cast<frmOption *>(d);
            ASSERT_NE(f, nullptr);
            QApplication::setActiveWindow(f);
            f->cboRedrChkBar->setCurrentIndex(row.first);
            // a third kind is chosen behind a second one, which the worker may empty afterwards
            f->cboRedrChkBar2->setCurrentIndex(row.third == None ? row.second : CertNo);
            f->cboRedrChkBar3->setCurrentIndex(row.third);
            if (row.third != None && row.second != CertNo)
                f->cboRedrChkBar2->setCurrentIndex(row.second);
            f->cmdOK->click();
        });
        // from the reader box to the settings and back
        reader->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusObject(), reader);
        w->cmdBar_ItemClick(QStringLiteral("mnuOption"));
        ASSERT_EQ(basZE1Main::gintRedrChkBar3, row.third);
        testsupport::activate(w);
        ASSERT_EQ(QGuiApplication::focusObject(), reader);
        EXPECT_EQ(testsupport::platformTakesInputMethod(), row.takes) << "asked again back at the desk";
        EXPECT_EQ(testsupport::focusTakesInputMethod(), row.takes);
        if (row.takes)
            testsupport::imeCommit(name, {QStringLiteral("x"), name});
        else
            testsupport::imeCommit(card);
        EXPECT_EQ(reader->text(), row.takes ? name : card);
        if (&row != std::end(rows) - 1) {
            // the worker thinks better of it: a loaded reader would take the keyboard to the copy box
            reader->selectAll();
            QTest::keyClick(reader, Qt::Key_Backspace);
            continue;
        }
        // the name found under the third kind
        QTest::keyClick(reader, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(basZE1Main::gstrCurCertId, cert) << shown();
    }
}

// The single box finds copies and cards, never names: whatever the key kinds, a card scanned with
// pinyin on arrives whole and loads its reader.
TEST_F(ScanWithInputMethod, TheSingleBoxTakesACardWholeWhateverTheKinds)
{
    deskSetting("RedrChkBar2", QStringLiteral("2"));
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    w->pSetSimLendMode();
    QApplication::processEvents();
    QLineEdit *single = box("txtSimBarCode");
    EXPECT_FALSE(takesInputMethod(single));
    commitAndEnter(single, cards[0]);
    EXPECT_EQ(basZE1Main::gstrCurCertId, certOf(cards[0])) << shown();
}
}
