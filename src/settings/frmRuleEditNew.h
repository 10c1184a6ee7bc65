#pragma once
// The rule editor: creates a rule, creates one from a model, or changes one, and saves it whole
// through LT_circ_rule. No desk command opens it; a rule saved here applies from the next login.
#include "runtime/forms.h"

#include <QDialog>
#include <QString>
#include <QVector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmRuleEditNew : public QDialog, public basLibCommon::OneInstance<frmRuleEditNew>
{
    Q_OBJECT
public:
    static constexpr int kFieldCount = 31;  // text fields for circ_rule columns 0 to 30
    static constexpr int kHelpCount = 51;

    int intDealType = 0;  // 0 new, 1 change strRuleNo, 2 new from the model strRuleNo
    QString strRuleNo;

    QVector<QLineEdit *> txtField;  // by circ_rule column
    QVector<QLabel *> lblField;
    QVector<QGroupBox *> fraRule;   // 0 to 5
    QGroupBox *fraTimeUnit;
    QGroupBox *fraRenewDay;
    QVector<QRadioButton *> optTimeUnit;  // 0 hours, 1 days
    QVector<QRadioButton *> optRenewDay;  // 0 from the renewal, 1 from the due date
    QCheckBox *chkEnabled;
    QCheckBox *chkRenew;
    QCheckBox *chkPreg;
    QGroupBox *fraHelp;
    QVector<QLabel *> lblHelp;  // 0 title, 1 text, 2 background
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Fills the window for intDealType and strRuleNo. False when a failed load's report asked for
    // the window to close.
    bool Form_Load();
    void cmdOK_Click();

    // The procedure call that saves the fields as they stand.
    QString SaveCall() const;
    // The number a field holds as the call passes it: its leading digits with the point, "0" when none.
    static QString FieldNumber(const QString &text);
    // The help entries of the file, by column; missing lines and files give empty entries.
    static QVector<QString> LoadHelp(const QString &path);
    const QVector<QString> &helpEntries() const { return m_help; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmRuleEditNew>;
    explicit frmRuleEditNew(QWidget *parent = nullptr);

    bool loadRule();
    // A test query: 1 when it gives a row, 0 when none, -1 when it failed (reported).
    static int hasRow(const QString &sql);
    int ruleInUse(const QString &ruleNo) const;
    bool save();
    void fieldGotFocus(int index);
    void fieldLostFocus(int index);
    int amountTyped(int index, int key);
    static bool pointKept(QLineEdit *box, int key);

    QVector<QString> m_help;
    bool m_used = false;
    int m_focused = -1;  // the field that had the focus last
};

namespace settings {
// Opens the editor modally for the mode and rule; the rule-management side that would call it is not
// part of the desk.
void ShowRuleEdit(int dealType, const QString &ruleNo);
}
