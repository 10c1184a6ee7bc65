#pragma once
// 选择馆藏地: the operator ticks library locations in a tree grouped by location group, campus or
// branch; OK answers the ticked locations, Cancel the list the dialog was opened with.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QHash>

// What the chooser answers.
struct LocaChoice {
    enum Answer {
        Closed,     // closed by its frame: nothing
        Confirmed,  // 确定: the ticked locations and their names
        Cancelled,  // 取消: the preset list
    };
    Answer answer = Closed;
    QString list;   // quoted codes joined by ","
    QString names;  // the names of list joined by ","; Confirmed only
};

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmMultiSelectLoca : public QDialog, public basLibCommon::OneInstance<frmMultiSelectLoca>
{
    Q_OBJECT
public:
    QString strLocaList;      // in: the preset choice; out: the collected choice ('A','B')
    QString strLocaListName;  // the names of strLocaList, joined by ","
    QString strOriLocaList;   // the preset, answered by Cancel
    QString strOperType;      // which locations are offered
    bool blnWkrLoca = false;  // the worker's own locations for operation types 0 and 1

    QRadioButton *optGroup[3];
    QTreeWidget *trvLoca;
    QPushButton *cmdOK, *cmdCancel;

    // The calling protocol in one: presets the list and the operation type and shows the dialog modally.
    static LocaChoice ShowModal(const QString &locaList, const QString &operType, QWidget *owner = nullptr);

    // The offered-locations statement for the operation type.
    static QString OfferedLocationsSql(bool wkrLoca, const QString &operType);

    void optGroup_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_Activate();

    // The node of a key ("R", "T"+code, "L"+code); null when absent.
    QTreeWidgetItem *node(const QString &key) const { return m_nodes.value(key); }
    // The grouping shown: 0 location groups, 1 campuses, 2 branches.
    int grouping() const;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmMultiSelectLoca>;
    explicit frmMultiSelectLoca(QWidget *parent = nullptr);
    void Form_Load();
    void runQueries();
    void buildTree(int grouping);
    void collect();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text, const QString &picture);
    void itemChanged(QTreeWidgetItem *item);
    void saveOptions();

    QueryResult m_locations, m_groups, m_campuses, m_branches;
    QHash<QString, QTreeWidgetItem *> m_nodes;
    bool m_treeBuilt = false;
    bool m_propagating = false;
    bool m_saved = false;
};
