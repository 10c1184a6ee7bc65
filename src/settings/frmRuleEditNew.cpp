/*
 * Builds and runs the window in which a lending rule is entered, copied or changed, then stores it
 * through one procedure call. The column number ties everything together: box, label, help entry,
 * loaded value and call argument for a rule column share one index. ShowRuleEdit sets the mode and
 * rule number, then Form_Load fills the boxes, and only after that does the modal run begin. The
 * event filter drives help texts, reformatting and the OK button while the operator moves between
 * fields. On OK the checks come first, then a question, then the save in a transaction.
 */
#include "settings/frmRuleEditNew.h"

#include "controls/inputhelpers.h"
#include "platform/busycursor.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/money.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace basLibCommon;

namespace {
// First data row of a query result; loadRule reads its single rule from this row.
constexpr int kRow = 2;
// LT_circ_rule's answer to a new rule whose number is already stored.
constexpr long kNumberTaken = 20801;

// The position in this list is the index used by loadRule, framePlaces and SaveCall, so
// fst_fine_price, the 23rd name, is column 22 throughout. Inserting or moving a name would shift
// values into the wrong boxes without any error. The last three names are selected but loadRule
// stops before them.
const char *const kLoadColumns =
    "rule_no,rule_name,time_unit,norm_term,limt_lend_qty,max_lend_qty,perg_ysno,renew_ysno,max_renew_times,"
    "renew_bef_exp_days,fst_renew_days,add_renew_days,preg_keep_days,min_use_days,use_bef_exp_days,"
    "use_aft_asback_days,max_excd_times,fst_notice,snd_notice,thd_notice,unfine_ext_days,fst_fine_days,"
    "fst_fine_price,other_fine_price,tech_fee,serv_fee,fst_notice_no,snd_notice_no,thd_notice_no,preg_notice_no,"
    "keep_book_qty,renew_calc_flag,rule_flag,reg_day,upt_day,resp_wkr";

struct Place {
    int column;
    const char *caption;
};
// Visible fields per frame; -1 is the frame's own check box and option frame.
const QVector<QVector<Place>> &framePlaces()
{
    // The constructor hides each box and shows those placed here, besides the number and name in
    // the top row. Columns 26 to 29 are not placed, yet their hidden boxes still carry the loaded
    // values from loadRule to SaveCall, so changing a rule keeps them.
    static const QVector<QVector<Place>> places = {
        {{3, "正常借期："}, {4, "限借册数："}, {5, "本地最大册数："}, {13, "最小使用天数："}, {30, "保留本数："}},
        {{8, "最大续借次数："}, {9, "到期前续借天数："}, {10, "首次续借时间："}, {11, "附加续借时间："}},
        {{14, "到期前免催天数： "}, {15, "催还后使用天数："}, {17, "首次催还时间："}, {18, "二次催还时间："},
         {19, "三次催还时间："}},
        {{16, "允许过期次数："}, {20, "免罚宽限期："}, {21, "首次罚款天数："}, {22, "首次罚款单价："},
         {23, "其他罚款单价："}},
        {{12, "到书保留天数："}},
        {{24, "技术处理费："}, {25, "人工服务费："}},
    };
    return places;
}
const char *const kFrameCaptions[] = {"基  本", "续  借", "催  还", "过期罚款", "预  约", "遗失赔偿"};

// Columns that take digits only. Together with isAmountField this decides which key filter and box
// type the constructor gives a field.
bool isWholeField(int i) { return (i >= 3 && i <= 5) || (i >= 8 && i <= 21) || i == 30; }
bool isAmountField(int i) { return i >= 22 && i <= 25; }
// Digits allowed before the point: 99999.99 fits column 22, while columns 23 to 25 end at 999.99.
// amountTyped applies the limit.
int amountDigits(int i) { return i == 22 ? 5 : 3; }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A plain decimal text ("12", "0.5", "007.50"), the only text the editor reformats.
bool isPlainNumber(const QString &text)
{
    // Spaces may stand around the number but not inside it, and a sign is not accepted. "12." and
    // ".5" match; "1.2.3", "-5" and an empty text do not, so fieldLostFocus leaves those as typed.
    static const QRegularExpression re(QStringLiteral("^ *[0-9]+(\\.[0-9]*)? *$|^ *\\.[0-9]+ *$"));
    return re.match(text).hasMatch();
}
}

// Creates the boxes for all columns first and hides them, then moves the visible ones into their
// frames. The order matters in places: the option frames and check boxes must exist before the
// frame loop takes them over, and the tab order can be chained only once the frames are filled.
frmRuleEditNew::frmRuleEditNew(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRuleEditNew"));
    setWindowTitle(QStringLiteral("借阅规则"));

    txtField.resize(kFieldCount);
    lblField.resize(kFieldCount);
    for (int c = 0; c < kFieldCount; ++c) {
        txtField[c] = new QLineEdit(this);
        txtField[c]->setObjectName(QStringLiteral("txtField_%1").arg(c));
        txtField[c]->hide();
        txtField[c]->installEventFilter(this);
        // The lambda uses cmdOK, which is created near the end of the constructor, so no text may
        // be put into a box before then. Later it also fires for texts set by loadRule, which is
        // why Form_Load disables OK after loading.
        connect(txtField[c], &QLineEdit::textChanged, this, [this] { cmdOK->setEnabled(true); });
        if (isWholeField(c))
            basLibCommon::FilterTypedKeys(txtField[c], [](int key) { return isAsciiDigit(QChar(key)) ? key : 0; });
        else if (isAmountField(c))
            basLibCommon::FilterTypedKeys(txtField[c], [this, c](int key) { return amountTyped(c, key); });
        basLibCommon::DeclareBox(txtField[c], isWholeField(c) || isAmountField(c) ? basLibCommon::BoxTakes::Number
                                                                                 : basLibCommon::BoxTakes::Text);
    }
    // Ten characters is also the width to which fieldLostFocus pads a numeric rule number.
    txtField[0]->setMaxLength(10);
    txtField[1]->setMaxLength(50);

    auto makeCheck = [this](const char *caption, const char *name) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->installEventFilter(this);
        return b;
    };
    chkEnabled = makeCheck("有效", "chkEnabled");
    chkRenew = makeCheck("允许续借", "chkRenew");
    chkPreg = makeCheck("允许预约", "chkPreg");

    // Buttons are appended in the order a, b, so their index in opts is fixed by the call: index 0
    // is the first caption. loadRule and SaveCall depend on that. The object name comes from the
    // frame's name without its first three letters, for example optTimeUnit_0.
    auto optionFrame = [this](const char *caption, const char *name, const char *a, const char *b,
                              QVector<QRadioButton *> &opts) {
        auto *frame = new QGroupBox(QString::fromUtf8(caption), this);
        frame->setObjectName(QLatin1String(name));
        auto *box = new QHBoxLayout(frame);
        for (const char *text : {a, b}) {
            auto *o = new QRadioButton(QString::fromUtf8(text), frame);
            o->setObjectName(QStringLiteral("opt%1_%2").arg(QLatin1String(name).mid(3)).arg(opts.size()));
            o->installEventFilter(this);
            box->addWidget(o);
            opts << o;
        }
        return frame;
    };
    fraTimeUnit = optionFrame("计时单位", "fraTimeUnit", "以小时计", "以天计", optTimeUnit);
    fraRenewDay = optionFrame("续借起始日", "fraRenewDay", "续借日起", "期满日起", optRenewDay);
    // The defaults of a new rule: SaveCall writes them as 'D' and '0' unless the operator or
    // loadRule picks the other option.
    optTimeUnit[1]->setChecked(true);
    optRenewDay[0]->setChecked(true);

    auto *top = new QGridLayout;
    for (int c : {0, 1}) {
        lblField[c] = new QLabel(QString::fromUtf8(c == 0 ? "规则代码：" : "规则名称："), this);
        txtField[c]->show();
        top->addWidget(lblField[c], 0, c * 2);
        top->addWidget(txtField[c], 0, c * 2 + 1);
    }
    top->addWidget(chkEnabled, 0, 4);
    lblField[2] = new QLabel(QStringLiteral("计时单位："), this);
    lblField[2]->hide();

    auto *rules = new QGridLayout;
    for (int f = 0; f < 6; ++f) {
        auto *frame = new QGroupBox(QString::fromUtf8(kFrameCaptions[f]), this);
        frame->setObjectName(QStringLiteral("fraRule_%1").arg(f));
        fraRule << frame;
        auto *grid = new QGridLayout(frame);
        int row = 0;
        // The option frames and check boxes were created as children of the window; they move into
        // their rule frame here and take the rows above the numbered fields.
        if (f == 0)
            fraTimeUnit->setParent(frame), grid->addWidget(fraTimeUnit, row++, 0, 1, 2);
        if (f == 1) {
            chkRenew->setParent(frame), grid->addWidget(chkRenew, row++, 0, 1, 2);
            fraRenewDay->setParent(frame), grid->addWidget(fraRenewDay, row++, 0, 1, 2);
        }
        if (f == 4)
            chkPreg->setParent(frame), grid->addWidget(chkPreg, row++, 0, 1, 2);
        for (const Place &p : framePlaces()[f]) {
            lblField[p.column] = new QLabel(QString::fromUtf8(p.caption), frame);
            lblField[p.column]->setObjectName(QStringLiteral("lblField_%1").arg(p.column));
            txtField[p.column]->setParent(frame);
            // The box was hidden explicitly when it was created, so it needs an explicit show once
            // it has its place.
            txtField[p.column]->show();
            grid->addWidget(lblField[p.column], row, 0);
            grid->addWidget(txtField[p.column], row++, 1);
        }
        grid->setRowStretch(row, 1);
        // Three frames to a row: frame 4 lands in row 1, column 1.
        rules->addWidget(frame, f / 3, f % 3);
    }
    // the same focus order as the frames show
    QWidget *previous = txtField[1];
    setTabOrder(txtField[0], txtField[1]);
    setTabOrder(txtField[1], chkEnabled);
    previous = chkEnabled;
    // findChildren walks a frame's children in the order they were added, going into nested frames
    // on the way, so check boxes and option buttons come before the fields below them. Each widget
    // that takes focus is linked to the one before it, across frame borders too.
    for (int f = 0; f < 6; ++f)
        for (QWidget *child : fraRule[f]->findChildren<QWidget *>()) {
            if (child->focusPolicy() == Qt::NoFocus || qobject_cast<QGroupBox *>(child) || qobject_cast<QLabel *>(child))
                continue;
            setTabOrder(previous, child);
            previous = child;
        }

    fraHelp = new QGroupBox(this);
    fraHelp->setObjectName(QStringLiteral("fraHelp"));
    auto *help = new QVBoxLayout(fraHelp);
    for (int i = 0; i < 3; ++i) {
        lblHelp << new QLabel(fraHelp);
        lblHelp[i]->setObjectName(QStringLiteral("lblHelp_%1").arg(i));
        lblHelp[i]->setWordWrap(true);
    }
    help->addWidget(lblHelp[0]);
    help->addWidget(lblHelp[1]);
    help->addStretch(1);
    // This label is in no layout and stays hidden; only the title and text labels are filled.
    lblHelp[2]->hide();

    cmdOK = dialogs::plainButton(QStringLiteral("确认(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *body = new QHBoxLayout;
    body->addLayout(rules, 1);
    body->addWidget(fraHelp);
    fraHelp->setFixedWidth(200);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(body, 1);
    main->addLayout(buttons);
    resize(900, 480);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Loads by mode and then resets the OK button. intDealType and strRuleNo must be set before the
// call, since both are read here.
bool frmRuleEditNew::Form_Load()
{
    platform::BusyCursor busy;
    CenterForm(this, 0);
    const QString title = QStringLiteral("借阅规则") + QStringLiteral("- ");
    bool keep = true;
    switch (intDealType) {
    case 1:
        setWindowTitle(title + QStringLiteral("规则修改"));
        keep = loadRule();
        // The number is the key under which the changed rule is stored, so it must stay the one
        // that was loaded.
        txtField[0]->setEnabled(false);
        // a check that failed (reported) counts as in use: the rule cannot be made not valid
        m_used = ruleInUse(strRuleNo) != 0;
        if (m_used)
            chkEnabled->setEnabled(false);
        break;
    case 2:
        setWindowTitle(title + QStringLiteral("规则参照新增"));
        // The model's own number is loaded as well and stays editable. If it is left as it is, the
        // duplicate check in cmdOK_Click stops the save.
        keep = loadRule();
        break;
    default:
        setWindowTitle(title + QStringLiteral("规则新增"));
        chkEnabled->setChecked(true);
        break;
    }
    // Must come after the loading, because each text set by loadRule has enabled OK through
    // textChanged. From here on it takes an edit, or focus on a check box or option button, to
    // enable it again.
    cmdOK->setEnabled(false);
    m_help = LoadHelp(ProgramFolder() + QStringLiteral("/CFG/sys/ruleedit.txt"));
    return keep;
}

// Copies the stored rule into the controls, one column at a time. The result tells Form_Load
// whether the window may open, not whether a rule was found.
bool frmRuleEditNew::loadRule()
{
    QueryResult rule;
    if (DbSelect(QStringLiteral("SELECT ") + QLatin1String(kLoadColumns) + QStringLiteral(" FROM CIRC_RULE ")
                     + QStringLiteral("  WHERE circ_rule.rule_no=") + SqlStr(strRuleNo) + QStringLiteral(" ORDER BY rule_no"),
                 rule) < 0)
        return !ShowDbError();
    // A number without a row is not treated as a failure: the controls keep what they had and the
    // window opens.
    if (rule.recordCount() == 0)
        return true;
    // Text boxes exist for columns 0 to 30 only, so 31 and 32 must keep their own cases; falling
    // into the default would index past the end of txtField.
    for (int c = 0; c <= 32; ++c) {
        const QString value = rule.text(kRow, c);
        switch (c) {
        // Anything but "H" selects days, an empty value included. Column 31 works alike, with "0"
        // against everything else.
        case 2: optTimeUnit[value == QLatin1String("H") ? 0 : 1]->setChecked(true); break;
        case 6: chkPreg->setChecked(value == QLatin1String("1")); break;
        case 7: chkRenew->setChecked(value == QLatin1String("1")); break;
        case 32: chkEnabled->setChecked(value == QLatin1String("1")); break;
        case 31: optRenewDay[value == QLatin1String("0") ? 0 : 1]->setChecked(true); break;
        // Amounts pass through Money so that they appear in the same form that fieldLostFocus
        // gives to typed ones.
        case 22: case 23: case 24: case 25: txtField[c]->setText(Money::of(rule.at(kRow, c)).text()); break;
        default: txtField[c]->setText(value); break;
        }
    }
    return true;
}

// Reads GBK lines made of a two-digit column number, any text up to a full-width colon, and the
// entry after it. "08A：B：C" stores "B：C" at index 8, which fieldGotFocus later splits at its own
// colon into title and text. If a number occurs twice, the later line wins.
QVector<QString> frmRuleEditNew::LoadHelp(const QString &path)
{
    QVector<QString> help(kHelpCount);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return help;
    const QString text = platform::fromGbk(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The first line that does not start with two digits ends the reading, so a blank line
        // cuts off whatever follows it.
        if (line.size() < 2 || !isAsciiDigit(line[0]) || !isAsciiDigit(line[1]))
            break;
        const int column = line.left(2).toInt();
        // help has 51 entries, so a number above 50 would index past its end; reading stops there
        // as well.
        if (column > 50)
            break;
        const qsizetype colon = line.indexOf(u'：', 2);
        if (colon >= 0)
            help[column] = line.mid(colon + 1).toString();
    }
    return help;
}

// Cuts a text down to the number at its start. " 007.50x" gives whole "007" and fraction "50",
// stops at the x, and returns "7.5"; ".5" gives "0.5", while "", "abc" and "-3" give "0". SaveCall
// puts the result into the call without quotes, so it must be digits with at most one inner point.
QString frmRuleEditNew::FieldNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    QString whole, fraction;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c))
            (point ? fraction : whole) += c;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    // One digit is always left, so "000" becomes "0" and not an empty text.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return fraction.isEmpty() ? whole : whole + u'.' + fraction;
}

// The arguments are positional: columns 0 to 32 in the order of kLoadColumns, followed by the
// GetSysInfo(4) value, 34 in all. Numbers go in through FieldNumber and the rest through SqlStr. A
// column added or moved must change here, in loadRule and in the procedure together.
QString frmRuleEditNew::SaveCall() const
{
    auto flag = [](bool on, const char *yes, const char *no) { return SqlStr(QString::fromLatin1(on ? yes : no)); };
    QStringList a;
    a << SqlStr(txtField[0]->text()) << SqlStr(txtField[1]->text()) << flag(optTimeUnit[0]->isChecked(), "H", "D");
    for (int c = 3; c <= 5; ++c)
        a << FieldNumber(txtField[c]->text());
    a << flag(chkPreg->isChecked(), "1", "0") << flag(chkRenew->isChecked(), "1", "0");
    for (int c = 8; c <= 25; ++c)
        a << FieldNumber(txtField[c]->text());
    // These boxes are never shown; they pass on what loadRule put there, or empty texts for a new
    // rule.
    for (int c = 26; c <= 29; ++c)
        a << SqlStr(txtField[c]->text());
    a << FieldNumber(txtField[30]->text()) << flag(optRenewDay[0]->isChecked(), "0", "1")
      << flag(chkEnabled->isChecked(), "1", "0") << SqlStr(GetSysInfo(4));
    return QStringLiteral("LT_circ_rule ") + a.join(u',');
}

int frmRuleEditNew::hasRow(const QString &sql)
{
    QueryResult r;
    if (DbSelect(sql, r) < 0) {
        ShowDbError();
        return -1;
    }
    return r.recordCount() > 0 ? 1 : 0;
}

// Looks for the rule in rule_comp first and then in lend_lst, with the result values of hasRow.
int frmRuleEditNew::ruleInUse(const QString &ruleNo) const
{
    // one row answers the question; a rule in use has many thousand loans on a large library
    const int choice = hasRow(QStringLiteral("SELECT rule_comp.rule_no ") + QStringLiteral("FROM rule_comp  where rule_no=")
                              + SqlStr(ruleNo) + QStringLiteral(" LIMIT 1"));
    // Ends on a hit as well as on a failure: a failed first query returns -1 and must not be
    // covered up by the second one finding nothing.
    if (choice != 0)
        return choice;
    return hasRow(QStringLiteral("SELECT lend_lst.rule_no_f ") + QStringLiteral("FROM lend_lst where rule_no_f=")
                  + SqlStr(ruleNo) + QStringLiteral(" LIMIT 1"));
}

// Runs the procedure call inside its own transaction. False means that a message has been shown,
// so the caller only has to leave the window open.
bool frmRuleEditNew::save()
{
    platform::BusyCursor busy;
    if (DbBeginTrans() < 0) {
        ShowDbError();
        return false;
    }
    // A new rule never replaces one: the number may have been saved by another editor since the check.
    const QString call = intDealType == 1 ? SaveCall() : SaveCall() + QStringLiteral(",'1'");
    if (!txtField[0]->text().trimmed().isEmpty() && LIB_DB_CallProc(call) < 0) {
        // roll back before the box, so no row stays locked while the operator reads it
        const DbErrorState failed = gudtDbError;
        // The two calls below end the transaction and clear the shared error state; the message
        // and the log then work from the copy in failed.
        DbRollback();
        ClearDbError();
        // The same message as for the check in cmdOK_Click, because the operator's remedy is the
        // same: choose another number. This case is not logged, unlike other failures.
        if (failed.OraErrNo == kNumberTaken) {
            ShowMsg(QStringLiteral("ELT700"));
            return false;
        }
        ShowMsg(QStringLiteral("ECM001"));
        LIB_WriteLogFile(QString(), failed.ErrDesc, 0);
        LIB_WriteLogFile(QString(), failed.ErrSql, 0);
        return false;
    }
    if (DbCommitTrans() < 0) {
        ShowDbError();
        return false;
    }
    return true;
}

void frmRuleEditNew::cmdOK_Click()
{
    try {
        // a check that could not be made stops OK: its failure has been reported
        if (intDealType == 1) {
            // Form_Load made this check when the window opened, but the rule may have come into
            // use since, so it is repeated just before saving. A rule that is in use gets its tick
            // back.
            if (!chkEnabled->isChecked()) {
                const int used = ruleInUse(strRuleNo);
                if (used < 0)
                    return;
                if (used > 0) {
                    ShowMsg(QStringLiteral("ELT702"));
                    chkEnabled->setChecked(true);
                    return;
                }
            }
        } else {
            if (txtField[0]->text().trimmed().isEmpty()) {
                ShowMsg(QStringLiteral("ELT703"));
                return;
            }
            // This only gives an early message. The number can still be taken between here and the
            // save, and then the procedure's own answer, handled in save(), decides.
            const int taken = hasRow(QStringLiteral("SELECT circ_rule.rule_no ") + QStringLiteral("FROM circ_rule ")
                                     + QStringLiteral("where rule_no=") + SqlStr(txtField[0]->text()));
            if (taken < 0)
                return;
            if (taken > 0) {
                ShowMsg(QStringLiteral("ELT700"));
                return;
            }
        }
        // Only the answer 1 goes on to save; any other leaves the window open with the entries
        // untouched.
        if (ShowMsg(QStringLiteral("QCM002")) != 1)
            return;
        // a failed save keeps the operator's entries, and OK, for another try
        if (!save())
            return;
        cmdOK->setEnabled(false);
        ShowMsg(QStringLiteral("ICM002"));
        accept();
    } catch (const RaisedError &e) {
        ReportRuntimeError(e.error());
    }
}

// Shows help for the field that has just received focus, from the best source there is: the
// general introduction on the first focus, then the file's entry, then the field's own caption.
void frmRuleEditNew::fieldGotFocus(int index)
{
    // The title is empty only until the first field gets focus, since fieldLostFocus clears the
    // text label alone. The introduction therefore appears once and does not come back.
    if (lblHelp[0]->text().isEmpty()) {
        lblHelp[0]->setText(QStringLiteral("借阅规则："));
        lblHelp[1]->setText(QStringLiteral("用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。"));
        return;
    }
    const QString entry = index < m_help.size() ? m_help[index] : QString();
    if (!entry.isEmpty()) {
        // The colon stays with the title: "B：C" shows "B：" above "C". An entry without a colon
        // becomes a title with no text.
        const qsizetype colon = entry.indexOf(u'：');
        lblHelp[0]->setText(colon < 0 ? entry : entry.left(colon + 1));
        lblHelp[1]->setText(colon < 0 ? QString() : entry.mid(colon + 1));
        return;
    }
    // The label pointer is null for columns that have no label. For the others the last character
    // is cut from the caption, so "保留本数：" repeats below without its colon.
    const QString caption = lblField[index] ? lblField[index]->text() : QString();
    lblHelp[0]->setText(caption);
    lblHelp[1]->setText(caption.left(caption.size() - 1));
}

// Brings a finished entry into its standard form. Only the rule number and the amounts are
// reformatted; the name and the whole-number fields keep what was typed.
void frmRuleEditNew::fieldLostFocus(int index)
{
    lblHelp[1]->clear();
    QLineEdit *box = txtField[index];
    const QString text = box->text();
    if (!isPlainNumber(text))
        return;  // a text that is no number keeps its form
    QString formatted;
    if (index == 0) {
        // Rounds to a whole number, halves upwards, and pads to ten places: "12" is 1200 fen and
        // gives "0000000012", while "12.5" is 1250 fen, becomes 1300 / 100 and gives "0000000013".
        // A number with letters never gets here.
        const Money m = Money::parse(text.trimmed());
        formatted = QString::number((m.fen() + 50) / 100).rightJustified(10, u'0');
    } else if (isAmountField(index)) {
        formatted = Money::parse(text.trimmed()).text();
    } else {
        return;
    }
    // Setting a text clears the undo history and moves the cursor, so an entry already in form is
    // left alone.
    if (formatted != text)
        box->setText(formatted);
}

// A character typed into an amount field, judged against the text it would leave: the digit to keep,
// or 0. The point is put in here, not typed.
int frmRuleEditNew::amountTyped(int index, int key)
{
    QLineEdit *box = txtField[index];
    const int n = amountDigits(index);
    const auto [t, caret] = basLibCommon::TypedOver(box);
    const qsizetype point = t.indexOf(u'.');
    if (key == '.') {
        // A point may leave at most two digits behind it. In "1234" with the caret after the 2 it
        // gives "12.34"; with the caret after the 1 it is refused. Zero is returned either way,
        // because the point has already been inserted here and must not arrive a second time.
        if (point < 0 && t.size() - caret <= 2) {
            box->setText(t.left(caret) + u'.' + t.mid(caret));
            box->setCursorPosition(caret + 1);
        }
        return 0;
    }
    if (!isAsciiDigit(QChar(key)))
        return 0;
    // Without a point the whole text counts as digits before it, so a sixth digit in column 22, or
    // a fourth in the others, is dropped.
    if (point < 0)
        return t.size() >= n ? 0 : key;
    // With the caret before the point, the point's index equals the count of digits in front of
    // it: "123.4" in column 24 has index 3 and takes no more there.
    if (caret <= point)
        return point >= n ? 0 : key;
    // Two places after the point are the limit: "12.34" has 5 - 2 - 1 = 2 and refuses a third.
    return t.size() - point - 1 >= 2 ? 0 : key;
}

// Delete or Backspace that would take out a point standing between digits: true when refused. A
// selection goes whole.
bool frmRuleEditNew::pointKept(QLineEdit *box, int key)
{
    if (box->hasSelectedText())
        return false;
    // Taking the point out of "12.34" would leave "1234", a hundred times the amount. Delete is
    // refused with the caret at 2 and Backspace with it at 3. In "12." or ".5" the point may go,
    // since the digits keep together as one number.
    const QString t = box->text();
    const int caret = box->cursorPosition();
    const qsizetype point = t.indexOf(u'.');
    const bool innerPoint = point > 0 && point < t.size() - 1;
    if (key == Qt::Key_Delete)
        return caret == point && innerPoint;
    if (key == Qt::Key_Backspace)
        return point >= 0 && caret == point + 1 && innerPoint;
    return false;
}

// Handles keys and focus for the text boxes, check boxes and option buttons, on which the
// constructor installs it. Returning true swallows the event; everything else goes on to QDialog.
bool frmRuleEditNew::eventFilter(QObject *watched, QEvent *event)
{
    // Gives -1 for check boxes and option buttons: the cast yields null, and txtField holds no
    // null entry.
    const int index = txtField.indexOf(qobject_cast<QLineEdit *>(watched));
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter moves on to the next control. Swallowing it also keeps it from QDialog, which
        // would otherwise press a default button in the middle of an entry.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // the typed characters went through the fields' key filters already
        if (index >= 0 && isAmountField(index) && pointKept(txtField[index], key->key()))
            return true;
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // the window coming back (from a box, say) gives no new focus to the field that had it
        if (index >= 0 && index == m_focused
            && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason))
            return QDialog::eventFilter(watched, event);
        // Remembered so that the test above can tell a return to the same field from a real move
        // into it.
        if (index >= 0)
            m_focused = index;
        if (index >= 0)
            fieldGotFocus(index);
        else if (watched != this) {
            m_focused = -1;
            cmdOK->setEnabled(true);  // the check boxes and option buttons
        }
    } else if (event->type() == QEvent::FocusOut && index >= 0) {
        // another window taking over (a box, say) is no leaving of the field
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fieldLostFocus(index);
    }
    return QDialog::eventFilter(watched, event);
}

namespace settings {

// Mode and rule number go in before Form_Load, which reads them. The form is unloaded on both ways
// out, also when loading asked for the window to close.
void ShowRuleEdit(int dealType, const QString &ruleNo)
{
    frmRuleEditNew *w = frmRuleEditNew::instance();
    w->intDealType = dealType;
    w->strRuleNo = ruleNo;
    if (!w->Form_Load()) {
        UnloadForm(w);
        return;
    }
    platform::runModal(w);
    UnloadForm(w);
}
}
