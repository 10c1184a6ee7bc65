#pragma once
// The rule lookup: which circulation rule governs a reader type at a location for a circulation type,
// resolved through the login's rule caches exactly as lending resolves it, shown read-only.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmRuleView : public QDialog, public basLibCommon::OneInstance<frmRuleView>
{
    Q_OBJECT
public:
    static constexpr int kFieldCount = 37;  // circ_rule columns 0 to 36 have a text field

    QLabel *lblTitle0;
    QComboBox *cmbRedrType;
    QComboBox *cmbLocation;
    QListWidget *lstBookType;
    QPushButton *cmdSearch;
    QVector<QGroupBox *> fraRule;   // 0 to 5
    QVector<QLineEdit *> txtField;  // by circ_rule column
    QVector<QLabel *> lblField;
    QCheckBox *chkRenew;
    QCheckBox *chkPreg;
    QCheckBox *chkRele;

    QString strCertId;  // the reader on screen, taken at load

    // Reads the reader on screen and the three lists. False when a failed query's report asked for
    // the window to close.
    bool Form_Load();
    void cmdSearch_Click();

    QString readerDept() const { return m_strDept; }

private:
    friend class basLibCommon::OneInstance<frmRuleView>;
    explicit frmRuleView(QWidget *parent = nullptr);

    void clearRule();
    void showRule(const QueryResult &rule);

    QString m_strRedrType;
    QString m_strDept;
    QueryResult m_varRedrType;
    QueryResult m_varLocation;
    QueryResult m_varCircType;
};

namespace settings {
// The desk's command: the lookup for the reader on screen, modal.
void ShowRuleView(QWidget *owner);
}
