#pragma once
// The reader-barcode read rule's editor: the rule kind and its switch (settings store "LT",
// "BarReadRule") and the segment list (CFG/LT/BarReadRule.ini). OK stores them and reloads the rule,
// so it applies from the next scan.
#include "runtime/forms.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmBarReadRule : public QDialog, public basLibCommon::OneInstance<frmBarReadRule>
{
    Q_OBJECT
public:
    QGroupBox *fraType;
    QVector<QRadioButton *> optType;  // 0 by position and length, 1 by separator
    QCheckBox *chkBarReadRule;
    QVector<QLabel *> lblTitle;       // 0 start, 1 length, 2 the list's header
    QLineEdit *txtStart;
    QLineEdit *txtLength;
    QListWidget *lstContent;
    QPushButton *cmdNew;
    QPushButton *cmdDelete;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void Form_Load();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdOK_Click();

    // The list row of a segment: number, start and length in their fixed columns.
    static QString rowText(int number, const QString &start, const QString &length);

private:
    friend class basLibCommon::OneInstance<frmBarReadRule>;
    explicit frmBarReadRule(QWidget *parent = nullptr);
    void renumber();
};

namespace settings {
void ShowBarReadRule(QWidget *owner);
}
