#pragma once
// The desk's side of the virtual-card mailbox "RedrCardFine", shared with the outside decoder.
// Messages are a five-character code and a payload from the sixth character:
//   desk:    "CS999" idle, "CS800"+card text (request), "CS804" (the desk stopped waiting)
//   decoder: "CS801"+card barcode, "CS804"+reason, "CS000" / "CS001" (no card barcode)
#include <QString>

class CSharedString;

namespace readerid {

// The mailbox's name on the workstation.
inline constexpr const char *CardMailboxName = "RedrCardFine";

// Opens the mailbox (at login and on reconnect); an empty mailbox gets "CS999", one that holds text
// keeps it. A mailbox that cannot be opened raises the shared-memory error to the caller.
void OpenCardMailbox(CSharedString &mailbox, const QString &name = QString::fromLatin1(CardMailboxName));
void OpenCardMailbox();  // MessageCom::gobjCardMailbox

// True when the site's settings send a text to the decoder: QR_TYPE "2", QR_ADDR "NEWCAP" (any case),
// the setting Card 1, and a text longer than 16 characters.
bool CardMailboxApplies(const QString &text);

struct CardExchange {
    enum Outcome {
        Card,      // card holds the decoded card barcode
        Failed,    // the decoder refused: the caller empties its code
        NoResult,  // an end code or the time-out: the caller goes on with the text as scanned
    };
    Outcome outcome = NoResult;
    QString card;
    int reads = 0;  // how often the mailbox was read
};

// Polls before the desk gives up; each unanswered read is followed by one wait.
inline constexpr int CardMailboxPolls = 40;

// Sends the text and waits for the decoder's answer; shows "E虚拟卡解码失败：" with the decoder's
// reason, or with "超时" after the last poll (the mailbox then holds "CS804").
CardExchange RunCardExchange(CSharedString &mailbox, const QString &text);
CardExchange RunCardExchange(const QString &text);  // MessageCom::gobjCardMailbox
}
