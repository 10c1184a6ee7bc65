#pragma once
// The two "导出到" dialogs that choose the table of a database file an export writes into: an
// existing table of the file, or a new one with a text column per exported column. frmExpTable hands
// the name back through basExport::gstrExpTable; frmExp2Table also copies the grid's rows itself.
#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace controls {
class FlexGrid;
}

namespace basExport {

class ExpTableDialog : public QDialog {
    Q_OBJECT
public:
    int mode = 0;  // 1: the file existed, list its tables; 0: just created

    // Opening: lists the file's tables. False when the file cannot be opened for this program alone
    // (written to the error log, nothing shown); the dialog is not to be shown then.
    bool Load();

    QGroupBox *Frame1 = nullptr;
    QRadioButton *optTable[2] = {};  // 0 "新建表", 1 "现有表"
    QLabel *lblTable = nullptr;
    QLineEdit *txtTable = nullptr;
    QListWidget *lstTable = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    ExpTableDialog(QWidget *parent, int shortHeightTw, const char *name);
    void optTable_Click(int index);
    // Creates the new table when that choice is made and sets gstrExpTable. A refused name leaves the
    // dialog open for another; a failure (shown) ends it.
    enum class Choice { Ok, Refused, Failed };
    Choice ChooseTable();
    QString TableName() const;
    void setHeightTw(int tw);

    int m_shortHeightTw;
};

class frmExpTable : public ExpTableDialog {
    Q_OBJECT
public:
    explicit frmExpTable(QWidget *parent = nullptr);

private:
    void cmdOK_Click();
};

class frmExp2Table : public ExpTableDialog {
    Q_OBJECT
public:
    explicit frmExp2Table(QWidget *parent = nullptr);
    QPointer<controls::FlexGrid> vsfExp;
    int iRowStart = 1;
    QProgressBar *prgExp = nullptr;

    void reject() override;

private:
    void cmdOK_Click();
    void CopyFailed(int code, const QString &description);
    bool m_copying = false;
};
}
