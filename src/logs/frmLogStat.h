#pragma once
// 日志统计: the operation-log rows of a period counted per operation type and worker, with a total.
// Reads only.
#include "runtime/forms.h"

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class frmCircMain;
namespace controls {
class SpreadSheet;
}
namespace logs {
class LogPanel;
}

class frmLogStat : public QDialog, public basLibCommon::OneInstance<frmLogStat>
{
    Q_OBJECT
public:
    QString m_strLogHead;  // area digit, read when the window loads

    logs::LogPanel *Frame1;
    QGroupBox *Frame2;
    QLabel *Label1;
    controls::SpreadSheet *spdShow;
    QFrame *picButton;

    // Shows the window beside the desk; a window still loaded is only brought forward.
    static void ShowModeless(frmCircMain *owner, const QString &head);

    void Toolbar1_ButtonClick(const QString &key);
    void CountLog();
    void reject() override { close(); }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    friend class basLibCommon::OneInstance<frmLogStat>;
    explicit frmLogStat(QWidget *parent = nullptr);
    void Form_Load();
    void Form_Resize();
    void InitResultSheet();

    bool m_loaded = false;
};
