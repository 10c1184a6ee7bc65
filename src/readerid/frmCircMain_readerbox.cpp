// The desk window's reader box, the hand-typing guard of its four input boxes, and the single box's
// classification of a scanned code.
#include "desk/frmCircMain.h"

#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"
#include "platform/modal.h"
#include "readerid/readerbox.h"
#include "readerid/simbartype.h"
#include "readerid/universalinet.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace basZE1Main;

namespace {

// Enter in the reader box and the focus of the four boxes reach the window's handlers through this
// filter, so that the desk's own filter stays as it is.
class ReaderBoxFilter : public QObject
{
public:
    // The window is the filter's parent and deletes it, so m_window stays valid for the filter's
    // life.
    explicit ReaderBoxFilter(frmCircMain *window) : QObject(window), m_window(window) {}

    // The focus is handled before the busy test, so m_objCurBox follows it even while a handler
    // runs. True swallows an event; false lets the box have it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_window->InputBox_GotFocus(box);
        } else if (m_window->m_blnBusy && dialogs::refusedAsBusyInput(box, event)) {
            // a code scanned while a handler of the desk runs would be added to the one on screen (a card
            // scanned while the last reader still loads): it is refused whole, also its keys after the run
            return true;
        } else if (event->type() == QEvent::KeyPress && box == m_window->txtRedrBarCode) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The handler reports through the reference: 13 goes in, and 0 coming back means
                // Enter was used up and must not reach the line edit.
                int keyAscii = 13;
                m_window->txtRedrBarCode_KeyPress(keyAscii);
                return keyAscii == 0;
            }
        } else if (event->type() == QEvent::MouseMove && box == m_window->txtLendBookBarCode) {
            m_window->txtLendBookBarCode_MouseMove();
        }
        return false;
    }

private:
    frmCircMain *m_window;
};

// The timer and tick counter that belong to one input box; both are null for a box without a
// guard.
struct BoxGuard {
    QTimer *timer;
    long *ticks;
};

// The pointers lead to the window's own counters, so a HandTypingGuard built on them changes the
// window's state and can itself be a short-lived local.
BoxGuard guardOf(frmCircMain *w, QLineEdit *box)
{
    if (box == w->txtRedrBarCode)
        return {w->tmrDz, &w->m_lngRedrTicks};
    if (box == w->txtLendBookBarCode)
        return {w->tmrLend, &w->m_lngLendTicks};
    if (box == w->txtRetBookBarCode)
        return {w->tmrRet, &w->m_lngRetTicks};
    if (box == w->txtSimBarCode)
        return {w->tmrSim, &w->m_lngSimTicks};
    return {nullptr, nullptr};
}

// The window's internet control, made on first use and owned by the window.
basLTFunc::InetControl &inetGeneral(frmCircMain *w)
{
    // The object name is the key: the reader loading looks for the same name, so both use one
    // control and see each other's running request.
    auto *inet = w->findChild<basLTFunc::InetControl *>(QStringLiteral("inetGeneral"), Qt::FindDirectChildrenOnly);
    if (!inet) {
        inet = new basLTFunc::InetControl(w);
        inet->setObjectName(QStringLiteral("inetGeneral"));
    }
    return *inet;
}

int readRedr(frmCircMain *w) { return readerid::LoadReader(w); }

// An unexpected error of a handler: its description in a plain box, then the central report.
void reportUnexpected(long number, const QString &description, const QString &source)
{
    // The plain box comes before the central report. ErrKind and ErrDesc are set after
    // RaiseRuntimeError, so that ShowDbError finds kind 0 and this description.
    platform::MessageBoxRequest box;
    box.title = basLibCommon::ProgramName();
    box.text = description;
    platform::messageBox(box);
    basLibCommon::RaiseRuntimeError(number, description, source);
    basLibCommon::gudtDbError.ErrKind = 0;
    basLibCommon::gudtDbError.ErrDesc = description;
    basLibCommon::ShowDbError();
}
}

void frmCircMain::AttachReaderBox()
{
    // The filter's name marks the window as attached. Without this test a second call would
    // connect textChanged again, and each change would be counted twice.
    const QString name = QStringLiteral("readerBoxFilter");
    if (findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ReaderBoxFilter(this);
    filter->setObjectName(name);
    for (QLineEdit *box : {txtRedrBarCode, txtLendBookBarCode, txtRetBookBarCode, txtSimBarCode}) {
        box->installEventFilter(filter);
        connect(box, &QLineEdit::textChanged, this, [this, box] { InputBox_Change(box); });
    }
    // Without tracking, Qt sends mouse moves only while a button is held, and the tool tip would
    // not be renewed on hovering.
    txtLendBookBarCode->setMouseTracking(true);
}

void frmCircMain::InputBox_Change(QLineEdit *box)
{
    // Runs on each text change, also on those the program makes by clear or setText.
    const BoxGuard g = guardOf(this, box);
    if (!g.timer)
        return;
    readerid::HandTypingGuard guard(*g.ticks);
    if (guard.Change(m_intNoHandInput != 0, !box->text().isEmpty())) {
        // Starting an active timer would begin its interval anew, so quick typing would keep
        // putting off the next tick.
        if (!g.timer->isActive())
            g.timer->start();
    } else {
        g.timer->stop();
    }
}

void frmCircMain::InputBox_GotFocus(QLineEdit *box)
{
    m_objCurBox = box;
    // Where hand input is forbidden, the clipboard is emptied on focus, so that a barcode copied
    // before cannot be pasted in place of a scan.
    if (m_intNoHandInput != 0)
        QGuiApplication::clipboard()->setText(QString());
}

void frmCircMain::txtLendBookBarCode_MouseMove()
{
    txtLendBookBarCode->setToolTip(m_intNoHandInput != 0 ? QStringLiteral("不允许手工输入书刊条码")
                                                         : QStringLiteral("可手工输入书刊条码"));
}

// True means the entry was refused: the box is already empty and the message shown, so the caller
// just returns.
bool frmCircMain::InputBox_HandTyped(QLineEdit *box)
{
    const BoxGuard g = guardOf(this, box);
    if (!g.timer)
        return false;
    const bool readerBox = box == txtRedrBarCode;
    // The reader box's timer is not stopped here; when its text is cleared, the change signal
    // takes it through InputBox_Change, which decides about the timer.
    if (!readerBox)
        g.timer->stop();
    readerid::HandTypingGuard guard(*g.ticks);
    if (!guard.Refuses(m_intNoHandInput != 0, gintReadBarTicks))
        return false;
    if (readerBox) {
        basLibCommon::ShowMsg(QStringLiteral("E不允许手工输入条码"));
        box->clear();
    } else {
        box->clear();
        basLibCommon::ShowMsg(QStringLiteral("E不允许手工输入条码"));
    }
    return true;
}

void frmCircMain::txtRedrBarCode_KeyPress(int &KeyAscii)
{
    if (KeyAscii != 13)
        return;
    // Set before the busy test, so that a refused Enter is used up as well.
    KeyAscii = 0;
    // a scan that comes through the event processing of a wait is not a second reader load
    if (dialogs::refuseWhenBusy(m_blnBusy))
        return;
    // Declared outside the try, so it still lives while the catch blocks show their boxes, and
    // input stays refused until then.
    const dialogs::BusyGuard running(this, m_blnBusy);
    try {
        // Tested on the raw entry, before the resolving below can send it to a web service or
        // replace it.
        if (InputBox_HandTyped(txtRedrBarCode))
            return;
        const readerid::ReaderBoxCode step = readerid::ResolveReaderBoxCode(txtRedrBarCode->text(), inetGeneral(this));
        switch (step.outcome) {
        case readerid::ReaderBoxCode::EndFocus:
            pInitFocus();
            return;
        case readerid::ReaderBoxCode::EndEmpty:
            txtRedrBarCode->clear();
            return;
        case readerid::ReaderBoxCode::End:
            // The code is put back for the user to see, but no reader is loaded.
            txtRedrBarCode->setText(step.code);
            return;
        case readerid::ReaderBoxCode::Load:
            // The loading takes the barcode from the box and not from an argument, so the resolved
            // code has to be there first.
            txtRedrBarCode->setText(step.code);
            break;
        }

        switch (m_intStatus) {
        case 0: {
            // In lending, a scanned command code switches to the return mode. The test for empty
            // keeps an unset command from matching an empty box.
            if (!m_strCmdBar2.isEmpty() && txtRedrBarCode->text() == m_strCmdBar2) {
                pSetRetMode();
                pInitFocus();
                return;
            }
            // The delay timer rests while the loading may wait in its dialogs, and starts again
            // below whether or not the reader was admitted.
            if (gintRedrTime == 1)
                tmrLendDelay->stop();
            if (readRedr(this) < 0) {
                txtRedrBarCode->clear();
                focusInputBox(txtRedrBarCode);
                txtLendBookBarCode->setEnabled(false);
            } else {
                picInput->setEnabled(false);
                // Enabled before the focus is set, since a disabled widget cannot take it.
                txtLendBookBarCode->setEnabled(true);
                txtLendBookBarCode->clear();
                focusInputBox(txtLendBookBarCode);
            }
            if (tmrLendDelay->interval() > 0 && gintRedrTime == 1)
                tmrLendDelay->start();
            break;
        }
        case 2: {
            const bool loaded = readRedr(this) >= 0;
            // One row is the header alone, so the reader has nothing on loan and is treated below
            // like one who was not admitted.
            if (loaded && vsLend->rows() == 1)
                basLibCommon::ShowMsg(QStringLiteral("E读者没有借阅记录"));
            if (!loaded || vsLend->rows() == 1) {
                // A successful loading has disabled the reader box, so it must be enabled again
                // for the next scan.
                txtRedrBarCode->setEnabled(true);
                txtRedrBarCode->clear();
                focusInputBox(txtRedrBarCode);
                txtLendBookBarCode->setEnabled(false);
            } else {
                picInput->setEnabled(false);
                txtLendBookBarCode->setEnabled(true);
                txtLendBookBarCode->clear();
                focusInputBox(txtLendBookBarCode);
            }
            break;
        }
        case 3: {
            if (readRedr(this) < 0) {
                pInitFocus();
                return;
            }
            // A true answer sets the reservation mode up afresh and ends here; otherwise the
            // reservation grid and the search fields are opened for this reader.
            if (upcalls::Call(upcalls::Get().reservations.LoadRedrPregList, false, this)) {
                pSetPregMode();
                pInitFocus();
                return;
            }
            picInput->setEnabled(false);
            vsVolt->setVisible(false);
            vsLend->setVisible(false);
            vsPreg->setVisible(true);
            vsPreg->setEnabled(true);
            cmdSeekBook->setEnabled(true);
            txtPregBookCallNo->setEnabled(true);
            txtPregBookCallNo->setText(1, 1, QString());
            focusInputBox(txtPregBookCallNo);
            // Set by hand, because this box is not among the four whose focus the filter reports.
            m_objCurBox = txtPregBookCallNo;
            break;
        }
        default:
            break;
        }
    } catch (const basLibCommon::RaisedError &e) {
        reportUnexpected(e.number(), e.error().Description, e.error().Source);
    } catch (const std::exception &e) {
        // A standard exception carries no number or source, so a fixed number and the handler's
        // name are given.
        reportUnexpected(1000, QString::fromUtf8(e.what()), QStringLiteral("txtRedrBarCode_KeyPress"));
    }
}

int frmCircMain::intSimBarType(const QString &code)
{
    // The classifier may rewrite the text. It works on a copy that goes back once at the end, so
    // the box does not signal the steps between.
    QString box = txtSimBarCode->text();
    const int result = readerid::ClassifySimBarCode(code, box, inetGeneral(this), this);
    txtSimBarCode->setText(box);
    return result;
}
