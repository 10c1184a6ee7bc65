#pragma once
// "导出": the columns of an export, each with its title and its content: one of the predefined
// contents, a MARC index group or a pair of MARC subfields (CNMARC, USMARC). OK writes them into
// basExport::gudtExpCols. No command opens it yet.
#include <QDialog>

class QPushButton;
class QToolBar;
class QAction;
namespace controls {
class SpreadSheet;
}

namespace basExport {

class frmExportField : public QDialog {
    Q_OBJECT
public:
    explicit frmExportField(QWidget *parent = nullptr);

    controls::SpreadSheet *spdExp = nullptr;
    QToolBar *tbStandard = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    QAction *button(const QString &key) const;       // "New", "Delete", "Up", "Down"
    void tbStandard_ButtonClick(const QString &key);
    void spdExp_ComboSelChange(int col, int row);    // the sheet's report of a changed pick list
    void cmdOK_Click();

    // Whether the cell of column 3, 4 or 5 is open for input.
    bool isOpen(int col, int row) const;

private:
    void initRow(int row);
    void setOpen(int col, int row, bool open);
    QString m_contents;  // the pick list of column 2
    QString m_groups;    // the pick list of column 3
};
}
