#pragma once
// 密集库队列统计: the requests of the compact-shelving queue over a range of days, counted by type and
// status, and printed.
#include "runtime/forms.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QToolBar;
class frmCircMain;
namespace controls {
class SpreadSheet;
}

class frmDenseStat : public QWidget, public basLibCommon::OneInstance<frmDenseStat>
{
    Q_OBJECT
public:
    QDateEdit *DTPicker1[2];
    QComboBox *cboType, *cboTypeDetail;
    controls::SpreadSheet *spdShow;
    QToolBar *Toolbar1;

    // The desk's command: the shared window shown modeless beside the desk.
    static void ShowModeless(frmCircMain *desk);

    // By key: "go", "print", "exit".
    void Toolbar1_ButtonClick(const QString &key);
    void count();
    void print();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmDenseStat>;
    explicit frmDenseStat(QWidget *parent = nullptr);
    void shareColumns();
};
