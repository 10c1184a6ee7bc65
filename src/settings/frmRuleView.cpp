/*
 * Shows, for reading only, the lending rule that applies to a chosen reader type, location and
 * book type. Form_Load fills the three choices and keeps their query results, because a position
 * in a list is turned back into its code through the same row. A search asks FindCircRule for a
 * position among the cached rules, then reads that rule afresh from the database by its number.
 * The row is spread over the boxes by column number, or the boxes are emptied when there is none.
 * ShowRuleView must load the form before running it.
 */
#include "settings/frmRuleView.h"

#include "circ/circrule.h"
#include "desk/deskglobals.h"
#include "dialogs/windowkit.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/keptchoice.h"
#include "runtime/money.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basLibCommon;

namespace {
constexpr int kRow = 2;  // first data row of a query result

// circ_rule's columns in the order the desk reads whole rules.
const char *const kRuleColumns =
    "rule_no,rule_name,time_unit,norm_term,limt_lend_qty,max_lend_qty,perg_ysno,renew_ysno,max_renew_times,"
    "renew_bef_exp_days,fst_renew_days,add_renew_days,preg_keep_days,min_use_days,use_bef_exp_days,"
    "use_aft_asback_days,max_excd_times,fst_notice,snd_notice,thd_notice,unfine_ext_days,fst_fine_days,"
    "fst_fine_price,other_fine_price,tech_fee,serv_fee,fst_notice_no,snd_notice_no,thd_notice_no,preg_notice_no,"
    "keep_book_qty,renew_calc_flag,rule_flag,reg_day,upt_day,resp_wkr,rele_keep_days,rele_flag";

// Puts one rule column into a frame under its caption; column is the index into kRuleColumns,
// txtField and lblField alike.
struct FieldPlace {
    int column;
    const char *caption;
};
const QVector<QVector<FieldPlace>> &framePlaces()
{
    // Sets both the frame and the order from top to bottom. The yes/no columns 6, 7 and 37 are
    // missing because check boxes show them, whereas 2 and 31 are placed as boxes that showRule
    // fills with words. A column without a place keeps a hidden box.
    static const QVector<QVector<FieldPlace>> places = {
        {{0, "规则代码："}, {1, "规则名称："}, {3, "正常借期： "}, {4, "限借册数："}, {5, "最大借阅册数："},
         {13, "最小使用天数："}, {30, "保留本数："}, {2, "计时单位："}},
        {{15, "催还后允许再使用天数："}, {17, "首次催还通知时间："}, {18, "二次催还通知时间："}, {19, "三次催还通知时间："}},
        {{8, "最大续借次数："}, {9, "到期前续借天数："}, {10, "首次续借时间："}, {11, "附加续借时间： "}, {31, "续借起始日："}},
        {{20, "免罚宽限期："}, {21, "首罚款/停借天数："}, {22, "首罚款单价/停借天："}, {23, "其他罚款单价/停借天："}},
        {{12, "预约到期保留天数："}, {36, "委托到书保留天数："}},
        {{24, "技术处理费："}, {25, "人工服务费："}},
    };
    return places;
}
const char *const kFrameCaptions[] = {"基  本", "催  还", "续借", "超期处理", "预  约", "遗失赔偿"};
}

frmRuleView::frmRuleView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRuleView"));
    setWindowTitle(QStringLiteral("规则检索"));

    txtField.resize(kFieldCount);
    lblField.resize(kFieldCount);
    // There is a box for each column, placed or not, so that showRule and clearRule can go by
    // column number without testing for null.
    for (int c = 0; c < kFieldCount; ++c) {
        txtField[c] = new QLineEdit(this);
        txtField[c]->setObjectName(QStringLiteral("txtField_%1").arg(c));
        txtField[c]->setReadOnly(true);
        txtField[c]->hide();  // shown when a frame places it
    }

    auto *search = new QVBoxLayout;
    lblTitle0 = new QLabel(QStringLiteral("规则检索"), this);
    lblTitle0->setObjectName(QStringLiteral("lblTitle_0"));
    cmbRedrType = new QComboBox(this);
    cmbRedrType->setObjectName(QStringLiteral("cmbRedrType"));
    cmbLocation = new QComboBox(this);
    cmbLocation->setObjectName(QStringLiteral("cmbLocation"));
    lstBookType = new QListWidget(this);
    lstBookType->setObjectName(QStringLiteral("lstBookType"));
    // 检索 reads the type shown chosen: a Ctrl+click cannot leave the list with none
    dialogs::keepChoiceShown(lstBookType);
    cmdSearch = dialogs::plainButton(QStringLiteral("检索(&S)"), this, QStringLiteral("cmdSearch"));
    search->addWidget(lblTitle0);
    search->addWidget(new QLabel(QStringLiteral("读者类型："), this));
    search->addWidget(cmbRedrType);
    search->addWidget(new QLabel(QStringLiteral("馆藏地："), this));
    search->addWidget(cmbLocation);
    search->addWidget(new QLabel(QStringLiteral("图书类型："), this));
    search->addWidget(lstBookType, 1);
    search->addWidget(cmdSearch);

    chkRenew = new QCheckBox(QStringLiteral("允许续借"), this);
    chkRenew->setObjectName(QStringLiteral("chkRenew"));
    chkPreg = new QCheckBox(QStringLiteral("允许预约"), this);
    chkPreg->setObjectName(QStringLiteral("chkPreg"));
    chkRele = new QCheckBox(QStringLiteral("允许委托"), this);
    chkRele->setObjectName(QStringLiteral("chkRele"));
    // These only display a value. Shutting out mouse and focus keeps them from being changed,
    // without the greyed look of a disabled box.
    for (QCheckBox *box : {chkRenew, chkPreg, chkRele})
        box->setAttribute(Qt::WA_TransparentForMouseEvents), box->setFocusPolicy(Qt::NoFocus);

    auto *rules = new QGridLayout;
    // Tab goes down the search column, then through the frames row by row and down each frame, not
    // by the boxes' column numbers
    QWidget *before = cmdSearch;
    for (int f = 0; f < 6; ++f) {
        auto *frame = new QGroupBox(QString::fromUtf8(kFrameCaptions[f]), this);
        frame->setObjectName(QStringLiteral("fraRule_%1").arg(f));
        fraRule << frame;
        auto *grid = new QGridLayout(frame);
        int row = 0;
        if (f == 2)
            grid->addWidget(chkRenew, row++, 0, 1, 2);
        if (f == 4)
            grid->addWidget(chkPreg, row++, 0, 1, 2);
        for (const FieldPlace &p : framePlaces()[f]) {
            // The check box for column 37 belongs directly above the number of days in column 36,
            // so it is inserted in the middle of the frame and takes a row of its own.
            if (f == 4 && p.column == 36)
                grid->addWidget(chkRele, row++, 0, 1, 2);
            lblField[p.column] = new QLabel(QString::fromUtf8(p.caption), frame);
            lblField[p.column]->setObjectName(QStringLiteral("lblField_%1").arg(p.column));
            txtField[p.column]->setParent(frame);
            // Needed because the box was hidden explicitly on creation; joining a layout does not
            // undo that.
            txtField[p.column]->show();
            grid->addWidget(lblField[p.column], row, 0);
            grid->addWidget(txtField[p.column], row++, 1);
            setTabOrder(before, txtField[p.column]);
            before = txtField[p.column];
        }
        grid->setRowStretch(row, 1);
        // Two frames to a row: frame 3 lands in row 1, column 1.
        rules->addWidget(frame, f / 2, f % 2);
    }

    setTabOrder(cmbRedrType, cmbLocation);
    setTabOrder(cmbLocation, lstBookType);
    setTabOrder(lstBookType, cmdSearch);
    auto *main = new QHBoxLayout(this);
    main->addLayout(search);
    main->addLayout(rules, 1);
    resize(820, 560);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
}

// Starts from the reader now at the desk and preselects that reader's type, the desk's location
// and the first book type. False means that a query failed and its report asked for the window to
// close.
bool frmRuleView::Form_Load()
{
    CenterForm(this, 0);
    // the window opens at the head of its search column, not in the first rule field
    cmbRedrType->setFocus();
    strCertId = basZE1Main::gstrCurCertId;
    // Emptied before the queries, so that values from an earlier load cannot remain when the
    // reader is not found or a query fails.
    m_strRedrType.clear();
    m_strDept.clear();
    cmbRedrType->clear();
    cmbLocation->clear();
    lstBookType->clear();

    QueryResult reader;
    if (DbSelect(QStringLiteral("SELECT redr_type_code,r_dep_id ") + QStringLiteral("FROM reader ")
                     + QStringLiteral("WHERE cert_id = ") + SqlStr(strCertId),
                 reader) < 0)
        return !ShowDbError();
    // Without a reader row both values stay empty: no reader type is preselected, and the search
    // passes an empty department.
    if (reader.recordCount() > 0) {
        m_strRedrType = reader.text(kRow, 0);
        m_strDept = reader.text(kRow, 1);
    }
    // The three results are kept as members because cmdSearch_Click takes the codes from them. The
    // first failure skips the remaining queries.
    if (DbSelect(QStringLiteral("SELECT redr_type_code,redr_type_name ") + QStringLiteral("FROM reader_type "),
                 m_varRedrType) < 0
        || DbSelect(QStringLiteral("SELECT location,location_name ") + QStringLiteral("FROM location_lst "),
                    m_varLocation) < 0
        || DbSelect(QStringLiteral("SELECT circ_type_code,circ_type_name ") + QStringLiteral("FROM circ_type_code "),
                    m_varCircType) < 0) {
        // All three are dropped together, including those that succeeded, so the results match the
        // empty lists if the window still opens. A search then finds no codes.
        m_varRedrType = m_varLocation = m_varCircType = QueryResult();
        return !ShowDbError();
    }

    const QString desk = GetSysInfo(3).toString();
    // a combo box selects its first entry by itself: none stays selected unless the reader's type is listed
    int redrIndex = -1;
    // Entry r of the list comes from row kRow + r of the result, and codeOf depends on this, so
    // the list must not be sorted or filtered. If a type occurs twice, the first match is
    // selected.
    for (int r = 0; r < m_varRedrType.recordCount(); ++r) {
        cmbRedrType->addItem(m_varRedrType.text(kRow + r, 1));
        if (redrIndex < 0 && !m_strRedrType.isEmpty() && m_varRedrType.text(kRow + r, 0) == m_strRedrType)
            redrIndex = r;
    }
    cmbRedrType->setCurrentIndex(redrIndex);

    int locaIndex = -1;
    for (int r = 0; r < m_varLocation.recordCount(); ++r) {
        cmbLocation->addItem(m_varLocation.text(kRow + r, 1));
        if (locaIndex < 0 && m_varLocation.text(kRow + r, 0) == desk)
            locaIndex = r;
    }
    // With no matching location this is -1, which clears the choice the combo box made by itself.
    cmbLocation->setCurrentIndex(locaIndex);

    for (int r = 0; r < m_varCircType.recordCount(); ++r)
        lstBookType->addItem(m_varCircType.text(kRow + r, 1));
    // Begins with a chosen type, which keepChoiceShown then preserves; an empty list has no row to
    // select.
    if (lstBookType->count() > 0)
        lstBookType->setCurrentRow(0);
    return true;
}

// Run when a search finds nothing, so that the previous rule is not taken for the answer to the
// new choice.
void frmRuleView::clearRule()
{
    for (QLineEdit *field : txtField)
        field->clear();
    chkRenew->setChecked(false);
    chkPreg->setChecked(false);
    chkRele->setChecked(false);
}

// Spreads one row over the controls by column number. The caller must have checked that the result
// holds a row, since kRow is read without a test.
void frmRuleView::showRule(const QueryResult &rule)
{
    for (int c = 0; c <= 37; ++c) {
        const QString value = rule.text(kRow, c);
        switch (c) {
        // Every value but "H" reads as days, an empty one too; column 31 treats "0" in the same
        // way.
        case 2: txtField[c]->setText(value == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天")); break;
        case 31: txtField[c]->setText(value == QLatin1String("0") ? QStringLiteral("续借日") : QStringLiteral("期满日")); break;
        case 6: chkPreg->setChecked(value == QLatin1String("1")); break;
        case 7: chkRenew->setChecked(value == QLatin1String("1")); break;
        case 37: chkRele->setChecked(value == QLatin1String("1")); break;
        case 22: case 23: case 24: case 25: txtField[c]->setText(Money::of(rule.at(kRow, c)).text()); break;
        // These columns are part of the row but have no place in the window, so they are passed
        // over.
        case 26: case 27: case 28: case 29: case 32: case 33: case 34: case 35: break;
        // Columns 14 and 16 also come through here and fill boxes that no frame shows.
        default: txtField[c]->setText(value); break;
        }
    }
}

// Turns the three choices into codes, finds the rule and shows it. When the database fails, the
// boxes keep the previous rule; when no rule is found they are cleared.
void frmRuleView::cmdSearch_Click()
{
    try {
        // an unselected list searches with the empty value, which only "*" patterns match
        auto codeOf = [](const QueryResult &list, int index) {
            // Index -1, or one beyond the result, gives the empty code; otherwise entry 0 reads
            // row 2, entry 1 row 3, and so on.
            return index >= 0 && index < list.recordCount() ? list.text(kRow + index, 0) : QString();
        };
        const QString redrType = codeOf(m_varRedrType, cmbRedrType->currentIndex());
        const QString loca = codeOf(m_varLocation, cmbLocation->currentIndex());
        const QList<QListWidgetItem *> chosen = lstBookType->selectedItems();
        const QString circType = codeOf(m_varCircType, chosen.isEmpty() ? -1 : lstBookType->row(chosen.first()));

        // The department is that of the reader loaded by Form_Load, even when another reader type
        // has been chosen in the list. The result is a position in the cached rules, negative when
        // none fits.
        const int p = basLTFunc::FindCircRule(loca, circType, redrType, m_strDept);
        QueryResult rule;
        if (p >= 0) {
            // by the cached rule's number: a rule added since login must not shift the row shown
            const QString ruleNo = basCodeFunc::gvarCircRule.text(kRow + p, 0);
            if (DbSelect(QStringLiteral("SELECT ") + QLatin1String(kRuleColumns) + QStringLiteral(" FROM circ_rule ")
                             + QStringLiteral(" WHERE rule_no = ") + SqlStr(ruleNo) + QStringLiteral(" ORDER BY rule_no"),
                         rule) < 0) {
                ShowDbError();
                return;
            }
        }
        // Two cases end alike: no cached rule fits the choice, or the one that fits is no longer
        // in the table. In the first case no query ran, so p has to be tested before the result is
        // trusted to mean anything.
        if (p < 0 || rule.recordCount() == 0) {
            ShowMsg(QStringLiteral("ELT119"));
            clearRule();
            return;
        }
        showRule(rule);
    } catch (const RaisedError &e) {
        ReportRuntimeError(e.error());
    }
}

namespace settings {

// Loads first and shows the window only if that allows it. Both ways out unload the form, so no
// caller has to.
void ShowRuleView(QWidget *owner)
{
    frmRuleView *w = frmRuleView::instance();
    if (!w->Form_Load()) {
        UnloadForm(w);
        return;
    }
    dialogs::runOwned(w, owner);
    UnloadForm(w);
}
}
