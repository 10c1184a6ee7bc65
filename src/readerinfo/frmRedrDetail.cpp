/*
 * Shows two read-only windows about the reader in basZE1Main::gstrCurCertId: his record with his
 * current card, and the limits of his reader type. The constructors only build the widgets;
 * Form_Load and LoadReaderTypeRights fetch the data and have to be called for each showing. In the
 * first window m_values holds the real texts while the boxes show either them or stars, so code
 * that needs a value reads m_values and not the box. A password change runs through a separate
 * dialog and is then saved, with its log entry, in one transaction.
 */
#include "readerinfo/frmRedrDetail.h"

#include "controls/legacycontrol.h"
#include "circ/portrait.h"
#include "controls/inputhelpers.h"
#include "controls/labelpicture.h"
#include "desk/deskglobals.h"
#include "desk/login.h"
#include "platform/busycursor.h"
#include "platform/inputwait.h"
#include "platform/modal.h"
#include "readerid/frmModiPwd.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/readertabs_p.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basEnc64.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/gfrmCaller.h"
#include "runtime/raisederror.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basLibCommon;

namespace readerinfo {

namespace {
// The boxes whose text shows as one "*" per character until an entitled worker reveals it.
constexpr int kMasked[] = {3, 12, 14, 20, 29};
// The index of reader.password in the query of Form_Load. Box numbers and field positions are the
// same for the reader fields, so the two have to change together.
constexpr int kPasswordBox = 20;
// The code eventFilter hands to txtRedrField_KeyUp for Qt::Key_F8; every other key arrives there
// as 0.
constexpr int kF8 = 119;

// Tells whether a box is of the masked kind, whatever it shows at the moment. The member masked()
// adds the reveal state, and the double-click needs the plain test so that a revealed box can be
// masked again.
bool isMasked(int index)
{
    for (int m : kMasked)
        if (m == index)
            return true;
    return false;
}

// A box of the layout: a reader field (>= 0), a card field (-1 - n) or the sex box (kSex).
constexpr int kSex = 1000;
// One place on the layout. The box number carries its kind: card fields are negative, so card
// field 0 and reader field 0 stay apart.
struct Place {
    int box;
    const char *caption;
};
// Its own inverse: card(7) is -8, and the constructor gets back 7 from -1 - (-8).
constexpr int card(int n) { return -1 - n; }
// The order of the entries sets both the place on the grid, three to a row, and the Tab order.
// Moving an entry moves both; the box numbers inside it do not matter for either.
const Place kLayout[] = {
    {card(0), "条 码 号："}, {4, "姓    名："},       {1, "读者类型："},       {0, "证 件 号："},
    {6, "生    日："},       {2, "借阅等级："},       {3, "身份证号："},       {kSex, "性    别：   "},
    {19, "文化程度："},      {8, "职    业："},       {9, "职    称："},       {10, "职    位："},
    {7, "单    位："},       {12, "电    话："},      {13, "邮    编："},      {card(5), "手 续 费："},
    {27, "押    金： "},     {11, "住    址：   "},   {20, "密    码：   "},   {card(7), "经 手 人："},
    {14, "   EMAIL："},      {card(2), "办证日期：    "}, {card(3), "生效日期："}, {17, "违章状态："},
    {15, "累计借书："},      {card(4), "失效日期："},   {26, "注销日期："},      {18, "欠款状态："},
    {16, "当年借书："},      {25, "注册日期："},        {21, "年 级 组："},      {22, "通 用 证："},
    {29, "移动电话："},      {30, "预付款项："},        {31, "系    别："},      {34, "总 积 分："},
    {33, "当前积分："},      {32, "其他编号："},        {24, "说    明："},      {card(6), "证件状态："},
};

// The object name is more than a label: the password dialog finds the password box by it, so the
// name given to box 20 has to stay in step with that dialog.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMinimumWidth(controls::twipsToPx(2200));
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xDF));
    box->setPalette(p);
    return box;
}
}

frmRedrDetail::frmRedrDetail() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmRedrDetail"));
    setWindowTitle(QStringLiteral("读者详细信息"));
    // The 35 reader boxes take fields 0 to 34 of the query in Form_Load, and the eight card boxes
    // take fields 35 to 42.
    for (int i = 0; i < 35; ++i)
        txtRedrField[i] = readOnlyBox(this, QStringLiteral("txtRedrField%1").arg(i));
    for (int i = 0; i < 8; ++i)
        txtRedrCertField[i] = readOnlyBox(this, QStringLiteral("txtRedrCertField%1").arg(i));
    txtSex = readOnlyBox(this, QStringLiteral("txtSex"));
    imgRedr = new QLabel(this);
    imgRedr->setObjectName(QStringLiteral("imgRedr"));
    imgRedr->setFixedSize(controls::twipsToPx(1500), controls::twipsToPx(1900));
    imgRedr->setScaledContents(true);
    imgReaderDefault = StockReaderPicture(imgRedr->size());
    cmdModiPwd = dialogs::plainButton(QStringLiteral("修改密码"), this, QStringLiteral("cmdModiPwd"));
    cmdExit = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdExit"));

    auto *fields = new QGridLayout;
    int at = 0;
    // Tab follows the places row by row, not the numbers of the boxes; the buttons beside come last
    QWidget *before = nullptr;
    for (const Place &p : kLayout) {
        // kSex is tested first because 1000 is also >= 0 and would otherwise index far past the
        // end of txtRedrField.
        QLineEdit *box = p.box == kSex ? txtSex : p.box >= 0 ? txtRedrField[p.box] : txtRedrCertField[-1 - p.box];
        if (before)
            setTabOrder(before, box);
        before = box;
        // Each entry takes two grid columns, caption and box. The eighth entry, at = 7, lands in
        // row 2 with its caption in column 2 and its box in column 3.
        const int row = at / 3, col = (at % 3) * 2;
        fields->addWidget(new QLabel(QString::fromUtf8(p.caption), this), row, col);
        fields->addWidget(box, row, col + 1);
        ++at;
    }
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(imgRedr);
    side->addStretch(1);
    side->addWidget(cmdModiPwd);
    side->addWidget(cmdExit);
    setTabOrder(before, cmdModiPwd);
    setTabOrder(cmdModiPwd, cmdExit);
    top->addLayout(side);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    // boxes 5, 23, 28 and the card's cert_id are filled but have no place on the layout
    for (QLineEdit *hidden : {txtRedrField[5], txtRedrField[23], txtRedrField[28], txtRedrCertField[1]})
        hidden->setVisible(false);

    connect(cmdModiPwd, &QPushButton::clicked, this, &frmRedrDetail::cmdModiPwd_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        frmRedrDetail *me = this;
        UnloadForm(me);
    });
    // The filter sees the keys of every box before the box does, which lets a key close the window
    // wherever the focus is.
    for (int i = 0; i < 35; ++i)
        txtRedrField[i]->installEventFilter(this);
    for (QLineEdit *box : txtRedrCertField)
        box->installEventFilter(this);
    txtSex->installEventFilter(this);
}

// True while the box has to show stars: it is of the masked kind and has not been revealed since
// the reader was loaded.
bool frmRedrDetail::masked(int index) const { return isMasked(index) && !m_revealed[index]; }

// Answers the real value even while the box shows stars. An index outside 0 to 34 gives an empty
// string.
QString frmRedrDetail::fieldValue(int index) const { return index >= 0 && index < 35 ? m_values[index] : QString(); }

// Draws the box from m_values, so it can be called at any time to undo what was written into the
// box directly. The stars match the length of the value, and an empty value shows as an empty box.
void frmRedrDetail::showField(int index)
{
    const QString &v = m_values[index];
    txtRedrField[index]->setText(masked(index) ? QString(v.size(), QLatin1Char('*')) : v);
}

void frmRedrDetail::setField(int index, const QString &value)
{
    m_values[index] = value;
    showField(index);
}

// Empties the window and fills it with the desk's current reader. Answers false only when the
// query fails; a reader not found still answers true, with empty boxes, the stock picture and the
// password button off.
bool frmRedrDetail::Form_Load()
{
    CenterForm(this, 0);
    if (basLibCommon::gobjMainForm)
        setWindowIcon(basLibCommon::gobjMainForm->windowIcon());
    m_strCode07.clear();
    // The reveal flag is cleared before setField, which looks at it through showField. Otherwise a
    // box revealed for one reader would show the next reader's value in plain text.
    for (int i = 0; i < 35; ++i) {
        m_revealed[i] = false;
        setField(i, QString());
    }
    for (QLineEdit *box : txtRedrCertField)
        box->clear();
    txtSex->clear();

    // The desk's reader, with his current card: a valid one first, then by state and date of issue.
    gstrSql = QStringLiteral(
                  "SELECT reader.cert_id, reader_type.redr_type_name, lend_grd.remark, reader.id_card, reader.name, "
                  "reader.sex, reader.birthday, reader.dept, reader.occupation, reader.duty, reader.position, "
                  "reader.address, reader.tele, reader.postcode, reader.email, reader.total_lend_qty, "
                  "reader.year_lend_qty, reader.volt_flag, reader.debt_flag, reader.education, reader.password, "
                  "reader.code01, reader.code02, reader.code02, reader.remark, reader.redr_reg_day, "
                  "reader.redr_del_day, reader.deposit, reader.redr_flag, reader.mobile, reader.obligate, "
                  "reader.r_dep_id, reader.code06, reader.credit_num, reader.credit_total_num, "
                  "reader_cert.redr_cert_id, reader_cert.cert_id, reader_cert.oper_date, reader_cert.bgn_date, "
                  "reader_cert.end_date, reader_cert.charge, reader_cert.cert_flag, reader_cert.resp_wkr, reader.code07 "
                  "FROM reader, reader_cert, reader_type, lend_grd WHERE reader_cert.cert_id = ")
        + SqlStr(basZE1Main::gstrCurCertId)
        + QStringLiteral(" AND reader.cert_id = reader_cert.cert_id AND reader.redr_type_code = "
                         "reader_type.redr_type_code AND reader.lend_grd = lend_grd.lend_grd "
                         "ORDER BY (reader_cert.cert_flag = '1') DESC, reader_cert.cert_flag DESC, "
                         "reader_cert.oper_date DESC LIMIT 1");
    QueryResult r;
    if (DbSelect(gstrSql, r) < 0) {
        ShowDbError();
        m_varRedr = QueryResult();
        cmdModiPwd->setEnabled(false);
        return false;
    }
    m_varRedr = r;
    const bool found = r.recordCount() > 0;
    if (found) {
        // Fields are taken by position: 0 to 34 for the reader, 35 to 42 for the card and 43 for
        // code07. A field added to the select list in between shifts all that follow, including
        // the masked ones.
        for (int i = 0; i < 35; ++i)
            setField(i, r.text(2, i));
        const QString sex = r.text(2, 5);
        // A code other than "M" or "F" leaves this box empty, while reader box 5, which is not
        // shown, keeps the raw code.
        txtSex->setText(sex == QLatin1String("M") ? QStringLiteral("男")
                        : sex == QLatin1String("F") ? QStringLiteral("女")
                                                    : QString());
        for (int i = 0; i < 8; ++i)
            txtRedrCertField[i]->setText(r.text(2, 35 + i));
        // Card boxes 6 and 7 were just filled with the raw state and worker codes from fields 41
        // and 42; they are overwritten here with readable text, so this has to follow the loop.
        txtRedrCertField[6]->setText(iteminfo::tabrules::CodeText(
            r.text(2, 41), {"0", "注销", "1", "有效", "2", "挂失", "3", "停借"}, QString()));
        txtRedrCertField[7]->setText(basCodeFunc::GetWorkerName(r.text(2, 42)));
        m_strCode07 = r.text(2, 43);
    }
    // A change needs the right and a record to change.
    cmdModiPwd->setEnabled(found && CheckModuleRight(QStringLiteral("4007"), 0, false));
    controls::showPicture(imgRedr, imgReaderDefault);
    if (basZE1Main::gintRedrPic == 1 && found)
        basLTFunc::GetReaderPortrait(r.text(2, 0), imgRedr, imgReaderDefault);
    return true;
}

// Switches one box between stars and its value. The right is checked on each double-click, so
// masking a box again needs it as well.
void frmRedrDetail::txtRedrField_DblClick(int index)
{
    if (!isMasked(index))
        return;
    if (!CheckModuleRight(QStringLiteral("4097"), 0, true))
        return;
    m_revealed[index] = !m_revealed[index];
    showField(index);
}

// Answers F8 in the password box with a hint, and other keys or boxes with nothing. A stored text
// of up to 20 characters is shown as it stands. For a longer one the hint comes from m_strCode07,
// and when that is empty or cannot be decoded the worker is told to set a new password.
void frmRedrDetail::txtRedrField_KeyUp(int index, int keyCode)
{
    if (index != kPasswordBox || keyCode != kF8)
        return;
    if (!CheckModuleRight(QStringLiteral("4097"), 0, true)) {
        ShowMsg(QStringLiteral("I如遗忘密码，请设置新密码"));
        return;
    }
    const QString stored = m_values[kPasswordBox];
    if (stored.size() <= 20) {
        ShowMsg(QStringLiteral("I密码参考：") + stored);
        return;
    }
    if (!m_strCode07.isEmpty()) {
        try {
            // The stored reference has character 29 in place of the "=" that pads Base64, so
            // "MTIzNA" followed by two such characters is decoded as "MTIzNA==". The replacement
            // works on a copy and leaves m_strCode07 as loaded.
            ShowMsg(QStringLiteral("I密码参考：")
                    + basEnc64::MyDecode(QString(m_strCode07).replace(QChar(29), QLatin1Char('='))));
            return;
        } catch (const RaisedError &) {
            // a reference that is no Base64 is as good as none
        }
    }
    ShowMsg(QStringLiteral("I如遗忘密码,请设置新密码"));
}

// Lets the worker enter a new password in a dialog and saves it. The dialog answers through
// blnModiPwd, newBase64 and the text of the password box. Until the save has succeeded the former
// value is kept at hand, and each failure after the dialog puts it back.
void frmRedrDetail::cmdModiPwd_Click()
{
    // Both results are reset before the dialog opens; one left from an earlier change would make a
    // cancelled dialog count as a new password.
    blnModiPwd = false;
    newBase64.clear();
    gfrmCaller = this;
    if (!CheckModuleRight(QStringLiteral("4007"), 0, true))
        return;
    const QString certId = m_values[0];
    if (m_varRedr.recordCount() == 0 || certId.isEmpty())
        return;
    // The password dialog writes the new stored form into the password box by name; the value is
    // taken from there and the box masked again at once, so that only a worker who revealed it sees it.
    const QString former = m_values[kPasswordBox];
    QLineEdit *box = txtRedrField[kPasswordBox];
    QString written = former;
    bool masking = false;
    // showField sets the box's text and so fires textChanged again from inside this handler.
    // Without the masking flag, that second call would take the stars as the new password.
    const QMetaObject::Connection take = connect(box, &QLineEdit::textChanged, this, [&](const QString &text) {
        if (masking)
            return;
        written = text;
        masking = true;
        showField(kPasswordBox);
        masking = false;
    });
    // The dialog runs its own event loop, in which this window can be closed and destroyed. When
    // that happens no member may be touched any more, so the method leaves at once.
    QPointer<frmRedrDetail> self(this);
    platform::runModal(frmModiPwd::instance());
    if (!self)
        return;
    // This has to come before setField. With the handler still connected, the change to stars
    // would overwrite written, and the update below would store them. The handler also refers to
    // locals that end with this method.
    disconnect(take);
    if (!blnModiPwd) {
        // Nothing was accepted, so the box is drawn again from m_values, which still holds the
        // former password.
        showField(kPasswordBox);
        return;
    }
    setField(kPasswordBox, written);
    // Undoes the transaction and puts the former password back into the window. The flag is false
    // where the statement itself worked and there is no database error to show.
    auto failed = [&](bool report) {
        DbRollback();
        if (report)
            ShowDbError();
        setField(kPasswordBox, former);
    };
    DbBeginTrans();
    QueryResult changed;
    // The returning clause makes the update answer one record for each changed reader, which is
    // how the check below notices that the reader has been deleted in the meantime. Password and
    // code07 go into one statement, so they cannot get out of step.
    gstrSql = QStringLiteral(" update reader set password = ") + SqlStr(written)
        + QStringLiteral("                  ,code07 = ") + SqlStr(newBase64) + QStringLiteral(" where cert_id= ")
        + SqlStr(certId) + QStringLiteral(" returning cert_id");
    if (DbSelect(gstrSql, changed) < 0) {
        failed(true);
        return;
    }
    if (changed.recordCount() != 1) {
        failed(false);
        ShowMsg(QStringLiteral("E读者记录已不存在，密码未修改!"));
        return;
    }
    // the password is stored only together with its log entry
    if (WriteOperLog(QStringLiteral("42002"), QString(), QString(), certId, certId, txtRedrCertField[0]->text(),
                     QStringLiteral("0"))
        < 0) {
        failed(true);
        return;
    }
    if (DbCommitTrans() < 0) {
        failed(true);
        return;
    }
    // Taken over only after the commit, so that the F8 hint keeps matching the stored password
    // when an earlier step fails.
    m_strCode07 = newBase64;
    ShowMsg(QStringLiteral("ISC103"));
}

// Sees the events of all boxes first: a double-click or F8 on a reader box goes to its handler,
// and each key press goes to the window. Objects that are not line edits are passed on.
bool frmRedrDetail::eventFilter(QObject *o, QEvent *e)
{
    auto *box = qobject_cast<QLineEdit *>(o);
    if (!box)
        return QDialog::eventFilter(o, e);
    // Stays -1 for the card boxes and the sex box. They take part in the closing keys but have
    // nothing to reveal.
    int index = -1;
    for (int i = 0; i < 35; ++i)
        if (txtRedrField[i] == box)
            index = i;
    if (e->type() == QEvent::MouseButtonDblClick && index >= 0) {
        txtRedrField_DblClick(index);
        // Ends the event here, so the box does not also select the word under the mouse, as a line
        // edit does on a double-click.
        return true;
    }
    if (e->type() == QEvent::KeyRelease && index >= 0)
        txtRedrField_KeyUp(index, static_cast<QKeyEvent *>(e)->key() == Qt::Key_F8 ? kF8 : 0);
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(e));
        if (e->isAccepted())
            return true;
        // the box takes the key as any box does; left ignored, a Tab it used would move the window too
        e->accept();
        return false;
    }
    return QDialog::eventFilter(o, e);
}

// A character, Enter or Escape that reaches the window closes it; Ctrl and Alt combinations (copying a
// value) and the function keys do not.
void frmRedrDetail::keyPressEvent(QKeyEvent *e)
{
    const bool chord = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Tab produces a text, but not a printable one, so it moves the focus instead of closing. F8
    // produces no text and stays available for the password hint, while a letter, digit or space
    // closes.
    const bool closes = !chord
        && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape
            || (!e->text().isEmpty() && e->text().at(0).isPrint()));
    if (!closes) {
        e->ignore();
        return;
    }
    e->accept();
    // a code scanned to close the window ends with it, not typed into the desk's box below
    platform::spendRestOfScan();
    frmRedrDetail *me = this;
    UnloadForm(me);
}

// ---- reader-type rights -----------------------------------------------------------------------

frmRedrRight::frmRedrRight() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmRedrRight"));
    setWindowTitle(QStringLiteral("读者基本权限"));
    // The number is the slot in the label and box arrays, and the sequence is the order on screen.
    // Slots 9 and 10 therefore stand above 7 and 8, and slot 6, the remark, comes last; the slots
    // themselves are what LoadReaderTypeRights fills.
    const std::pair<int, const char *> order[] = {{0, "读者类型代码："}, {1, "读者类型名称："}, {2, "最大借阅册数："},
                                                  {3, "最大欠款额："},   {4, "最大预约册数："}, {5, "最大预约保留天数："},
                                                  {9, "最大委托册数："}, {10, "最大委托保留天数："}, {7, "基本押金："},
                                                  {8, "押金保障系数："}, {6, "说明："}};
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[index, caption] : order) {
        lblReaderType[index] = new QLabel(QString::fromUtf8(caption), this);
        controls::nameControls({{lblReaderType[index], "lblReaderType"}}, index);
        txtReaderType[index] = readOnlyBox(this, QStringLiteral("txtReaderType%1").arg(index));
        grid->addWidget(lblReaderType[index], row, 0);
        grid->addWidget(txtReaderType[index], row, 1, 1, 3);
        ++row;
    }
    // The ticks ignore mouse and keyboard but are not disabled, so they cannot be changed and
    // still show without greying.
    auto check = [this](const char *caption, const char *name) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
        return c;
    };
    chkValidate = check("使用标志", "chkValidate");
    chkCheck = check("检查证件有效期", "chkCheck");
    chkPreg = check("允许强制预约", "chkPreg");
    chkSuggest = check("允许荐购", "chkSuggest");
    chkUnioncirc = check("区域流通读者类型", "chkUnioncirc");
    grid->addWidget(chkValidate, row, 0, 1, 2);
    // Two ticks share a row, and the second one of each pair moves the row on, so the calls have
    // to stay in this order.
    grid->addWidget(chkCheck, row++, 2, 1, 2);
    grid->addWidget(chkPreg, row, 0, 1, 2);
    grid->addWidget(chkSuggest, row++, 2, 1, 2);
    grid->addWidget(chkUnioncirc, row++, 0, 1, 2);
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    grid->addWidget(cmdOK, row, 3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        frmRedrRight *me = this;
        UnloadForm(me);
    });
}

// Finds the reader's type code first and then that type's record. All boxes and ticks are emptied
// beforehand, so a failed query does not leave the limits of the reader shown before.
void frmRedrRight::LoadReaderTypeRights()
{
    CenterForm(this, 0);
    platform::BusyCursor wait;
    for (QLineEdit *box : txtReaderType)
        box->clear();
    for (QCheckBox *c : {chkValidate, chkCheck, chkPreg, chkSuggest, chkUnioncirc})
        c->setChecked(false);
    gstrSql = QStringLiteral("SELECT redr_type_code FROM reader WHERE cert_id = ") + SqlStr(basZE1Main::gstrCurCertId);
    QueryResult reader;
    if (DbSelect(gstrSql, reader) < 0) {
        ShowDbError();
        return;
    }
    const QString type = reader.recordCount() > 0 ? reader.text(2, 0) : QString();
    // The code is shown before the second query, so it stays visible when that query fails.
    txtReaderType[0]->setText(type);
    gstrSql = QStringLiteral("SELECT redr_type_code, redr_type_name, max_lend_qty, max_debt_amt, max_preg_qty, "
                             "max_preg_days, remark, code_use_flag, chk_validity_period, redr_attr_1, redr_attr_2, "
                             "redr_attr_3, deposit_base, deposit_ratio, union_circ_flag, max_rele_qty, max_rele_days "
                             "FROM reader_type WHERE redr_type_code = ")
        + SqlStr(type);
    QueryResult r;
    if (DbSelect(gstrSql, r) < 0) {
        ShowDbError();
        return;
    }
    // The first seven fields match slots 0 to 6. The rest do not follow the slots: fields 15 and
    // 16 go to slots 9 and 10, and fields 12 and 13 to slots 7 and 8.
    for (int i = 0; i <= 6; ++i)
        txtReaderType[i]->setText(r.text(2, i));
    txtReaderType[9]->setText(r.text(2, 15));
    txtReaderType[10]->setText(r.text(2, 16));
    txtReaderType[7]->setText(r.text(2, 12));
    txtReaderType[8]->setText(r.text(2, 13));
    const std::pair<QCheckBox *, int> ticks[] = {{chkValidate, 7}, {chkCheck, 8}, {chkPreg, 9}, {chkSuggest, 10},
                                                 {chkUnioncirc, 14}};
    // A tick is set for the text "1" alone. Without a type record all five stay off.
    for (const auto &[box, field] : ticks)
        box->setChecked(r.recordCount() > 0 && r.text(2, field) == QLatin1String("1"));
}
}
