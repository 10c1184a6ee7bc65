#pragma once
// 保存到历史报表: the report on screen as a saved statistics result, a header row in stat_result and
// one row of stat_result_detl for each grid row from the title row on, all in one transaction.
#include <QString>

namespace printing {

class PrintPage;

// The cells of grid row r from column 1 on, hidden columns left out, joined by "|+|".
QString StatRowText(const PrintPage &page, int r);

// Stores the report; reports every failure and answers whether the result was committed.
bool SaveStatResult(const PrintPage &page, const QString &app, int addOrder, int simplePrint);

}
