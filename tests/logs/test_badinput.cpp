// Odd terms in the operation-log search's record, property, reader and data boxes: nothing found and
// nothing said, never a failed statement.
#include "deskfixture.h"

#include "badterms.h"
#include "controls/spreadsheet.h"
#include "logs/frmLogSearch.h"
#include "logs/logpanel.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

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
