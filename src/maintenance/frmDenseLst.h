#pragma once
// 密集架队列: the requests left for the compact store's controller in a time range, optionally of one
// kind or only the waiting ones; cancels waiting requests, deletes chosen rows and clears a range.
#include "dialogs/querywindow.h"
#include "runtime/forms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
namespace controls {
class SpreadSheet;
}

class frmDenseLst : public dialogs::QueryWindow<QDialog>, public basLibCommon::OneInstance<frmDenseLst>
{
    Q_OBJECT
public:
    enum { ColKind = 1, ColAddr, ColBarcode, ColTitle, ColAuthor, ColCallNo, ColTime, ColStatus, ColId, ColCount = ColId };

    QComboBox *cboType;
    QCheckBox *chkActive;
    controls::SpreadSheet *spdLst;
    QPushButton *cmdSeek, *cmdDel, *cmdDrop, *cmdDelAll, *cmdExit;

    // The request windows' "查看...队列": type 0 "开架", 1 "回库", shown modally over owner.
    static void ShowDenseLst(int type, QWidget *owner);
    // Unloads the shared instance when it is loaded.
    static void UnloadDenseLst();

    void cmdSeek_Click();
    void cmdDel_Click();
    void cmdDrop_Click();
    void cmdDelAll_Click();
    void cmdExit_Click();

protected:
    // Escape closes and unloads as 退出 does; it never only hides.
    void reject() override { close(); }
    // While a cancel or a delete runs, Escape beeps: ended halfway, the rest of the chosen requests
    // would be left waiting with nothing said. The close box still ends the run.
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmDenseLst>;
    explicit frmDenseLst(QWidget *parent = nullptr);
    void Form_Load();
    void enableButtons();
    // Runs one "... returning id" statement in a transaction of its own: 1 it changed a row and was
    // committed, 0 no row matched (rolled back), -1 failed (reported, rolled back).
    int changeRow(const QString &sql);
    void doneMessage(int skipped);

};
