#include "readerid/cardmailbox.h"

#include "desk/deskglobals.h"
#include "platform/inputwait.h"
#include "runtime/CSharedString.h"
#include "runtime/MessageCom.h"
#include "runtime/basLibCommon.h"
#include "readerid/seams.h"

#include <QThread>

namespace readerid {

namespace {
// The desk does not let window events run while it waits: the decoder answers a card the reader is
// holding up, and nothing else may happen at the desk meanwhile, nor after it for what was done then.
void waitOneSecond()
{
    const platform::InputWait held;
    if (const auto &wait = Seams().CardMailboxWait)
        wait();
    else
        QThread::sleep(1);
}
}

void OpenCardMailbox(CSharedString &mailbox, const QString &name)
{
    mailbox.Create(name);
    if (mailbox.item().isEmpty())
        mailbox.setItem(QStringLiteral("CS999"));
}

void OpenCardMailbox() { OpenCardMailbox(MessageCom::gobjCardMailbox); }

bool CardMailboxApplies(const QString &text)
{
    using namespace basZE1Main;
    return gstrQrType == u"2" && gstrQrAddr.toUpper() == u"NEWCAP" && gintCard == 1 && text.size() > 16;
}

CardExchange RunCardExchange(CSharedString &mailbox, const QString &text)
{
    CardExchange out;
    mailbox.setItem(QStringLiteral("CS800") + text);
    for (int poll = 0; poll < CardMailboxPolls; ++poll) {
        const QString answer = mailbox.item();
        ++out.reads;
        const QString code = answer.left(5);
        if (code == u"CS801") {
            out.outcome = CardExchange::Card;
            out.card = answer.mid(5);
            return out;
        }
        if (code == u"CS804") {
            out.outcome = CardExchange::Failed;
            basLibCommon::ShowMsg(QStringLiteral("E虚拟卡解码失败：") + answer.mid(5));
            return out;
        }
        if (code == u"CS000" || code == u"CS001" || code == u"CS999")
            return out;
        waitOneSecond();
    }
    mailbox.setItem(QStringLiteral("CS804"));
    basLibCommon::ShowMsg(QStringLiteral("E虚拟卡解码失败：超时"));
    return out;
}

CardExchange RunCardExchange(const QString &text) { return RunCardExchange(MessageCom::gobjCardMailbox, text); }
}
