/*
 * Replaces a copy's barcode in two steps that share the remembered lookup. Enter in the first box
 * runs txtFrom_Enter(), which shows the copy's data and stores its old barcode, record number and
 * property number; Enter in the second runs txtTo_Enter(), which hands these with the new barcode
 * to ReplaceBarcode() and appends the pair to the list. The replacement is refused while m_oldBar
 * is empty, so a lookup has to come first. m_busy keeps the two steps from overlapping while
 * events run.
 */
#include "maintenance/frmChg.h"

#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "maintenance/barcodechange.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
// The order must match the values array in txtFrom_Enter(): entry r - 1 labels sheet row r, and
// the same index there fills column 2.
const char *const kFields[] = {"题名", "责任者", "出版社", "出版年", "ISBN", "索书号", "财产号", "入藏时间", "馆藏地"};

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast relies on the type check above. Key_Return is the main key and Key_Enter the one on
    // the keypad.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}

frmChg::frmChg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChg"));
    setWindowTitle(QStringLiteral("书刊条码转换"));

    txtFrom = new QLineEdit(this);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtTo = new QLineEdit(this);
    txtTo->setObjectName(QStringLiteral("txtTo"));

    spdSm = new SpreadSheet(this);
    spdSm->setObjectName(QStringLiteral("spdSm"));
    spdSm->setMaxCols(2);
    spdSm->setMaxRows(9);
    spdSm->setText(1, 0, QStringLiteral("字段名"));
    spdSm->setText(2, 0, QStringLiteral("字段内容"));
    for (int r = 1; r <= 9; ++r)
        spdSm->setText(1, r, QString::fromUtf8(kFields[r - 1]));
    spdSm->setColWidth(1, 10);
    spdSm->setColWidth(2, 40);
    spdSm->setUserEditing(false);

    auto *fraList = new QGroupBox(QStringLiteral("转换列表"), this);
    spdList = new SpreadSheet(fraList);
    spdList->setObjectName(QStringLiteral("spdList"));
    spdList->setMaxCols(2);
    // Starts with the header alone; txtTo_Enter() adds one row for each finished replacement.
    spdList->setMaxRows(0);
    spdList->setText(1, 0, QStringLiteral("原条码"));
    spdList->setText(2, 0, QStringLiteral("新条码"));
    spdList->setColWidth(1, 13);
    spdList->setColWidth(2, 13);
    spdList->setUserEditing(false);
    (new QVBoxLayout(fraList))->addWidget(spdList);

    cmdSearch = dialogs::plainButton(QStringLiteral("查询/替换(&D)"), this, QStringLiteral("cmdSearch"));
    cmdExit = dialogs::plainButton(QStringLiteral("退出(&X)"), this, QStringLiteral("cmdExit"));

    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("原条码"), this), 0, 0);
    boxes->addWidget(txtFrom, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("转换成 =>"), this), 0, 2);
    boxes->addWidget(txtTo, 0, 3);
    auto *panes = new QHBoxLayout;
    panes->addWidget(spdSm, 3);
    panes->addWidget(fraList, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
    resize(11400 / 15, 5400 / 15);

    txtFrom->installEventFilter(this);
    txtTo->installEventFilter(this);
    for (QLineEdit *box : {txtFrom, txtTo})
        DeclareBox(box, BoxTakes::Code);
    // the list of replacements is the session's only record of them: Escape does not throw it away
    dialogs::keepOpenOnEscape(this);
    // any edit of the old barcode, typed or pasted, makes the lookup stale
    connect(txtFrom, &QLineEdit::textEdited, this, [this] { forgetLookup(); });
    connect(cmdSearch, &QPushButton::clicked, this, &frmChg::cmdSearch_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmChg::cmdExit_Click);
    // Every activation readies the window for the next old barcode, but coming back from a box of its
    // own is none: the box may have been about the other field.
    dialogs::focusOnEachActivation(this, txtFrom, dialogs::BoxReturn::Skipped);

    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    CenterForm(this, 0);
}

void frmChg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtFrom->setFocus();
}

// An empty m_oldBar is the mark for "no lookup", so m_marcRecNo and m_propNo can keep their last
// values: txtTo_Enter() reads them after testing m_oldBar. Typing and pasting reach this through
// textEdited, which QLineEdit does not emit for setText() or clear(), so the code's own changes to
// the box do not come here.
void frmChg::forgetLookup()
{
    m_oldBar.clear();
    m_newBar.clear();
}

bool frmChg::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that change no text (Tab, arrows, Shift, Ctrl+C) keep the lookup; textEdited drops it.
    if (watched == txtFrom && isEnter(event)) {
        // Dropped before the new lookup starts, so one that finds nothing or throws cannot leave
        // the former copy ready for replacement.
        forgetLookup();
        txtFrom_Enter();
        // Consuming the key keeps Enter from reaching QDialog, which would click its default
        // button.
        return true;
    } else if (watched == txtTo && isEnter(event)) {
        txtTo_Enter();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmChg::txtFrom_Enter()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    dialogs::BusyGuard busy(this, m_busy);
    try {
        const QString old = maintenance::NormaliseBarcode(txtFrom->text());
        if (old.isEmpty())
            return;
        txtFrom->setText(old);
        maintenance::CopyLookup copy;
        // Zero and negative results end alike: the box is emptied for the next scan and the title
        // data on show stays as it was.
        if (maintenance::LookupCopy(old, copy) <= 0) {
            txtFrom->clear();
            txtFrom->setFocus();
            return;
        }
        // GetLocationName() turns the location code into its name; the other eight values are
        // shown as the lookup gave them.
        const QString values[] = {copy.title, copy.author, copy.publisher, copy.pubYear, copy.isbn, copy.callNo,
                                  copy.propNo, copy.inDate, basCodeFunc::GetLocationName(copy.location)};
        for (int r = 1; r <= 9; ++r)
            spdSm->setText(2, r, values[r - 1]);
        // Remembered once the title data is on show; from here txtTo_Enter() accepts a new
        // barcode. The normalised form is kept, not the text as typed.
        m_oldBar = old;
        m_marcRecNo = copy.marcRecNo;
        m_propNo = copy.propNo;
        txtTo->clear();
        txtTo->setFocus();
    } catch (const std::exception &e) {
        ReportRuntimeError({6, QString::fromUtf8(e.what()), QStringLiteral("frmChg.txtFrom_KeyPress")});
    }
}

void frmChg::txtTo_Enter()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    dialogs::BusyGuard busy(this, m_busy);
    try {
        if (txtFrom->text().trimmed().isEmpty()) {
            txtFrom->setFocus();
            return;
        }
        if (txtTo->text().trimmed().isEmpty())
            return;
        // no replacement without a lookup since txtFrom was last edited
        if (m_oldBar.isEmpty()) {
            ShowMsg(QStringLiteral("E请先查询原条码!"));
            txtFrom->setFocus();
            return;
        }
        m_newBar = maintenance::NormaliseBarcode(txtTo->text());
        // A negative result leaves both boxes and the lookup in place, so the operator can correct
        // the new barcode and press Enter again without another lookup.
        if (maintenance::ReplaceBarcode(m_oldBar, m_newBar, m_marcRecNo, m_propNo) < 0)
            return;
        // Row 0 is the header, so with two replacements listed maxRows() is 2 and the next one
        // goes to row 3, below the older ones.
        const int row = spdList->maxRows() + 1;
        spdList->setMaxRows(row);
        spdList->setText(1, row, m_oldBar);
        spdList->setText(2, row, m_newBar);
        spdList->setActiveCell(1, row);
        txtFrom->clear();
        txtTo->clear();
        forgetLookup();
        txtFrom->setFocus();
    } catch (const std::exception &e) {
        // An exception can arrive with a transaction still open; it is rolled back before the
        // error is reported.
        if (gblnInTrans)
            DbRollback();
        ReportRuntimeError({6, QString::fromUtf8(e.what()), QStringLiteral("frmChg.txtTo_KeyPress")});
    }
}

// One click does one step. With just the old barcode filled, the lookup runs and then empties
// txtTo on success or txtFrom when nothing is found, so the second test fails. With both boxes
// filled, the first test fails and the replacement runs.
void frmChg::cmdSearch_Click()
{
    if (!txtFrom->text().isEmpty() && txtTo->text().isEmpty())
        txtFrom_Enter();
    if (!txtFrom->text().isEmpty() && !txtTo->text().isEmpty())
        txtTo_Enter();
}

void frmChg::cmdExit_Click()
{
    frmChg *self = this;
    UnloadForm(self);
}
