#pragma once
// The query panel (查询条件), the three-button tool bar and the printing that the operation-log search
// and the operation-log statistics share. Each window holds one panel.
#include "logs/oplogquery.h"

#include <QGroupBox>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolBar;
namespace controls {
class SpreadSheet;
}

namespace logs {

class LogPanel : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int kLocked = 0xC0C0C0;
    static constexpr int kOpen = 0xFFFFFF;

    // withDataBoxes: the search window's record, copy, card and data boxes. typeLabel names the
    // area list's label ("Label1" or "Label12").
    LogPanel(QWidget *parent, bool withDataBoxes, const char *typeLabel);

    QDateEdit *DTPicker1[2];
    QComboBox *cboType, *cboTypeDetail, *cboWkr, *cboCpt;
    QLineEdit *txtMarc = nullptr, *txtPropNo = nullptr, *txtCertId = nullptr;
    QLineEdit *txtData[3] = {};
    QLabel *lblData[3] = {};

    // The tool bar with the buttons "go", "print" and "exit" (the buttons' object names); a click
    // emits buttonClicked with the key.
    QToolBar *makeToolbar(QWidget *parent);
    QToolBar *Toolbar1 = nullptr;

    // The opening: dates today, areas (with their types), workers, computers. head is m_strLogHead.
    void Load(const QString &head);
    OpLogFilter filter() const;
    // Copies the sheet into the print table and opens the preview under caption; an empty sheet
    // prints nothing.
    void PrintResult(controls::SpreadSheet *sheet, const QString &caption);

    int dataBoxColor(int i) const;

signals:
    void buttonClicked(const QString &key);

private:
    void LoadAreas();
    void cboType_Click();
    void LoadLogTypes(const QString &area);
    void LoadWorkers();
    void LoadComputers();
    void cboTypeDetail_Click();
    void LoadDataCaptions(const QString &logType);
    void paintDataBox(int i, bool open);

    QString m_head;
};
}
