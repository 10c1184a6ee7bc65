#pragma once
// 流通记录恢复: imports the desk's daily circulation log or the offline log into circ_recover, lists
// the staged rows of a time range, checks them against the loans recorded, replays them as loans and
// returns, exports the listing, and deletes listed rows or every staged row.
#include "runtime/QueryResult.h"
#include "dialogs/querywindow.h"
#include "runtime/forms.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
namespace controls {
class SpreadSheet;
}
namespace recovery {
class Recovery;
}

class frmCircRecover : public dialogs::QueryWindow<QDialog>, public basLibCommon::OneInstance<frmCircRecover>
{
    Q_OBJECT
public:
    enum { ColType = 1, ColTime, ColReader, ColBook, ColLoca, ColWkr, ColCheck, ColFlag, ColRemark, ColId,
           ColCount = ColId };

    QComboBox *cboType;
    QLabel *lblInfo(int index) const { return m_lblInfo[index]; }
    QPushButton *cmdSeek, *cmdFile, *cmdCheck, *cmdRecover, *cmdClear, *cmdTruncate, *cmdExport;
    controls::SpreadSheet *spdCircRecover;

    // Modal, owned by the desk.

    void cmdFile_Click();
    void cmdSeek_Click();
    void cmdCheck_Click();
    void cmdRecover_Click();
    void cmdClear_Click();
    void cmdTruncate_Click();
    void cmdExport_Click();

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmCircRecover>;
    explicit frmCircRecover(QWidget *parent = nullptr);
    ~frmCircRecover() override;
    void Form_Load();
    void setWriteButtons(bool on);

    QLabel *m_lblInfo[4];
    QueryResult m_varCircRecover;
    std::unique_ptr<recovery::Recovery> m_recovery;  // the last listing and what was done on it
};
