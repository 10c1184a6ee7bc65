/*
 * Fills a grid with one row per predefined content, lets the user edit, insert, delete and move
 * rows, and on OK turns the rows into gudtExpCols. The pick lists' indexes carry the meaning from
 * one end to the other: in column 2, 0 is a MARC content and k stands for gudtExpMarcInfo[k - 1];
 * in column 3, 0 is a custom field pair and higher numbers are groups. Those two picks also decide
 * which of columns 3 to 5 are open, so code that sets a pick must set the locks to match.
 */
#include "exports/frmExportField.h"

#include "controls/spreadsheet.h"
#include "exports/basExport.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"
#include "runtime/marc/marcidxpara.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace basExport {

namespace {
constexpr controls::VbColor kBlack = 0x000000;
constexpr controls::VbColor kWhite = 0xFFFFFF;  // a closed cell hides its content
}

frmExportField::frmExportField(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportField"));
    setWindowTitle(QStringLiteral("导出"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    tbStandard = new QToolBar(this);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    const struct {
        const char *key;
        const char *caption;
    } buttons[] = {{"New", "新增"}, {"Delete", "删除"}, {"Up", "上移"}, {"Down", "下移"}};
    for (const auto &b : buttons) {
        QAction *a = tbStandard->addAction(QString::fromUtf8(b.caption));
        const QString key = QLatin1String(b.key);
        a->setObjectName(key);
        // The key is captured by value, since the local is gone when the action fires.
        connect(a, &QAction::triggered, this, [this, key] { tbStandard_ButtonClick(key); });
    }
    layout->addWidget(tbStandard);
    spdExp = new controls::SpreadSheet(this);
    spdExp->setObjectName(QStringLiteral("spdExp"));
    layout->addWidget(spdExp);
    auto *row = new QHBoxLayout;
    row->addStretch();
    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    layout->addLayout(row);
    resize(560, 320);
    connect(cmdOK, &QPushButton::clicked, this, &frmExportField::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(spdExp, &controls::SpreadSheet::comboSelChanged, this, &frmExportField::spdExp_ComboSelChange);

    // Loading
    QStringList contents{QStringLiteral("MARC信息")};
    // The same limit bounds the row count below, so every initial row finds its own entry in this
    // list.
    for (long k = 0; k < glngExpMarcInfoCount && k < kMaxExpCols; ++k)
        contents << gudtExpMarcInfo[k].Name;
    m_contents = contents.join(u'\t');
    QStringList groups{QStringLiteral("自定义")};
    // the index groups of format 1: an entry's Group counts its place among them
    const QVector<basBMFunc::MarcIdxGroup> &format = basBMFunc::gudtIdxGroup[1];
    // Groups without a name are skipped and take no number: if the second of three is unnamed, the
    // third gets index 2.
    for (int g = 0; g <= basBMFunc::gintIdxGroupMax && g < format.size(); ++g)
        if (!format[g].Name.isEmpty())
            groups << format[g].Name;
    m_groups = groups.join(u'\t');

    spdExp->setRedraw(false);
    spdExp->setMaxCols(5);
    spdExp->setColWidth(-1, 12);
    const QStringList headers{QStringLiteral("列名"), QStringLiteral("内容"), QStringLiteral("MARC信息"),
                              QStringLiteral("CN_MARC字段"), QStringLiteral("US_MARC字段")};
    for (int c = 1; c <= 5; ++c)
        spdExp->setText(c, 0, headers[c - 1]);
    // A negative count gives an empty sheet.
    spdExp->setMaxRows(int(qBound(0L, glngExpMarcInfoCount, long(kMaxExpCols))));
    for (int r = 1; r <= spdExp->maxRows(); ++r) {
        initRow(r);
        for (int c = 3; c <= 5; ++c)
            setOpen(c, r, false);
        spdExp->setText(1, r, gudtExpMarcInfo[r - 1].Name);
        // Entry 0 is the MARC choice, so row 1, filled from gudtExpMarcInfo[0], picks entry 1.
        spdExp->setComboIndex(2, r, r);
    }
    spdExp->setRedraw(true);
}

// Looks the action up by the object name set in the constructor; an unknown key gives null.
QAction *frmExportField::button(const QString &key) const { return tbStandard->findChild<QAction *>(key); }

// Leaves the pick of column 2 and the locks to the caller, as a loaded row and a new one differ in
// both.
void frmExportField::initRow(int row)
{
    spdExp->setCellType(2, row, controls::SpreadSheet::TypeComboChoice, m_contents);
    spdExp->setCellType(3, row, controls::SpreadSheet::TypeComboChoice, m_groups);
    spdExp->setComboIndex(3, row, 0);
}

// Closing a cell keeps its content, merely drawn white, so it shows again when the cell is
// reopened.
void frmExportField::setOpen(int col, int row, bool open)
{
    spdExp->setLocked(col, col, row, row, !open);
    spdExp->setForeColor(col, row, open ? kBlack : kWhite);
}

bool frmExportField::isOpen(int col, int row) const { return !spdExp->locked(col, row); }

void frmExportField::spdExp_ComboSelChange(int col, int row)
{
    if (row < 1 || row > spdExp->maxRows())
        return;
    if (col == 2) {
        // Going back to the MARC choice respects the group still picked: with group 2 only column
        // 3 opens, with group 0 columns 3 to 5 do.
        const bool marc = spdExp->comboIndex(2, row) == 0;
        setOpen(3, row, marc);
        const bool own = marc && spdExp->comboIndex(3, row) == 0;
        setOpen(4, row, own);
        setOpen(5, row, own);
    } else if (col == 3) {
        const bool own = spdExp->comboIndex(3, row) == 0;
        setOpen(4, row, own);
        setOpen(5, row, own);
    }
}

void frmExportField::tbStandard_ButtonClick(const QString &key)
{
    const int active = spdExp->activeRow();
    const int col = qMax(1, spdExp->activeCol());
    const int rows = spdExp->maxRows();
    spdExp->setRedraw(false);
    if (key == QLatin1String("New")) {
        // On an empty sheet both bounds are 1, so the first row can still be inserted.
        const int at = qBound(1, active, rows + 1);
        spdExp->insertRows(at, 1);
        initRow(at);
        spdExp->setComboIndex(2, at, 0);
        for (int c = 3; c <= 5; ++c)
            setOpen(c, at, true);
        spdExp->setActiveCell(1, at);
    } else if (key == QLatin1String("Delete")) {
        if (rows > 0 && active >= 1 && active <= rows)
            spdExp->deleteRows(active, 1);
    } else if (key == QLatin1String("Up")) {
        if (active > 1 && active <= rows) {
            spdExp->swapRows(active, active - 1);
            // The active cell follows the moved row, so pressing again moves the same row further.
            spdExp->setActiveCell(col, active - 1);
        }
    } else if (key == QLatin1String("Down")) {
        if (active >= 1 && active < rows) {
            spdExp->swapRows(active, active + 1);
            spdExp->setActiveCell(col, active + 1);
        }
    }
    spdExp->setRedraw(true);
}

void frmExportField::cmdOK_Click()
{
    const int rows = spdExp->maxRows();
    // New sets no limit on rows, so the count is checked here, before the first entry is written.
    if (rows > kMaxExpCols) {
        basLibCommon::ShowMsg(QStringLiteral("E导出列最多%1列").arg(kMaxExpCols));
        return;
    }
    for (int r = 1; r <= rows; ++r) {
        ExpColumn &e = gudtExpCols[r - 1];
        e.Name = spdExp->text(1, r).trimmed().toUpper();
        e.Group = 0;
        // Four blanks stand for no subfield, the same length a typed one must have.
        e.CnMarc = e.UsMarc = QStringLiteral("    ");
        const int content = spdExp->comboIndex(2, r);
        if (content > 0) {
            // Whatever the closed columns 3 to 5 still hold is ignored.
            e.Col = gudtExpMarcInfo[content - 1].Col;
            continue;
        }
        e.Col = 0;
        // A negative index counts as custom, which makes both subfields required.
        e.Group = qMax(0, spdExp->comboIndex(3, r));
        if (e.Group == 0) {
            for (int c : {4, 5}) {
                const QString field = spdExp->text(c, r);
                // The text is not trimmed: blanks count towards the four characters, and an empty
                // cell is refused.
                if (field.size() != 4) {
                    basLibCommon::ShowMsg(QStringLiteral("输入的不是正确的MARC子字段"));
                    return;
                }
                (c == 4 ? e.CnMarc : e.UsMarc) = field;
            }
        }
    }
    // Reached only when every row passed; a sheet without rows is accepted with a count of 0.
    glngExpColCount = rows;
    accept();
}
}
