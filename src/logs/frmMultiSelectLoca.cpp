/*
 * Lets the operator tick locations in a tree grouped by virtual group, campus or branch, and hands
 * back the ticked codes quoted and joined by commas. ShowModal sets the input fields, Form_Load
 * runs the four queries and builds the tree, and the answer travels in g_choice, which outlives
 * the window. strLocaList carries the ticks from one tree to the next: collect() writes it from
 * the tree and buildTree() reads it, so a rebuild has to come after a collect. m_propagating mutes
 * itemChanged while code sets ticks.
 */
#include "logs/frmMultiSelectLoca.h"

#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using namespace basLibCommon;

namespace {
LocaChoice g_choice;  // of the dialog shown now
const QString kApp = QStringLiteral("zovi");
const QString kSection = QStringLiteral("frmMultiSelectLoca");
// Serves as key of the extra campus group and as the location_property value that sends a location
// there.
const QString kGift = QStringLiteral("04");
constexpr int KeyRole = Qt::UserRole;
constexpr int PictureRole = Qt::UserRole + 1;

// The quoted codes of a location list as they stand, quotes included; text outside quotes is
// passed over, so a list not in the list format names nothing it does not quote.
QSet<QString> quotedCodes(const QString &list)
{
    // The list 'A1','B''2' yields the two tokens 'A1' and 'B''2'. Quotes stay in, doubled ones
    // too, so that a token compares equal to SqlStr(code).
    QSet<QString> out;
    int i = 0;
    const int n = int(list.size());
    while (i < n) {
        if (list.at(i) != u'\'') {
            ++i;
            continue;
        }
        QString token(u'\'');
        ++i;
        bool closed = false;
        while (i < n) {
            if (list.at(i) == u'\'') {
                if (i + 1 < n && list.at(i + 1) == u'\'') {
                    token += QStringLiteral("''");
                    i += 2;
                    continue;
                }
                token += u'\'';
                ++i;
                closed = true;
                break;
            }
            token += list.at(i++);
        }
        // A token whose closing quote is missing is dropped.
        if (closed)
            out.insert(token);
    }
    return out;
}

QIcon picture(const QString &key)
{
    QStyle *style = QApplication::style();
    if (key == QLatin1String("real"))
        return style->standardIcon(QStyle::SP_FileIcon);
    if (key == QLatin1String("virtual"))
        return style->standardIcon(QStyle::SP_DirIcon);
    if (key == QLatin1String("head"))
        return style->standardIcon(QStyle::SP_ComputerIcon);
    if (key == QLatin1String("Start"))
        return style->standardIcon(QStyle::SP_MediaPlay);
    return style->standardIcon(QStyle::SP_MediaStop);
}
}

frmMultiSelectLoca::frmMultiSelectLoca(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMultiSelectLoca"));
    setWindowTitle(QStringLiteral("选择馆藏地"));
    const char *const captions[] = {"虚拟分组", "校区", "分馆"};
    auto *options = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optGroup[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        optGroup[i]->setObjectName(QStringLiteral("optGroup%1").arg(i));
        options->addWidget(optGroup[i]);
        // clicked is not emitted by setChecked, so Form_Load calls optGroup_Click itself when it
        // restores an option.
        connect(optGroup[i], &QRadioButton::clicked, this, [this, i] { optGroup_Click(i); });
    }
    options->addStretch();
    optGroup[0]->setChecked(true);
    optGroup[2]->setVisible(false);
    trvLoca = new QTreeWidget(this);
    trvLoca->setObjectName(QStringLiteral("trvLoca"));
    trvLoca->setHeaderHidden(true);
    cmdOK = dialogs::plainButton(QStringLiteral("确认(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(trvLoca, 1);
    layout->addLayout(buttons);
    resize(360, 480);
    connect(cmdOK, &QPushButton::clicked, this, &frmMultiSelectLoca::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMultiSelectLoca::cmdCancel_Click);
    connect(trvLoca, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { itemChanged(item); });
}

LocaChoice frmMultiSelectLoca::ShowModal(const QString &locaList, const QString &operType, QWidget *owner)
{
    // Cleared first, so closing by the window's box returns a default LocaChoice rather than the
    // last answer.
    g_choice = {};
    frmMultiSelectLoca *w = instance();
    w->strLocaList = locaList;
    w->strOperType = operType;
    w->Form_Load();
    dialogs::runOwned(w, owner);
    // The window may be gone after the run, so instance() is asked for again only if it exists.
    if (exists()) {
        w = instance();
        w->saveOptions();
        UnloadForm(w);
    }
    return std::exchange(g_choice, {});
}

QString frmMultiSelectLoca::OfferedLocationsSql(bool wkrLoca, const QString &operType)
{
    // A type that is not a number counts as 0, as the original's conversion did; it only ever goes
    // into the statement quoted.
    bool ok = false;
    const double value = operType.trimmed().toDouble(&ok);
    const double type = ok ? value : 0;
    QString where;
    const QString sortWhere = QStringLiteral(" WHERE loca_use='1' and location IN (SELECT location FROM location_sort ")
        + QStringLiteral(" WHERE oper_type=") + SqlStr(operType) + u')';
    // With wkrLoca set, types 0 and 1 go to location_sort_wkr for the current worker and other
    // types to location_sort. Without it types 0 to 4 use location_sort, while a type such as 5
    // gets no WHERE and lists the whole of location_lst.
    if (wkrLoca && (type == 0 || type == 1))
        where = QStringLiteral(" WHERE loca_use='1' and location IN (SELECT location FROM location_sort_wkr ")
            + QStringLiteral(" WHERE oper_type=") + SqlStr(operType) + QStringLiteral(" AND wkr_no=") + SqlStr(gstrWkrNo) + u')';
    else if (wkrLoca || (type >= 0 && type <= 4))
        where = sortWhere;
    return QStringLiteral(" SELECT location,location_name,group_id,location_property,branch_id ")
        + QStringLiteral("   FROM location_lst ") + where + QStringLiteral("  ORDER BY location_name");
}

void frmMultiSelectLoca::Form_Load()
{
    CenterForm(this, 0);
    // Until a new tree stands, collect() returns at once; otherwise the ticks of an earlier tree
    // would overwrite the list just passed in.
    m_treeBuilt = false;
    m_saved = false;
    // Kept for 取消, as collect() rewrites strLocaList at a change of grouping.
    strOriLocaList = strLocaList;
    optGroup[2]->setVisible(GetSysPara(47).toString() == QLatin1String("1"));
    runQueries();
    // With nothing saved, option 0 counts as chosen. If no option is saved as True, the tree is
    // built below for the option checked at present.
    for (int i = 0; i < 3; ++i) {
        const QString saved = platform::GetSetting(kApp, kSection, QStringLiteral("optGroup%1").arg(i),
                                                   i == 0 ? QStringLiteral("True") : QStringLiteral("False"));
        if (saved.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            optGroup[i]->setChecked(true);
            optGroup_Click(i);
        }
    }
    if (!m_treeBuilt)
        buildTree(grouping());
}

void frmMultiSelectLoca::runQueries()
{
    // Emptied first, and the first failing query ends the run: its list and the later ones stay
    // empty, while the earlier ones are kept.
    m_locations = m_groups = m_campuses = m_branches = QueryResult();
    const struct {
        QString sql;
        QueryResult *target;
    } queries[] = {
        {OfferedLocationsSql(blnWkrLoca, strOperType), &m_locations},
        {QStringLiteral("SELECT group_id,group_name FROM loca_group WHERE use_flag='1' ORDER BY group_id "), &m_groups},
        {QStringLiteral("SELECT campus_code,campus_name FROM campus ORDER BY campus_code "), &m_campuses},
        {QStringLiteral("SELECT branch_id,branch_name FROM branch WHERE use_flag='1' ORDER BY branch_id "), &m_branches},
    };
    for (const auto &q : queries) {
        gstrSql = q.sql;
        QueryResult rows;
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            return;
        }
        *q.target = rows;
    }
}

int frmMultiSelectLoca::grouping() const
{
    if (optGroup[0]->isChecked())
        return 0;
    if (optGroup[1]->isChecked())
        return 1;
    return 2;
}

QTreeWidgetItem *frmMultiSelectLoca::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text,
                                             const QString &pictureKey)
{
    // Keys are R for the root, T plus code for a group and L plus code for a location, so a group
    // and a location with the same code do not clash.
    if (m_nodes.contains(key) || (key != QLatin1String("R") && !parent))
        return nullptr;  // a key already taken or a missing parent: the node is left out
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvLoca);
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, PictureRole, pictureKey);
    item->setIcon(0, picture(pictureKey));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_nodes.insert(key, item);
    return item;
}

void frmMultiSelectLoca::buildTree(int group)
{
    // Setting check states below raises itemChanged, which must not pass ticks on while the tree
    // is half built.
    m_propagating = true;
    trvLoca->clear();
    // clear() deletes the items, so the pointers in m_nodes have to go with them.
    m_nodes.clear();
    QTreeWidgetItem *root = addNode(nullptr, QStringLiteral("R"), GetSysPara(1).toString(), QStringLiteral("head"));
    root->setExpanded(true);
    const QueryResult &groups = group == 0 ? m_groups : group == 1 ? m_campuses : m_branches;
    // Column of m_locations that holds the key of the group: 2 group_id, 3 location_property, 4
    // branch_id.
    const int column = group == 0 ? 2 : group == 1 ? 3 : 4;
    for (int r = 0; r < groups.recordCount(); ++r)
        if (QTreeWidgetItem *g = addNode(root, u'T' + groups.text(r + 2, 0), groups.text(r + 2, 1), QStringLiteral("virtual")))
            g->setExpanded(true);
    QTreeWidgetItem *gift = nullptr;
    // If the campus table already has code 04, addNode returns null and those locations find that
    // campus by the ordinary lookup.
    if (group == 1)
        gift = addNode(root, u'T' + kGift, QStringLiteral("赠送交换"), QStringLiteral("virtual"));
    const QSet<QString> preset = quotedCodes(strLocaList);
    for (int r = 0; r < m_locations.recordCount(); ++r) {
        const int row = r + 2;
        const QString code = m_locations.text(row, 0), name = m_locations.text(row, 1);
        const bool ticked = preset.contains(SqlStr(code));
        QTreeWidgetItem *parent = nullptr;
        if (group == 1 && gift && m_locations.text(row, 3) == kGift)
            parent = gift;
        else
            parent = m_nodes.value(u'T' + m_locations.text(row, column));
        if (!parent || parent == root)
            continue;  // no group of this grouping holds it
        if (QTreeWidgetItem *item = addNode(parent, u'L' + code, name, QStringLiteral("real")))
            item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_treeBuilt = true;
    m_propagating = false;
}

void frmMultiSelectLoca::collect()
{
    if (!m_treeBuilt)
        return;
    const QSet<QString> before = quotedCodes(strLocaList);
    QStringList codes, names;
    // Goes through the offered locations, not the tree, so the result keeps the order of the
    // statement, and a code passed in that is not offered drops out.
    for (int r = 0; r < m_locations.recordCount(); ++r) {
        const QString code = m_locations.text(r + 2, 0);
        const QTreeWidgetItem *item = m_nodes.value(u'L' + code);
        // a location without a node in this grouping keeps the state it had
        const bool ticked = item ? item->checkState(0) == Qt::Checked : before.contains(SqlStr(code));
        if (ticked) {
            codes << SqlStr(code);
            names << m_locations.text(r + 2, 1);
        }
    }
    strLocaList = codes.join(u',');
    strLocaListName = names.join(u',');
}

void frmMultiSelectLoca::itemChanged(QTreeWidgetItem *item)
{
    if (m_propagating)
        return;
    m_propagating = true;
    const Qt::CheckState state = item->checkState(0);
    // Two levels below the item are the full depth, root to group to location. Nothing is passed
    // upward: unticking a location leaves its group's tick, which collect() does not read.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        child->setCheckState(0, state);
        for (int j = 0; j < child->childCount(); ++j)
            child->child(j)->setCheckState(0, state);
    }
    m_propagating = false;
}

void frmMultiSelectLoca::optGroup_Click(int index)
{
    // Order matters: buildTree throws the ticks away and sets the new ones from the strLocaList
    // that collect has just written.
    collect();
    buildTree(index);
}

void frmMultiSelectLoca::Form_Activate()
{
    // ticks made since the last collection are kept
    collect();
    buildTree(grouping());
}

bool frmMultiSelectLoca::event(QEvent *e)
{
    // Once a tree stands this runs at each activation, so also on return from a message box; the
    // base class still handles the event.
    if (e->type() == QEvent::WindowActivate && m_treeBuilt)
        Form_Activate();
    return QDialog::event(e);
}

void frmMultiSelectLoca::cmdOK_Click()
{
    collect();
    // With nothing ticked the dialog stays open and g_choice is untouched.
    if (strLocaList.isEmpty()) {
        ShowMsg(QStringLiteral("E请选择馆藏地"));
        return;
    }
    g_choice = {LocaChoice::Confirmed, strLocaList, strLocaListName};
    saveOptions();
    accept();
}

void frmMultiSelectLoca::cmdCancel_Click()
{
    // The list as passed in, with no names, whatever collect() has stored since.
    g_choice = {LocaChoice::Cancelled, strOriLocaList, {}};
    saveOptions();
    reject();
}

void frmMultiSelectLoca::saveOptions()
{
    // Called from both buttons, closeEvent and ShowModal; the flag lets one showing save once.
    if (m_saved)
        return;
    m_saved = true;
    for (int i = 0; i < 3; ++i)
        platform::SaveSetting(kApp, kSection, QStringLiteral("optGroup%1").arg(i),
                              optGroup[i]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmMultiSelectLoca::closeEvent(QCloseEvent *event)
{
    saveOptions();
    QDialog::closeEvent(event);
}
