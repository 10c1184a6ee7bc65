// A list's rows saved through the export while the copy lets events in: the list's window takes no
// click until the copy ends, so a second query cannot refill the rows half-way through the file.
#include "../logs/exportfixture.h"

#include "controls/spreadsheet.h"

#include <QTest>

using namespace exporttest;

namespace {

// A small list window whose button refills every row, so a click that gets through during a copy
// would show in the file.
class QueryList : public QWidget
{
public:
    QueryList()
    {
        spd = new controls::SpreadSheet(this);
        spd->setGeometry(0, 30, 300, 200);
        spd->setMaxCols(1);
        spd->setText(1, 0, QStringLiteral("条码"));
        cmdQuery = new QPushButton(QStringLiteral("查询"), this);
        cmdQuery->setGeometry(0, 0, 80, 24);
        QObject::connect(cmdQuery, &QPushButton::clicked, this, [this] { fill(QStringLiteral("新")); });
        // This first fill counts as query 1, so a count of 1 later means no click got through.
        fill(QStringLiteral("旧"));
    }
    void fill(const QString &mark)
    {
        ++queries;
        spd->setMaxRows(3000);
        for (int r = 1; r <= 3000; ++r)
            spd->setText(1, r, mark + QString::number(r));
    }
    controls::SpreadSheet *spd;
    QPushButton *cmdQuery;
    int queries = 0;
};

class ListExportLock : public ExportTest
{
};

}

TEST_F(ListExportLock, TheListsWindowTakesNoClickWhileItsRowsAreCopied)
{
    for (int filter : {2, 3}) {
        SCOPED_TRACE(filter);
        platform::seam::clear();
        QueryList w;
        w.show();
        const QString path = file(QStringLiteral("rows%1").arg(filter));
        pickTarget(path, filter);
        // Starts as true, so the check fails if the clicker never ran.
        bool enabledMeanwhile = true;
        AtTurn clicker(20, [&] {
            enabledMeanwhile = w.cmdQuery->isEnabled() && w.isEnabled();
            QTest::mouseClick(w.cmdQuery, Qt::LeftButton);
        });
        basExport::SaveSpreadToFile(w.spd, &w);
        clicker.stop();
        // With fewer than 20 turns the click would not have been tried during the copy, and the
        // checks below would prove nothing.
        ASSERT_GE(clicker.turns(), 20);
        EXPECT_FALSE(enabledMeanwhile);
        EXPECT_EQ(w.queries, 1);
        // Filter 2 is read back as GBK text, filter 3 as an SQLite table whose rows are joined
        // into one string.
        const QString saved = filter == 2 ? platform::fromGbk(bytes(path))
                                          : sqliteRows(path, QStringLiteral("SELECT group_concat(\"条码\", '|') FROM T")).join(u'|');
        EXPECT_FALSE(saved.contains(QStringLiteral("新"))) << filter;
        // The last row shows that the copy reached the end with the old contents.
        EXPECT_TRUE(saved.contains(QStringLiteral("旧3000"))) << filter;
        // the window is the operator's again
        EXPECT_TRUE(w.isEnabled());
        QTest::mouseClick(w.cmdQuery, Qt::LeftButton);
        EXPECT_EQ(w.queries, 2);
    }
}
