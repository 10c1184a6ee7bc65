/*
 * Finds library readers by a lookup or a batch search, keeps them in a list and shows the chosen
 * one on a card, with a photo and a grid of tabs. A search calls back frmRedrInfoSet, which either
 * fills the list in batches or shows one reader through subInitForm and then loads a tab through
 * tbsRedrInfo_Click. m_strCertId names the reader on screen, and m_lRedrSearch decides whether the
 * list, the card or both are written. Events are handled during a list fill, so m_blnBusy refuses
 * new lookups and defers a close until the fill stops. pInitialize resets this shared state before
 * the window is used.
 */
#include "readerinfo/frmRedrInfo.h"

#include "circ/barreadrule.h"
#include "circ/deskconfig.h"
#include "circ/portrait.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/labelpicture.h"
#include "desk/deskglobals.h"
#include "iteminfo/infogrid.h"
#include "platform/busycursor.h"
#include "platform/sound.h"
#include "readerid/cardmailbox.h"
#include "readerid/ecard.h"
#include "readerid/frmGeneralInfo.h"
#include "readerid/universalinet.h"
#include "readerinfo/frmRedrSearch.h"
#include "readerinfo/readercaptions.h"
#include "readerinfo/readertabs.h"
#include "readerinfo/seams.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "runtime/textutil.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

using controls::FlexGrid;
using iteminfo::InfoGrid;
using namespace basLibCommon;
using namespace basZE1Main;

namespace readerinfo {

QPixmap StockReaderPicture(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xB8, 0xB8));
    const qreal pw = picture.width(), ph = picture.height();
    // Both radii are taken from the width, so the head stays round on a picture that is taller
    // than wide.
    p.drawEllipse(QPointF(pw / 2, ph * 0.36), pw * 0.2, pw * 0.2);
    // The ellipse runs from 0.62 to 1.38 of the height, so its centre lies on the bottom edge and
    // the upper half, 180 degrees in Qt's sixteenths, forms the shoulders.
    p.drawChord(QRectF(pw * 0.12, ph * 0.62, pw * 0.76, ph * 0.76), 0, 180 * 16);
    return picture;
}

namespace {
bool batchLoaded()
{
    // A replacement set in Seams() goes before the real batch search here, in unloadBatch and in
    // cmdRedrQuery_Click; the three must agree, or one would ask about a window another did not
    // open.
    const auto &seam = Seams().Batch.Loaded;
    return seam ? seam() : BatchSearchLoaded();
}

void unloadBatch()
{
    if (const auto &seam = Seams().Batch.Unload)
        seam();
    else
        UnloadBatchSearch();
}
}

namespace {
// The second text of a pair is the key by which the columns, the loader and the date row of a tab
// are chosen, so a key changed here has to change in the comparisons below too.
const std::initializer_list<iteminfo::InfoTab> kTabs = {{"基本权限", "BaseAuth"},     {"详细信息", "PartInfo"},        {"适应规则", "Rule"},
                     {"证件挂失", "CertLost"},     {"办证情况", "CertInfo"},        {"书刊借阅", "LendInfo"},
                     {"借阅历史", "LendHistoryInfo"}, {"违章情况", "VoltInfo"},   {"超期违约", "ExceedInfo"},
                     {"书刊预约", "PregInfo"},     {"预约到馆", "PregArriInfo"},    {"遗失赔偿", "LostInfo"},
                     {"书刊委托", "ReleInfo"},     {"委托到馆", "ReleArriInfo"},    {"账目清单", "Deposit"},
                     {"限制担保", "Limit"},        {"读者书架", "Class"},           {"积分明细", "Credit"},
                     {"荐购历史", "Suggest"},      {"读者阅览", "ReadStat"}};
// Counted from 1, as selectTab takes it: the sixth pair above is LendInfo. Inserting a tab before
// it shifts this number.
constexpr int kLoansTab = 6;

const char *const kListCaptions[] = {"条码号", "证件号", "姓名", "身份证号", "读者类型", "单位", "借阅等级",
                                     "专业职业", "年级组", "系别"};

// The mask keeps the length, so an 18-character number becomes 18 asterisks and an empty one stays
// empty.
QString masked(const QString &text) { return QString(text.size(), QLatin1Char('*')); }

// The old runtime's Val of a type code: its leading digits, 0 when there are none.
int leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    while (i < t.size() && t[i].isDigit())
        ++i;
    // Nine digits at most are converted, because 999999999 still fits an int while ten digits may
    // not. "12A" gives 12, "A12" gives 0.
    return i == 0 ? 0 : t.left(std::min(i, 9)).toInt();
}

// The readers' current cards (valid first, then state and date of issue, newest first), one row per
// reader found; the fields as the list and the card show them.
QString readerStatement(const QString &condition)
{
    // The condition is appended straight after "reader.cert_id", so it must begin with an operator
    // such as "= " or "IN (". DISTINCT ON keeps the first row of each cert_id, so the ORDER BY has
    // to start with that column and its remaining terms pick the card. The joins are inner: a
    // reader without a card, a known type or a lending grade yields no row.
    return QStringLiteral(
               "SELECT DISTINCT ON (reader.cert_id) reader_cert.redr_cert_id, reader.cert_id, reader.name, "
               "reader.id_card, reader_type.redr_type_name, reader.dept, lend_grd.remark, reader.occupation, "
               "reader.code01, reader.r_dep_id, reader.redr_type_code, reader.code02 "
               "FROM reader, reader_cert, reader_type, lend_grd "
               "WHERE reader.cert_id = reader_cert.cert_id AND reader.redr_type_code = reader_type.redr_type_code "
               "AND reader.lend_grd = lend_grd.lend_grd AND reader.cert_id ")
        + condition
        + QStringLiteral(" ORDER BY reader.cert_id, (reader_cert.cert_flag = '1') DESC, reader_cert.cert_flag DESC, "
                         "reader_cert.oper_date DESC");
}

// Readers per statement of a list fill.
constexpr int kListChunk = 500;
}

frmRedrInfo::frmRedrInfo() : InfoWindow(QStringLiteral("frmRedrInfo"), QStringLiteral("读者信息查询")) { buildUi(); }

frmRedrInfo::~frmRedrInfo() = default;

void frmRedrInfo::buildUi()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(5, 5, 5, 8);

    startToolbar();
    tbGeneral = addTool("General", "通用证", "通用证情况");
    tbGeneral->setEnabled(false);
    finishToolbar();
    cboQuery = new QComboBox(this);
    cboQuery->setMinimumWidth(100);
    txtQuery = new QLineEdit(this);
    // cards and readers' numbers are scanned and reach the box as they are; names keep the input method
    DeclareCodeOrNameBox(txtQuery, [this] { return cboQuery->currentIndex() == ByName; }, cboQuery);
    txtQuery->setFixedWidth(controls::twipsToPx(2400));
    // Enter in the box reaches txtQuery_KeyPress through eventFilter.
    txtQuery->installEventFilter(this);
    addToolRow(top, {cboQuery, txtQuery});

    auto *info = new QHBoxLayout;
    imgRedr = new QLabel(this);
    imgRedr->setFixedSize(controls::twipsToPx(1100), controls::twipsToPx(1400));
    imgRedr->setScaledContents(true);
    // Drawn at the label's size, so the fixed size has to be set first.
    imgDefault = StockReaderPicture(imgRedr->size());
    vsRedr = new FlexGrid(this);
    vsRedr->setFixedHeight(controls::twipsToPx(1400));
    info->addWidget(imgRedr);
    info->addSpacing(3);
    info->addWidget(vsRedr, 1);
    top->addLayout(info);

    m_vsRedrInfo = new FlexGrid(this);
    m_vsRedrInfo->setFixedHeight(controls::twipsToPx(2000));
    top->addWidget(m_vsRedrInfo);

    QVBoxLayout *dl = nullptr;
    // detailFrame and dateRow hand back their layouts through the null pointers passed in; the
    // buttons and grid below are added to these.
    QFrame *detail = detailFrame(dl, tbsRedrInfo);
    QHBoxLayout *fl = nullptr;
    dateRow(detail, fl);
    cmdRefresh = dialogs::plainButton(QStringLiteral("刷新"), fraDate, QStringLiteral("cmdRefresh"));
    cmdBak = dialogs::plainButton(QStringLiteral("查看借阅历史备份数据"), fraDate, QStringLiteral("cmdBak"));
    fl->addWidget(cmdRefresh);
    fl->addWidget(cmdBak);
    fl->addStretch(1);
    dl->addWidget(fraDate);
    addInfoGrid(detail, dl);
    top->addWidget(detail, 1);
    inetGeneral = new basLTFunc::InetControl(this);
    resize(controls::twipsToPx(12000), controls::twipsToPx(9000));

    connect(m_vsRedrInfo, &FlexGrid::clicked, this, &frmRedrInfo::vsRedrInfo_Click);
    connect(m_vsRedrInfo, &FlexGrid::mouseReleased, this,
            [this](int, int, int x, int y) { grid_MouseUp(m_vsRedrInfo, x, y); });
    // Moving through the list with the keyboard shows the reader just as a click does, once the
    // key is released.
    connect(m_vsRedrInfo, &FlexGrid::keyReleased, this, [this](int key, int) {
        if (movesListRow(key))
            vsRedrInfo_Click();
    });
    wireTabs([this] { tbsRedrInfo_Click(); });
    connect(cboQuery, &QComboBox::currentIndexChanged, this, [this](int) { cboQuery_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmRedrInfo::cmdRefresh_Click);
    connect(cmdBak, &QPushButton::clicked, this, &frmRedrInfo::BakSwitch);
    nameControls({{cboQuery, "cboQuery"}, {txtQuery, "txtQuery"}, {vsRedr, "vsRedr"}, {imgRedr, "imgRedr"},
                  {m_vsRedrInfo, "vsRedrInfo"}, {tbsRedrInfo, "tbsRedrInfo"}});
    // a card scanned while the list fills would be added to the text its lookup was made for, and a
    // kind chosen meanwhile would empty the box under it
    dialogs::refuseInputWhileBusy({txtQuery, cboQuery}, m_blnBusy);
}

// ---- set-up -----------------------------------------------------------------------------------

void frmRedrInfo::pInitialize()
{
    CenterForm(this, 0);
    // closeEvent leaves this flag set. Without the reset, the first list fill of a reopened window
    // would take itself for one being closed.
    m_blnUnloading = false;
    // The seed may be empty: subInitForm then returns at once and tbsRedrInfo_Click leaves the tab
    // grid without rows.
    m_strCertId = gstrSeekCertId;
    m_strRedrCertId = gstrSeekRedrCertId;
    SetRedrCardStyle();
    InitRedrList();
    InitTabs();
    // The card was rebuilt empty: the photo and the universal-card link of a reader shown before go
    // with it, and come back only with a reader the statement finds.
    showNoReader();
    // The list was rebuilt empty: the reader seeded goes into it and into the card whatever an
    // earlier use of the window left in the mode.
    m_lRedrSearch = 0;
    subInitForm();
    // the reader statement failed and the window went: no tab is loaded for him
    if (IsUnloading(this))
        return;
    if (!m_strCertId.isEmpty())
        selectTab(kLoansTab);
    tbsRedrInfo_Click();

    {
        // Clearing and refilling moves the current index, which would otherwise run cboQuery_Click
        // in the middle of the set-up.
        const QSignalBlocker block(cboQuery);
        cboQuery->clear();
        cboQuery->addItem(basLTFunc::gstrCertFieldCap[0]);
        // The position in this box is the lookup kind. Index 0, added above, leads to the barcode
        // branch of txtQuery_KeyPress, and these four take indexes 1 to 4, which are cast to
        // SearchKind there. Another order would pair the captions with the wrong searches.
        for (int i : {0, 3, 4, 33})
            cboQuery->addItem(basLTFunc::gstrRedrIniFieldCap[i]);
        cboQuery->setCurrentIndex(0);
    }
    txtQuery->clear();
    m_strLastQuery.clear();
    m_strSearchQuery.clear();
    m_lRedrSearch = 0;
    SetCtlFont(vsInfo);
    tbGeneral->setEnabled(m_blnGeneral);
    // the desk shows the window after this, also when it is open already: the box is where a scan goes
    txtQuery->setFocus();
}

void frmRedrInfo::SetRedrCardStyle()
{
    // The place of a label fixes the cell in which subInitForm writes its value: labels[r][c]
    // belongs to row 2r + 1, column 3c + 2. The unit, labels[2][1], therefore has its value at row
    // 5, column 5.
    const char *const labels[3][3] = {{"条 码 号：", "姓    名：", "借阅等级："},
                                {"证 件 号：", "读者类型：", "系    别："},
                                {"身份证号：", "单    位：", "年 级 组："}};
    initCard(vsRedr, labels, [this] {
        vsRedr->setBackColorBkg(controls::vbSysWindow);
        vsRedr->setSheetBorder(controls::vbSysWindow);
    });
}

// The ten captions stand for columns 1 to 10 in the order of the statement's fields; the type code
// that the fills write to column 11 has none.
void frmRedrInfo::InitRedrList() { initList(m_vsRedrInfo, kListCaptions, 0); }

void frmRedrInfo::InitTabs() { fillTabs(kTabs, kLoansTab - 1); }

// ---- the reader list and the card -------------------------------------------------------------

void frmRedrInfo::subInitForm()
{
    // Works by m_lRedrSearch: 0 appends the reader to the list and shows him on the card, 1
    // appends him without touching the card, 2 shows him on the card because his row is already in
    // the list. With no reader set, nothing changes.
    if (m_strCertId.isEmpty())
        return;
    gstrSql = readerStatement(QStringLiteral("= ") + SqlStr(m_strCertId));
    QueryResult r;
    // A negative result is a failure. The window then unloads itself, so callers have to test for
    // that before they touch it again.
    if (DbSelect(gstrSql, r) < 0) {
        ShowDbError();
        frmRedrInfo *me = this;
        UnloadForm(me);
        return;
    }
    // The first record is row 2 of a result. For a reader not found, field gives empty texts,
    // which still add a blank row, clear the card's texts and make decideGeneral drop the link.
    const bool found = r.recordCount() > 0;
    auto field = [&](int f) { return found ? r.text(2, f) : QString(); };
    if (m_lRedrSearch != 2) {
        FlexGrid *g = m_vsRedrInfo;
        g->setRedraw(FlexGrid::RedrawOff);
        // The old row count is the index of the new row: with the heading alone it is 1, and the
        // reader goes into row 1.
        const int row = g->rows();
        g->setRows(row + 1);
        for (int c = 1; c <= 11; ++c)
            g->setText(row, c, field(c - 1));
        // Has to follow the loop, which wrote the plain identity number here and the department's
        // code in column 10. Drawing is off until both are replaced, so neither appears on screen.
        g->setText(row, 4, masked(field(3)));
        g->setText(row, 10, found ? basCodeFunc::GetDeptName(field(9)) : QString());
        g->setRedraw(FlexGrid::RedrawOn);
    }
    if (m_lRedrSearch == 1)
        return;
    vsRedr->setRedraw(FlexGrid::RedrawOff);
    vsRedr->setText(1, 2, field(0));
    vsRedr->setText(1, 5, field(2));
    vsRedr->setText(1, 8, field(6));
    vsRedr->setText(3, 2, field(1));
    vsRedr->setText(3, 5, field(4));
    vsRedr->setText(3, 8, found ? basCodeFunc::GetDeptName(field(9)) : QString());
    vsRedr->setText(5, 2, masked(field(3)));
    vsRedr->setText(5, 5, field(5));
    vsRedr->setText(5, 8, field(8));
    vsRedr->setRedraw(FlexGrid::RedrawOn);
    // The stock picture goes in first, so that the previous reader's photo does not stay when
    // portraits are switched off.
    controls::showPicture(imgRedr, imgDefault);
    if (gintRedrPic == 1)
        basLTFunc::GetReaderPortrait(m_strCertId, imgRedr, imgDefault);
    decideGeneral(field(10), field(11));
    tbGeneral->setEnabled(m_blnGeneral);
}

void frmRedrInfo::showNoReader()
{
    controls::showPicture(imgRedr, imgDefault);
    m_blnGeneral = false;
    m_strGeneralCertId.clear();
    tbGeneral->setEnabled(false);
}

// There are two ways to a link. With a service URL set and a reader of the configured type, a dash
// anywhere in code02 is enough and his own cert_id is used; without the dash the second way is not
// tried. Otherwise the text after the first dash must equal the library code: "1234-ABC" with
// library code "ABC" links to "1234", whereas "12-3-ABC" is compared as "3-ABC" and gives no link.
void frmRedrInfo::decideGeneral(const QString &typeCode, const QString &code02)
{
    m_blnGeneral = false;
    m_strGeneralCertId.clear();
    const int dash = code02.indexOf(QLatin1Char('-'));
    if (!gstrGeneralUrl.isEmpty() && leadingNumber(typeCode) == gintGeneralRedrType) {
        if (dash >= 0) {
            m_blnGeneral = true;
            m_strGeneralCertId = m_strCertId;
        }
    } else if (dash >= 0 && code02.mid(dash + 1) == gstrGeneralLibCode) {
        m_blnGeneral = true;
        m_strGeneralCertId = code02.left(dash);
    }
}

bool frmRedrInfo::stopForClose() { return unloadIfClosing(m_blnUnloading); }

void frmRedrInfo::frmRedrInfoSet(const QString &certid, const QString &barcode, const QueryResult &varSearch)
{
    // In any mode but 1 a single reader has been chosen: the two ids are taken over and varSearch
    // is not read. In mode 1 the ids are ignored and the readers listed in varSearch fill the
    // list.
    if (m_lRedrSearch != 1) {
        m_strCertId = certid;
        m_strRedrCertId = barcode;
        // subInitForm may unload the window, so the pointer is tested before any member is used
        // again.
        QPointer<frmRedrInfo> self(this);
        subInitForm();
        if (!self || IsUnloading(this))
            return;
        selectTab(kLoansTab);
        tbsRedrInfo_Click();  // also when the loans tab was already in front
        return;
    }
    // The readers come a few hundred at a time, each batch one statement; events run between
    // batches and every few rows so that the window can be closed during a long fill.
    const QueryResult list = varSearch;
    QPointer<frmRedrInfo> self(this);
    // While this is set, list clicks, lookups, refreshes and the batch search are refused and
    // closeEvent waits. Every way out that leaves the window open has to clear it, or those would
    // stay blocked.
    m_blnBusy = true;
    FlexGrid *g = m_vsRedrInfo;
    // Rows are written where this fill put them: a list cut meanwhile ends the fill.
    int filled = g->rows();
    const auto stopped = [&] {
        // The pointer comes first, as stopForClose uses members. The busy flag is not cleared on
        // this path, since the window is gone or going.
        if (!self || stopForClose())
            return true;
        if (g->rows() == filled)
            return false;
        m_blnBusy = false;
        return true;
    };
    // With 1200 readers the batches start at 0, 500 and 1000, and the last one holds 200.
    for (int start = 0; start < list.recordCount(); start += kListChunk) {
        QCoreApplication::processEvents();
        if (stopped())
            return;
        const int end = std::min(list.recordCount(), start + kListChunk);
        QStringList keys;
        // Record k is row k + 2 of the result, with the cert_id in its first column.
        for (int k = start; k < end; ++k)
            keys << SqlStr(list.text(k + 2, 0));
        gstrSql = readerStatement(QStringLiteral("IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')'));
        QueryResult r;
        if (DbSelect(gstrSql, r) < 0) {
            m_blnBusy = false;
            ShowDbError();
            frmRedrInfo *me = this;
            UnloadForm(me);
            return;
        }
        // The statement returns readers in cert_id order and leaves out those without a card.
        // Looking up the result row by cert_id, its second column, keeps the list in the order of
        // the search.
        QHash<QString, int> at;
        for (int i = 0; i < r.recordCount(); ++i)
            at.insert(r.text(i + 2, 1), i + 2);
        g->setRedraw(FlexGrid::RedrawOff);
        int row = g->rows();
        // The expected height is noted before the rows are added and before events run again. From
        // a bare heading it is 501 after a first batch of 500, and stopped() takes any other count
        // as a list changed by someone else.
        filled = row + end - start;
        g->setRows(filled);
        // The row advances in the loop header, so a reader skipped by continue still takes up his
        // row.
        for (int k = start; k < end; ++k, ++row) {
            // Events run before the 100th, 200th and each further hundredth row of a batch, so
            // five times in a full one.
            if ((k - start) % 100 == 99) {
                QCoreApplication::processEvents();
                if (stopped()) {
                    // Drawing was switched off for the batch and must come back on when the fill
                    // stops early, but the grid may be touched only if the window still exists.
                    if (self)
                        g->setRedraw(FlexGrid::RedrawOn);
                    return;
                }
            }
            const int src = at.value(list.text(k + 2, 0), -1);
            if (src < 0)
                continue;  // no card: a row of empty cells
            for (int c = 1; c <= 11; ++c)
                g->setText(row, c, r.text(src, c - 1));
            g->setText(row, 4, masked(r.text(src, 3)));
            g->setText(row, 10, basCodeFunc::GetDeptName(r.text(src, 9)));
        }
        g->setRedraw(FlexGrid::RedrawOn);
    }
    // Cleared before the click below, which would otherwise be refused as one made during a fill.
    m_blnBusy = false;
    if (g->rows() < 2)
        return;
    // The first reader is shown as though clicked. vsRedrInfo_Click sets mode 2 and calls this
    // method again, which then takes the single-reader branch, so the calls do not go round.
    g->select(1, 0, 1, g->cols() - 1);
    vsRedrInfo_Click();
}

void frmRedrInfo::vsRedrInfo_Click()
{
    FlexGrid *g = m_vsRedrInfo;
    const int r = g->dataRow();
    if (r < 0)
        return;
    // the list is still filling: the reader shown stays, and so does his row's mark
    if (m_blnBusy) {
        platform::beep();
        // The remembered row counts only if it still holds the reader on screen, since the list
        // may have been emptied and filled anew; otherwise no row stays current.
        if (m_intRowShown >= 1 && m_intRowShown < g->rows() && g->text(m_intRowShown, 2) == m_strCertId)
            g->select(m_intRowShown, 0, m_intRowShown, g->cols() - 1);
        else
            g->setRow(-1);
        return;
    }
    m_intRowShown = r;
    // Must be set before the call: mode 0 would append the reader a second time and mode 1 would
    // start a list fill. varResult only fills the parameter, which this mode does not read.
    m_lRedrSearch = 2;
    frmRedrInfoSet(g->text(r, 2), g->text(r, 1), varResult);
}

// ---- tabs -------------------------------------------------------------------------------------

void frmRedrInfo::selectTab(int position)
{
    // Position 6 is index 5. A position out of range, or a tab already in front, changes nothing,
    // and a real move is made without loading, so callers run tbsRedrInfo_Click themselves.
    if (position < 1 || position > tbsRedrInfo->count() || tbsRedrInfo->currentIndex() == position - 1)
        return;
    m_blnTabsBuilding = true;  // the caller runs the dispatch
    moveToTab(position);
    m_blnTabsBuilding = false;
}

bool frmRedrInfo::arrangeDate(const QString &key)
{
    const bool history = key == QLatin1String("LendHistoryInfo");
    const bool credit = key == QLatin1String("Credit");
    fraDate->setVisible(history || credit);
    cmdBak->setVisible(history);
    // A tab without a period needs no server date, so it counts as ready.
    if (!history && !credit)
        return true;
    {
        const QSignalBlocker block(cboLend);
        cboLend->clear();
        if (history) {
            cboLend->addItem(QStringLiteral("借阅时间范围"));
            cboLend->addItem(QStringLiteral("还书时间范围"));
        } else {
            cboLend->addItem(QStringLiteral("时间范围"));
        }
        cboLend->setCurrentIndex(0);
    }
    cmdRefresh->setToolTip(credit ? QStringLiteral("刷新显示指定时间段积分明细")
                                  : QStringLiteral("刷新显示指定时间段借阅历史"));
    QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    const bool read = today.isValid();
    if (!read)
        today = QDate::currentDate();
    // When the server's date is unreadable the boxes are still filled from the local clock, but
    // false is returned and the tab is not loaded.
    dtpTo->setDate(today);
    // The loan history starts 1826 days back, 5 x 365 + 1, and the credit list 730, the two years
    // its tool tip names.
    dtpFrom->setDate(today.addDays(history ? -1826 : -730));
    return read;
}

void frmRedrInfo::tbsRedrInfo_Click()
{
    // A tab click arriving while another tab loads is dropped. The flag is released on each way
    // out except the one where the window no longer exists.
    if (m_blnDispatching)
        return;
    m_blnDispatching = true;
    const QString key = selectedKey();
    InitInfoGrid(key);
    // a server date that could not be read has been reported: the tab's statement would fail the same way
    const bool dated = arrangeDate(key);
    // Cuts the grid to its heading, so that nothing of a previous reader or tab remains.
    if (m_strCertId.isEmpty() || !dated) {
        vsInfo->setRows(1);
        vsInfo->setText(0, 0, QString());
        m_blnDispatching = false;
        return;
    }
    // The ordinary history is about to be loaded, so BakSwitch may show the backup for this reader
    // again.
    m_strBakCertId.clear();
    QPointer<frmRedrInfo> self(this);
    RunLoader(this, key, Seams().Loaders, ReaderTabLoader);
    if (!self)
        return;
    writeCount();
    tbsRedrInfo->update();
    m_blnDispatching = false;
}

void frmRedrInfo::InitInfoGrid(const QString &key)
{
    initInfoColumns(ReaderInfoCaptions(key), 600, 1800, true);
}

void frmRedrInfo::cmdRefresh_Click()
{
    // Works on the two tabs that have a date row. arrangeDate is not called, so the period chosen
    // by the user stays as it is.
    if (m_blnBusy || m_blnDispatching || m_strCertId.isEmpty()) {
        platform::beep();
        return;
    }
    const QString key = selectedKey();
    if (key != QLatin1String("Credit") && key != QLatin1String("LendHistoryInfo"))
        return;
    // the columns as staff left them; the rows are replaced only by a statement that succeeds
    QPointer<frmRedrInfo> self(this);
    RunLoader(this, key, Seams().Loaders, ReaderTabLoader);
    if (self)
        writeCount();
}

void frmRedrInfo::BakSwitch()
{
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    // m_strBakCertId holds the reader whose backup is on screen. A second press for him does
    // nothing until tbsRedrInfo_Click clears it.
    if (selectedKey() != QLatin1String("LendHistoryInfo") || m_strCertId == m_strBakCertId)
        return;
    // Noted before the load, because the window may be gone when the loader returns.
    m_strBakCertId = m_strCertId;
    RunLoader(this, QStringLiteral("LendHistoryBak"), Seams().Loaders, ReaderTabLoader, false);
}

// ---- the grids' own events --------------------------------------------------------------------

void frmRedrInfo::vsInfo_KeyUp(int keyCode)
{
    // 45 is the key code of Insert.
    if (keyCode == 45)
        BakSwitch();
}

void frmRedrInfo::PrintInfo() { printGrid(vsInfo, QStringLiteral("读者信息")); }

// ---- tool bar, lookup box, batch search -------------------------------------------------------

void frmRedrInfo::tbStandard_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Search")) {
        m_lRedrSearch = 0;
        // A box holding only blanks counts as empty and opens the batch search.
        if (!txtQuery->text().trimmed().isEmpty())
            txtQuery_KeyPress(13);
        else
            cmdRedrQuery_Click();
    } else if (key == QLatin1String("General")) {
        if (m_blnGeneral)
            frmGeneralInfo::ShowFor(m_strGeneralCertId, this);
    } else if (key == QLatin1String("Print")) {
        PrintInfo();
    }
}

void frmRedrInfo::cboQuery_Click()
{
    // Both texts belong to the kind chosen before; once they are forgotten, the next batch search
    // opens afresh.
    m_strLastQuery.clear();
    m_strSearchQuery.clear();
    txtQuery->clear();
}

void frmRedrInfo::txtQuery_KeyPress(int keyAscii)
{
    if (keyAscii != 13)
        return;
    // A list still filling: a second lookup would fill the same list.
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    QString text = txtQuery->text().trimmed();
    txtQuery->setText(text);
    if (text.isEmpty()) {
        txtQuery->setFocus();
        return;
    }
    // Starts as a single-reader lookup; the search can change the mode through lRedrSearch().
    m_lRedrSearch = 0;
    const int kind = cboQuery->currentIndex();
    QPointer<frmRedrInfo> self(this);
    // Also taken when nothing is selected and the index is -1.
    if (kind <= 0) {
        {
            // The inner block ends the busy cursor before the reader search starts.
            platform::BusyCursor wait;
            const QString qr = gstrQrType;
            try {
                // A scanned code is first resolved by the configured QR type, and the bar-read
                // rule is then applied to the outcome, so the rule sees the card number and not
                // the QR text. For type 2, a failed exchange empties the text and ends the lookup,
                // while an outcome that is neither a card nor a failure leaves the scan as it was.
                if (qr == QLatin1String("1") || qr == QLatin1String("3") || qr == QLatin1String("4")) {
                    text = basLTMore::ResolveQrReaderCode(text, *inetGeneral);
                } else if (qr == QLatin1String("2") && readerid::CardMailboxApplies(text)) {
                    const readerid::CardExchange x = readerid::RunCardExchange(text);
                    if (x.outcome == readerid::CardExchange::Card)
                        text = x.card;
                    else if (x.outcome == readerid::CardExchange::Failed)
                        text.clear();
                }
                if (!text.isEmpty() && basLTFunc::gintBarReadRuleUsed == 1)
                    text = basLTFunc::ApplyBarReadRule(text);
            } catch (const RaisedError &e) {
                ReportRuntimeError(e.error());
                // Emptying the text stops the lookup below, while the box keeps what was scanned
                // because it has not been rewritten yet.
                text.clear();
            }
            if (!self)
                return;
        }
        if (text.isEmpty()) {
            txtQuery->setFocus();
            return;
        }
        text = text.toUpper();
        txtQuery->setText(text);
        SearchReaderByBarcode(text, *this);
    } else {
        text = text.toUpper();
        txtQuery->setText(text);
        // An index beyond the last kind is searched as ByCode06.
        SearchReader(SearchKind(std::min(kind, int(ByCode06))), text, *this);
    }
    if (!self || m_blnUnloading)
        return;
    // Kept as the box shows it, resolved and in capitals, because cmdRedrQuery_Click compares it
    // with the box.
    m_strLastQuery = txtQuery->text();
    // Left selected so that the next scan replaces the text and is not added to it.
    txtQuery->setSelection(0, int(txtQuery->text().size()));
    txtQuery->setFocus();
}

void frmRedrInfo::cmdRedrQuery_Click()
{
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    if (batchLoaded()) {
        m_strSearchQuery = txtQuery->text();
        // An open batch search is kept only while the box still holds the text last looked up.
        // After a lookup of "ABC", an unchanged "ABC" keeps it, while another text or an empty box
        // discards it.
        if (m_strSearchQuery != m_strLastQuery || m_strSearchQuery.isEmpty())
            unloadBatch();
    }
    QString certId, barcode;
    QPointer<frmRedrInfo> self(this);
    const auto &show = Seams().Batch.Show;
    const bool chosen = show ? show(this, cboQuery->currentIndex(), txtQuery->text(), certId, barcode)
                             : ShowBatchSearch(this, cboQuery->currentIndex(), txtQuery->text(), certId, barcode);
    // A cancelled search leaves the list and the card as they were.
    if (!self || !chosen)
        return;
    m_strCertId = certId;
    m_strRedrCertId = barcode;
    // Cut to the heading, so that subInitForm in mode 0 puts the chosen reader into row 1.
    m_vsRedrInfo->setRows(1);
    m_lRedrSearch = 0;
    subInitForm();
    if (!self || IsUnloading(this))
        return;
    platform::BusyCursor wait;
    selectTab(kLoansTab);
    tbsRedrInfo_Click();
}

// ---- window -----------------------------------------------------------------------------------

void frmRedrInfo::closeEvent(QCloseEvent *e)
{
    // Set before the busy test, because a running fill learns of a refused close by this flag
    // alone. When the fill then unloads the window, IsUnloading lets the second close pass.
    m_blnUnloading = true;
    // A fill in progress sees the flag and unloads the window itself.
    if (m_blnBusy && !IsUnloading(this)) {
        e->ignore();
        return;
    }
    if (batchLoaded())
        unloadBatch();
    e->accept();
}

void frmRedrInfo::setVisible(bool visible)
{
    // a window that unloaded itself while it was set up is not shown by the desk's show after it
    if (visible && IsUnloading(this))
        return;
    InfoWindow::setVisible(visible);
}

void frmRedrInfo::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    txtQuery->setFocus();
}

bool frmRedrInfo::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtQuery && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtQuery_KeyPress(13);
            // The key is consumed, so Enter starts one lookup and goes no further.
            return true;
        }
    } else if (o == tbsRedrInfo) {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Insert)
            BakSwitch();
        else if (e->type() == QEvent::ToolTip || e->type() == QEvent::MouseMove) {
            // The hint follows the selected tab, not the one under the mouse. It is set before the
            // tab bar handles the event, which is passed on.
            const QString key = selectedKey();
            tbsRedrInfo->setToolTip(
                key == QLatin1String("LendHistoryInfo")
                    ? QStringLiteral("按 Insert 键可显示借阅历史备份表中的借阅历史记录")
                    : key == QLatin1String("Credit")
                    ? QStringLiteral("默认显示最近2年的积分明细记录；按“刷新”按钮按指定时间段查看")
                    : QString());
        }
    }
    return QWidget::eventFilter(o, e);
}
}
