// Odd terms in the operation-log search's record, property, reader and data boxes: nothing found and
// nothing said, never a failed statement. Input-method text in the log windows' date and time boxes.
#include "deskfixture.h"
#include "imecommit.h"

#include "badterms.h"
#include "controls/spreadsheet.h"
#include "logs/frmLTLog.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/logpanel.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

using testsupport::BadTerms;
using testsupport::FailureShown;

namespace {
class LogBadInput : public testsupport::DeskTest
{
protected:
    void TearDown() override
    {
        if (frmLogSearch::exists())
            frmLogSearch::unload();
        if (frmLogStat::exists())
            frmLogStat::unload();
        if (frmLTLog::exists())
            frmLTLog::unload();
        DeskTest::TearDown();
    }
};
}

TEST_F(LogBadInput, SearchBoxesFindNothing)
{
    frmLogSearch::ShowModeless(nullptr, QString());
    frmLogSearch *s = frmLogSearch::instance();
    QApplication::processEvents();
    logs::LogPanel *p = s->Frame1;
    p->DTPicker1[0]->setDate(QDate::fromString(day(-9), "yyyy-MM-dd"));
    p->DTPicker1[1]->setDate(QDate::fromString(day(0), "yyyy-MM-dd"));
    s->Toolbar1_ButtonClick("go");
    ASSERT_GT(s->spdLog->maxRows(), 0);
    QLineEdit *const boxes[] = {p->txtMarc, p->txtPropNo, p->txtCertId, p->txtData[0], p->txtData[1], p->txtData[2]};
    for (const auto &t : BadTerms()) {
        for (QLineEdit *box : boxes) {
            for (QLineEdit *b : boxes)
                b->clear();
            box->setText(t.text);
            platform::seam::clear();
            s->Toolbar1_ButtonClick("go");
            const std::string where = std::string(t.name) + " in " + box->objectName().toStdString();
            EXPECT_FALSE(FailureShown()) << where << ": " << DeskTest::boxes();
            EXPECT_EQ(testsupport::boxTexts(), QStringList()) << where;
            // a record number filters only at its full ten characters
            if (box != p->txtMarc || t.text.trimmed().size() == 10)
                EXPECT_EQ(s->spdLog->maxRows(), 0) << where;
        }
    }
}

// The date and time boxes of the lending log, the log search and the log statistics take digits only:
// they take no input method, and text committed to them all the same goes into the field at the caret
// as the same keys typed would: a word or full-width digits change nothing, digits type over a field.
TEST_F(LogBadInput, DateBoxesTakeInputMethodTextAsTypedKeys)
{
    frmLTLog *ltlog = frmLTLog::instance();
    ltlog->show();
    frmLogSearch::ShowModeless(nullptr, QString());
    frmLogStat::ShowModeless(nullptr, QString());
    QApplication::processEvents();
    logs::LogPanel *search = frmLogSearch::instance()->Frame1, *stat = frmLogStat::instance()->Frame1;
    QDateTimeEdit *const boxes[] = {ltlog->dtpFrom, ltlog->dtpFromTime, ltlog->dtpTo, ltlog->dtpToTime,
                                    search->DTPicker1[0], search->DTPicker1[1], stat->DTPicker1[0], stat->DTPicker1[1]};
    for (QDateTimeEdit *box : boxes) {
        SCOPED_TRACE(box->window()->objectName().toStdString() + "." + box->objectName().toStdString());
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusObject(), box);
        EXPECT_FALSE(testsupport::focusTakesInputMethod());
        QLineEdit *edit = box->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const QDateTime start = box->dateTime();
        const QString shown = box->text();
        // the first field selected, as a click or the arrows leave it for typing over
        auto fromTheStart = [&] {
            box->setDateTime(start);
            int field = 0;
            while (field < shown.size() && shown.at(field).isDigit())
                ++field;
            edit->setSelection(0, field);
        };
        box->setDateTime(start);
        edit->setCursorPosition(0);
        testsupport::imeCommit(QStringLiteral("书"), {QStringLiteral("shu")});
        EXPECT_EQ(box->text(), shown);
        testsupport::imeCommit(QStringLiteral("１２"));
        EXPECT_EQ(box->text(), shown);

        fromTheStart();
        testsupport::imeCommit(QStringLiteral("12。5"), {QStringLiteral("12.5")});
        const QString committed = box->text();
        fromTheStart();
        for (const QChar c : QStringLiteral("12。5"))
            QTest::sendKeyEvent(QTest::Click, box, c.unicode() < 128 ? Qt::Key(c.unicode()) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        EXPECT_EQ(committed, box->text());
        EXPECT_NE(committed, shown) << "the digits were not typed";
    }
}

// The operation-log search's property and reader number boxes take codes a scanner reads off a copy or
// a card: they take no input method, as the desk's copy boxes do, and a code the method commits all the
// same arrives as its characters.
TEST_F(LogBadInput, NumberBoxesOfTheLogSearchTakeNoInputMethod)
{
    frmLogSearch::ShowModeless(nullptr, QString());
    frmLogSearch *s = frmLogSearch::instance();
    QApplication::processEvents();
    logs::LogPanel *p = s->Frame1;
    const struct {
        QLineEdit *box;
        QString code;
    } cases[] = {
        {p->txtPropNo, "P0000001"},
        {p->txtPropNo, "10000004"},
        {p->txtCertId, "D0001"},
        {p->txtCertId, "410105199001011234"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.code.toStdString());
        c.box->clear();
        QApplication::setActiveWindow(s);
        c.box->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusObject(), c.box);
        EXPECT_FALSE(testsupport::focusTakesInputMethod());
        testsupport::imeCommit(c.code);
        EXPECT_EQ(c.box->text(), c.code);
    }
}
