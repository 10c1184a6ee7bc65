#pragma once
// 日志查询: the operation-log rows of a period that match the panel, and for the row clicked the copy
// (or the record) and the reader behind it. Reads only. Sizes are twips unless said otherwise.
#include "runtime/forms.h"

#include <QDialog>

class QFrame;
class frmCircMain;
namespace controls {
class SpreadSheet;
}
namespace logs {
class LogPanel;
}

class frmLogSearch : public QDialog, public basLibCommon::OneInstance<frmLogSearch>
{
    Q_OBJECT
public:
    static constexpr int kFormWidth = 13650, kFormHeight = 8670;
    static constexpr int kMinSplit = 1200, kBottomKeep = 800;

    QString m_strLogHead;  // area digit, read when the window loads

    logs::LogPanel *Frame1;
    controls::SpreadSheet *spdLog, *spdInfo;
    QFrame *picSplit, *lblSplit, *picBotton;

    static void ShowModeless(frmCircMain *owner, const QString &head);

    void Toolbar1_ButtonClick(const QString &key);
    void SearchLog();
    void spdLog_Click(int col, int row);
    void ShowItemDetail(const QString &propNo);
    void ShowMarcDetail(const QString &marcRecNo);
    void ShowReaderDetail(const QString &certId);

    // the splitter; y is the mouse's position inside picSplit
    void picSplit_MouseDown();
    void picSplit_MouseMove(Qt::MouseButtons buttons, int y);
    void picSplit_MouseUp();
    int splitPosition() const { return m_split; }
    // the highest the bar can be dragged to
    int splitFloor() const;
    int detailHeight() const { return m_detailHeight; }
    // top and height of a control in twips
    static int topOf(const QWidget *w);
    static int heightOf(const QWidget *w);

    void reject() override { close(); }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class basLibCommon::OneInstance<frmLogSearch>;
    explicit frmLogSearch(QWidget *parent = nullptr);
    void Form_Load();
    void InitResultSheet();
    void ArrangeControls();
    int resultTop() const;
    bool fillItemHalf(QString sql);

    int m_detailHeight = 0;
    int m_split = 0;
    bool m_dragging = false;
    bool m_loaded = false;
};
