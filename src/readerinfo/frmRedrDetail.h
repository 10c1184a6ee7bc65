#pragma once
// The full record of the desk's reader with his current card and photo: private fields masked until an
// entitled worker reveals them, a reference to his password (F8 in the password box), and a password
// change.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace readerinfo {

class frmRedrDetail : public QDialog, public basLibCommon::OneInstance<frmRedrDetail>
{
    Q_OBJECT
    // written by name by the password dialog
    Q_PROPERTY(bool blnModiPwd MEMBER blnModiPwd)
    Q_PROPERTY(QString newBase64 MEMBER newBase64)
public:
    frmRedrDetail();

    QueryResult m_varRedr;
    bool blnModiPwd = false;
    QString newBase64;

    QLineEdit *txtRedrField[35];
    QLineEdit *txtRedrCertField[8];
    QLineEdit *txtSex;
    QLabel *imgRedr;
    QPixmap imgReaderDefault;
    QPushButton *cmdModiPwd;
    QPushButton *cmdExit;

    // Loads the record of the desk's reader (basZE1Main::gstrCurCertId) into the boxes.
    // false after a reported failure of the record statement.
    bool Form_Load();
    void cmdModiPwd_Click();
    void txtRedrField_DblClick(int index);
    void txtRedrField_KeyUp(int index, int keyCode);
    // The stored text of a box, whether it shows it or its mask.
    QString fieldValue(int index) const;
    bool masked(int index) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void setField(int index, const QString &value);
    void showField(int index);

    QString m_strCode07;
    QString m_values[35];
    bool m_revealed[35] = {};
};

// The reader-type rights of the desk's reader: the limits and the five attributes of his type.
class frmRedrRight : public QDialog, public basLibCommon::OneInstance<frmRedrRight>
{
    Q_OBJECT
public:
    frmRedrRight();

    QLineEdit *txtReaderType[11];
    QLabel *lblReaderType[11];
    QCheckBox *chkValidate;
    QCheckBox *chkCheck;
    QCheckBox *chkPreg;
    QCheckBox *chkSuggest;
    QCheckBox *chkUnioncirc;
    QPushButton *cmdOK;

    void LoadReaderTypeRights();
};
}
