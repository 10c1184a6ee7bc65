// The report preview's commands that take the report elsewhere: the column set-up, the exports, the
// saved statistics result and the saved layouts.
#include "controls/spreadsheet.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/reportexport.h"
#include "printing/reportlayout.h"
#include "printing/statresult.h"

#include <QMenu>
#include <QMenuBar>

namespace printing {

// Called by the constructor after menuTemplate is made: the export menu goes in front of it and
// two items go into it, so it must exist by then, as must menuPage. The handlers capture the form
// and read m_report and m_iAddOrder when triggered, so they see the report as it is then.
void frmFlexPrint::addOutputCommands()
{
    // The form owns each action made here; menuCommand wraps its handler, and the action is
    // returned for the member that keeps it.
    auto item = [this](QMenu *menu, const QString &text, const char *name, std::function<void()> run) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, menuCommand(std::move(run)));
        return a;
    };
    menuChan = new QAction(QStringLiteral("输出项设置(&C)"), this);
    menuChan->setObjectName(QStringLiteral("menuChan"));
    menuBar->insertAction(menuPage, menuChan);
    connect(menuChan, &QAction::triggered, this, menuCommand([this] { menuChan_Click(); }));

    menuExport = new QMenu(QStringLiteral("导出(&E)"), this);
    menuExport->setObjectName(QStringLiteral("menuExport"));
    menuBar->insertMenu(menuTemplate->menuAction(), menuExport);
    menuSave = item(menuExport, QStringLiteral("保存到历史报表"), "menuSave",
                    [this] { SaveStatResult(*this, m_report.name, m_iAddOrder, m_report.simple ? 1 : 0); });
    menuExp01 = item(menuExport, QStringLiteral("导出文本文件"), "menuExp01", [this] { ExportGridText(*this); });
    menuExp02 = item(menuExport, QStringLiteral("导出SQLite数据库文件"), "menuExp02", [this] { ExportGridAccess(*this); });
    menuExp03 = item(menuExport, QStringLiteral("导出Excel文件"), "menuExp03", [this] { ExportGridExcel(*this); });
    menuExp04 = item(menuExport, QStringLiteral("导出html文件"), "menuExp04", [this] { ExportGridHtml(*this); });
    // spdOrder is made only further down; the handler reads the member when triggered, not now.
    menuExp05 = item(menuExport, QStringLiteral("导出xml文件"), "menuExp05", [this] { ExportGridXml(*this, spdOrder); });

    // While the page is transposed, uprightGrid() hands over an upright copy, since the page then
    // holds the table's columns as rows.
    menuCustom1 = item(menuTemplate, QStringLiteral("保存用户设定"), "menuCustom1",
                       [this] { SaveLayout(*this, m_report.name, m_iAddOrder, uprightGrid()); });
    menuCustom2 = item(menuTemplate, QStringLiteral("按用户模板打印"), "menuCustom2",
                       [this] {
                           // On true, gridRedrawn() clears the transposed flag and drops the
                           // upright copy, so uprightGrid() answers grdOrder itself again.
                           if (CustomPrint(*this, m_report))
                               gridRedrawn();
                       });

    spdOrder = new controls::SpreadSheet(Frame1);
    spdOrder->setObjectName(QStringLiteral("spdOrder"));
    spdOrder->hide();
}

}
