#include "platform/modal.h"

#include "platform/application.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace platform {
namespace {
bool g_scripted = false;
std::deque<int> g_answers;
std::deque<std::function<void(QDialog *)>> g_dialogScripts;
QList<MessageBoxRequest> g_shown;
QStringList g_dialogs;
int g_open = 0;  // boxes and dialogs running now, the scripted ones included

struct OpenMark {
    OpenMark() { ++g_open; }
    ~OpenMark() { --g_open; }
    OpenMark(const OpenMark &) = delete;
    OpenMark &operator=(const OpenMark &) = delete;
};

QMessageBox::Icon toQt(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Information: break;
    }
    return QMessageBox::Information;
}
}

int messageBox(MessageBoxRequest request)
{
    refuseHeldInput();
    const OpenMark open;
    int answer;
    if (g_scripted) {
        if (!g_answers.empty()) {
            answer = g_answers.front();
            g_answers.pop_front();
        } else {
            answer = request.defaultOk ? (request.yesNoCancel ? kAnswerYes : 1) : 2;
        }
        if (!request.okCancel && !request.yesNoCancel)
            answer = 1;
    } else if (request.yesNoCancel) {
        QMessageBox box(toQt(request.icon), request.title, request.text, QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(request.defaultOk ? yes : cancel);
        box.setEscapeButton(cancel);
        box.exec();
        answer = box.clickedButton() == yes ? kAnswerYes : box.clickedButton() == no ? kAnswerNo : 2;
    } else {
        QMessageBox box(toQt(request.icon), request.title, request.text, QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        QPushButton *cancel = nullptr;
        if (request.okCancel)
            cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(request.defaultOk || !cancel ? ok : cancel);
        box.setEscapeButton(cancel ? static_cast<QAbstractButton *>(cancel) : ok);
        box.exec();
        answer = box.clickedButton() == ok || !request.okCancel ? 1 : 2;
    }
    request.answer = answer;
    g_shown.append(request);
    return answer;
}

int runModal(QDialog *dialog)
{
    refuseHeldInput();
    g_dialogs << dialog->objectName();
    const OpenMark open;
    if (!g_scripted)
        return dialog->exec();
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    // a window its own handler unloaded may be deleted by the time the script is done, as exec allows
    const QPointer<QDialog> alive(dialog);
    if (!g_dialogScripts.empty()) {
        auto script = std::move(g_dialogScripts.front());
        g_dialogScripts.pop_front();
        script(dialog);
    }
    if (!alive)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->done(dialog->result());
    return dialog->result();
}

bool modalOpen() { return g_open > 0 || QApplication::activeModalWidget() != nullptr; }

namespace seam {
void setScripted(bool on) { g_scripted = on; }
bool scripted() { return g_scripted; }
void queueBoxAnswer(int answer) { g_answers.push_back(answer); }
void queueDialog(std::function<void(QDialog *)> script) { g_dialogScripts.push_back(std::move(script)); }
const QList<MessageBoxRequest> &shownBoxes() { return g_shown; }
QStringList shownDialogs() { return g_dialogs; }
void clear()
{
    g_answers.clear();
    g_dialogScripts.clear();
    g_shown.clear();
    g_dialogs.clear();
}
}
}
