#pragma once
// What the three bill detail windows of the cash book share: a detail view of one row in labelled
// boxes (some shown through one-cell grids), a list view of all loaded rows, "列表显示", the double
// click that shows a listed row in the detail view, and the list print. Each window loads its own rows
// for the bill numbers the cash book hands over and closes when a query fails.
#include <QDialog>
#include <QStringList>
#include <QVector>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QueryResult;
namespace controls {
class FlexGrid;
class SpreadSheet;
}

namespace cashbook {

class BillDetail : public QDialog
{
    Q_OBJECT
public:
    // What a window of this kind shows.
    struct Layout {
        QStringList labels;         // beside box i
        QStringList headers;        // of grid column i + 1
        QVector<QVector<int>> groups;  // boxes of each captionless frame
        QVector<int> valueBoxes;    // boxes shown through a one-cell grid
        QString listTitle;          // after the caption in the printed title: "帐目清单" or "账目清单"
    };

    QGroupBox *fraPage;  // the detail view
    QGroupBox *fraLst;   // the list view
    QVector<QLineEdit *> txt;
    QVector<QLabel *> lbl;
    controls::SpreadSheet *spd;
    QPushButton *cmdLst, *cmdPrint;
    // The one-cell grids over some of the boxes, by box index (null elsewhere).
    QVector<controls::FlexGrid *> txtValue;

    // False when a query failed while loading: the error was shown and the window is not to be shown.
    bool loaded() const { return m_loaded; }

    void cmdLst_Click();
    void cmdPrint_Click();
    void spd_DblClick(int col, int row);

protected:
    BillDetail(QWidget *parent, const Layout &layout);
    void setCaptions(const QString &window, const QString &frames);

    // The detail view (cmdLst on, cmdPrint off) and the list view (states as the window's rules say).
    void showDetail();
    void showList(bool lstEnabled, bool printEnabled);
    // Fills the boxes and row `row` of the grid (added when beyond the last) with the texts.
    void fillBoxes(const QStringList &texts);
    void appendRow(const QStringList &texts);
    void syncValues();
    // The query of one bill; a failure is shown and the window marked as not to be shown.
    bool select(const QString &sql, QueryResult &result);
    QHBoxLayout *buttonRow;

private:
    QString m_listTitle;
    bool m_loaded = true;
};

}
