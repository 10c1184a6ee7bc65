#pragma once
// Small dialogs that choose where an export goes: a text or database file (frmExp2File), a database
// file (frmExpAccessFile), a table of the chosen file (frmExpAccessTable). They hand the choice over
// in basExport::gstrExpFile and gstrExpTable. No command opens them yet.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace basExport {

class frmExpAccessFile : public QDialog {
    Q_OBJECT
public:
    explicit frmExpAccessFile(QWidget *parent = nullptr);
    QRadioButton *optFile[2] = {};  // new file, existing file
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    void cmdOK_Click();
};

class frmExp2File : public QDialog {
    Q_OBJECT
public:
    explicit frmExp2File(QWidget *parent = nullptr);
    QRadioButton *optFile[3] = {};  // new database file, existing database file, text file
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    void cmdOK_Click();
};

class frmExpAccessTable : public QDialog {
    Q_OBJECT
public:
    explicit frmExpAccessTable(QWidget *parent = nullptr);
    QRadioButton *optTable[2] = {};  // new table, existing table
    QLabel *Label1 = nullptr;
    QLineEdit *txtTable = nullptr;
    QComboBox *cboTable = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    void optTable_Click(int index);
    void cmdOK_Click();
};
}
