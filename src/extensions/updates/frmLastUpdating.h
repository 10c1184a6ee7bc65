#pragma once
#include "extensions/updates/releasenotes.h"

#include <QDialog>
#include <QPixmap>

class QAction;
class QMenu;
namespace controls {
class FlexGrid;
}

// "最新更新": the release notes grouped by release time or category, or as one flat list.
class frmLastUpdating : public QDialog {
    Q_OBJECT
public:
    explicit frmLastUpdating(QWidget *parent = nullptr);
    ~frmLastUpdating() override;

    QString m_Signature;
    QString m_LoadPath;

    // Opens the window modally for the folder and signature.
    static void Show(const QString &signature, const QString &loadPath, QWidget *parent = nullptr);

    // The window's load: reads the folder and shows it grouped by release time.
    void Form_Load();

    controls::FlexGrid *vsUpdating = nullptr;
    QMenu *mnuPop = nullptr;
    QAction *mnuDisplayByGroup = nullptr;
    QAction *mnuDisplayByIssueID = nullptr;
    QAction *mnuDisplayByCatalog = nullptr;
    QAction *mnuFontZoomIn = nullptr;
    QAction *mnuFontZoomOut = nullptr;
    QAction *mnnViewInExplorer = nullptr;

    int displayMode() const { return m_DisplayMode; }
    const QList<updates::UpdatingItem> &updatings() const { return m_Updatings; }
    bool IsGroupRow(int row) const;
    bool IsGroupExpanded(int row) const;
    void SetGroupExpanded(int row);  // toggles the group headed by the row

    // Grid events, as the grid raises them.
    void vsUpdating_Click();
    void vsUpdating_DblClick();
    void vsUpdating_MouseDown(int button);
    void vsUpdating_BeforeSort(int col, bool &cancel);
    void vsUpdating_BeforeMoveColumn(int col, int position, bool &cancel);
    // The column whose column data names what it holds ("Subject", "FilePath" ...), -1 when none.
    int ColumnHolding(const QString &what) const;

    void mnuDisplayByGroup_Click();
    void mnuDisplayByIssueID_Click();
    void mnuDisplayByCatalog_Click();
    void mnuFontZoomIn_Click();
    void mnuFontZoomOut_Click();
    void mnnViewInExplorer_Click();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct UpdatingGroup {
        QString Key;
        int Row;
    };
    void PrepareGrid(bool flat);
    void ShowGrouped(int mode);
    void ShowFlatList();
    int AddGroupRow(const QString &title);
    void AddGroupItemRow(int groupRow, const QString &cells);  // appended, below its group's rows
    void AddListRow(const QString &cells);
    void FitRow(int row);
    void Relayout();
    QString itemCells(const updates::UpdatingItem &item, bool flat) const;

    QList<updates::UpdatingItem> m_Updatings;
    QList<UpdatingGroup> m_Groups;
    int m_DisplayMode = 0;
    QPixmap m_minus, m_plus, m_popup;
};
