/*
 * Runs a modal dialog that settles how many days a reservation is kept and whether the copy is
 * collected at a desk or sent to an address. AskKeepDays fills the one dialog instance from a
 * KeepDaysAsk, has initForm build the pick-up list, runs the dialog and copies the answers back
 * before unloading it. strTackLoca carries the reservation's location in and the chosen place out,
 * so initForm has to read it before cmdOK_Click overwrites it. m_codes runs parallel to the
 * entries of cboLoca and turns the selected index back into a location code.
 */
#include "reservations/frmPregKeepDays.h"

#include "controls/inputhelpers.h"
#include "desk/deskservices.h"
#include "desk/vbval.h"
#include "platform/modal.h"
#include "reservations/pregplace.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/textutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace basLibCommon;

namespace {
constexpr int kCampusCode = 0, kCampusTake = 2;  // columns of basLTMore::gvarCampus
constexpr int kMaxSendAddr = 200;                 // characters preg_lst.preg_send_addr keeps

// A keep-days text the dialog accepts: a whole number of days, nothing else.
bool wholeDays(const QString &text, int &days)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // toInt alone would let a sign through and isDigit alone accepts digits of other scripts, so
    // both tests are needed: "-3" and full-width digits are refused, " 15 " passes after the trim.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    // ok turns false when the digits overflow an int, so "99999999999" is refused as well.
    bool ok = false;
    days = t.toInt(&ok);
    return ok;
}

// The old runtime's Val of the typed days: the leading digits, 0 when there are none.
qint64 leadingDays(const QString &text)
{
    const QString t = text.trimmed();
    // Stopping at nine digits keeps the result below 1,000,000,000, which fits the int cmdOK_Click
    // casts it to. "12a" gives 12, "a12" gives 0.
    int n = 0;
    while (n < t.size() && n < 9 && t.at(n).unicode() >= '0' && t.at(n).unicode() <= '9')
        ++n;
    return n ? t.left(n).toLongLong() : 0;
}
}

frmPregKeepDays::frmPregKeepDays() : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPregKeepDays"));
    setWindowTitle(QStringLiteral("预约保留天数"));
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    lblToday = new QLabel(this);
    txtPregKeepDays = new QLineEdit(this);
    lblEndDay = new QLabel(this);
    lblMaxKeepDays = new QLabel(this);
    cboLoca = new QComboBox(this);
    lblNoLoca = new QLabel(QStringLiteral("无可选取书地点"), this);
    lblNoLoca->hide();
    chkSend = new QCheckBox(QStringLiteral("送书地："), this);
    txtSendAddr = new QPlainTextEdit(this);
    txtSendAddr->setFixedHeight(60);
    txtSendAddr->setTabChangesFocus(true);  // a tab in the address would go out with the reservation
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    named(lblToday, "lblToday");
    named(txtPregKeepDays, "txtPregKeepDays");
    named(lblEndDay, "lblEndDay");
    named(lblMaxKeepDays, "lblMaxKeepDays");
    named(cboLoca, "cboLoca");
    named(lblNoLoca, "lblNoLoca");
    named(chkSend, "chkSend");
    named(txtSendAddr, "txtSendAddr");

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("今天日期："), this), 0, 0);
    grid->addWidget(lblToday, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("保留天数："), this), 1, 0);
    grid->addWidget(txtPregKeepDays, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("截止日期："), this), 2, 0);
    grid->addWidget(lblEndDay, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("最大保留时间："), this), 3, 0);
    grid->addWidget(lblMaxKeepDays, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("取 书 地："), this), 4, 0);
    grid->addWidget(cboLoca, 4, 1);
    grid->addWidget(lblNoLoca, 5, 1);
    grid->addWidget(chkSend, 6, 0);
    grid->addWidget(txtSendAddr, 6, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 7, 0, 1, 2);

    txtPregKeepDays->installEventFilter(this);
    FilterMaskedKeys(txtPregKeepDays, QStringLiteral("####"));
    // textChanged also fires for setText, so the end date follows the reset in cmdOK_Click as well
    // as typing.
    connect(txtPregKeepDays, &QLineEdit::textChanged, this, [this] { txtPregKeepDays_Change(); });
    // clicked is not emitted by setChecked, so AskKeepDays sets the enabled state of cboLoca and
    // txtSendAddr itself when it clears the box.
    connect(chkSend, &QCheckBox::clicked, this, [this] { chkSend_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Two switches decide the list. With both on, the own location comes first, then the take places
// of the other campuses; with travels alone, those of every campus; with ownOffered alone, just
// the own location; with neither, the take place of the own campus.
int frmPregKeepDays::initForm()
{
    const bool travels = basLTMore::GetLocationPregFlags(strTackLoca, 1) == 1;
    const bool ownOffered = basLTMore::PregOwnLocationTakes();
    const QString campus = basLTMore::GetLocationProperty(strTackLoca);
    m_codes.clear();
    if (ownOffered)
        m_codes << strTackLoca;
    if (travels || !ownOffered) {
        const QueryResult &campuses = basLTMore::gvarCampus;
        // Records start at row 2 of a QueryResult, so three campuses occupy rows 2 to 4.
        for (int row = 2; row < campuses.recordCount() + 2; ++row) {
            const QString take = campuses.text(row, kCampusTake).trimmed();
            if (take.isEmpty())
                continue;
            const bool own = campuses.text(row, kCampusCode) == campus;
            // travelling copies go to every campus (the own one is offered first when 41 is on);
            // otherwise only to the own campus's desk
            if ((travels && !(ownOffered && own)) || (!travels && own))
                m_codes << take;
        }
    }
    cboLoca->clear();
    // Names are added in the order of m_codes, so the combo's index is valid there too, even when
    // two codes share a name.
    for (const QString &code : std::as_const(m_codes))
        cboLoca->addItem(basCodeFunc::GetLocationName(code));
    cboLoca->setCurrentIndex(m_codes.isEmpty() ? -1 : 0);
    lblNoLoca->setVisible(m_codes.isEmpty());
    return 0;
}

void frmPregKeepDays::showEvent(QShowEvent *event)
{
    // centred once it has the size the caller's texts and the pick-up places give it
    if (!event->spontaneous())
        CenterForm(this, 0);
    QDialog::showEvent(event);
    txtPregKeepDays_Change();
}

void frmPregKeepDays::txtPregKeepDays_Change()
{
    const QString text = txtPregKeepDays->text();
    // An emptied box leaves the previous end date standing; cmdOK_Click refuses the empty text, so
    // that date is not handed back with it.
    if (text.isEmpty())
        return;
    // With today at 30 January and "5" typed, the end day is 4 February in a common year or a leap
    // year. If the label holds no valid day, the end date is left alone.
    const QDate today = basLibCommon::DayOfText(lblToday->text());
    if (today.isValid())
        lblEndDay->setText(basLibCommon::DayText(today.addDays(leadingDays(text))));
}

bool frmPregKeepDays::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPregKeepDays && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the days box confirms at once. Returning true stops the key here, before
            // QDialog can look for a default button to press for it.
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Delivery and pick-up exclude each other. Ticking the box clears the combo's selection, so
// cmdOK_Click returns no place; unticking goes back to the first entry, not to an earlier choice.
void frmPregKeepDays::chkSend_Click()
{
    const bool send = chkSend->isChecked();
    if (send)
        cboLoca->setCurrentIndex(-1);
    else
        cboLoca->setCurrentIndex(cboLoca->count() > 0 ? 0 : -1);
    cboLoca->setEnabled(!send);
    txtSendAddr->setEnabled(send);
}

void frmPregKeepDays::cmdOK_Click()
{
    int days = 0;
    // The limit is read back from the label; a text without a leading digit counts as 0, and then
    // only 0 days pass.
    const int maxDays = int(leadingDays(lblMaxKeepDays->text()));
    if (!wholeDays(txtPregKeepDays->text(), days) || days > maxDays) {
        ShowMsg(QStringLiteral("E请输入正确的最大预约保留天数"));
        txtPregKeepDays->setText(lblMaxKeepDays->text());
        return;
    }
    // a longer address would be stored cut: staff shorten it themselves
    const qsizetype addressLength = txtSendAddr->toPlainText().toUcs4().size();
    // The length is counted in code points, so a rare character stored as a surrogate pair counts
    // once: 200 characters pass, 201 are refused. Without the tick the address is not returned and
    // its length does not matter.
    if (chkSend->isChecked() && addressLength > kMaxSendAddr) {
        ShowMsg(QStringLiteral("E送书地址不能超过%1个字(现有%2个字),请删减后再确定!").arg(kMaxSendAddr).arg(addressLength));
        txtSendAddr->setFocus();
        return;
    }
    const int i = cboLoca->currentIndex();
    // Index -1, left by delivery or by an empty list, gives an empty place.
    strTackLoca = i >= 0 && i < m_codes.size() ? m_codes.at(i) : QString();
    blnOK = true;
    accept();
}

void frmPregKeepDays::cmdCancel_Click()
{
    blnOK = false;
    reject();
}

namespace reservations {

void AskKeepDays(KeepDaysAsk &ask)
{
    frmPregKeepDays *dlg = frmPregKeepDays::instance();
    dlg->strTackLoca = ask.location;
    // The day goes in before the days text, because setting that text runs txtPregKeepDays_Change,
    // which reads this label.
    dlg->lblToday->setText(ask.today);
    dlg->lblMaxKeepDays->setText(QString::number(ask.maxDays));
    dlg->txtPregKeepDays->setText(QString::number(ask.maxDays));
    dlg->txtSendAddr->setPlainText(ask.canSend ? ask.address : QString());
    dlg->chkSend->setChecked(false);
    dlg->chkSend->setEnabled(ask.canSend);
    dlg->txtSendAddr->setEnabled(false);
    dlg->cboLoca->setEnabled(true);
    // Closing the window by its own button does not pass through cmdCancel_Click, so the answer
    // has to start as a refusal.
    dlg->blnOK = false;
    dlg->initForm();
    // setText emits nothing when the text stays the same, so the end date is worked out explicitly
    // here.
    dlg->txtPregKeepDays_Change();
    platform::runModal(dlg);
    ask.ok = dlg->blnOK;
    // After a cancel only ask.ok is written; the place, end date and address keep what the caller
    // put there.
    if (ask.ok) {
        ask.takeLocation = dlg->strTackLoca;
        ask.endDate = dlg->lblEndDay->text();
        ask.sendAddress = dlg->chkSend->isChecked() ? dlg->txtSendAddr->toPlainText() : QString();
    }
    UnloadForm(dlg);
}
}
