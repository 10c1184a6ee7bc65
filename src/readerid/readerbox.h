#pragma once
// The reader box: the hand-typing guard shared by the desk's four input boxes, and the conversions a
// code scanned into the reader box goes through before the reader is loaded.
#include <QString>

class frmCircMain;

namespace basLTFunc {
class InetControl;
}

namespace readerid {

// The guard of one input box, over the box's tick counter (10 ms ticks counted by the box's timer
// from its first character). The guard is on when typed codes are refused (setting ReadBar 1).
class HandTypingGuard {
public:
    explicit HandTypingGuard(long &ticks) : m_ticks(ticks) {}

    // The box's text changed: true when its timer is to run (guard on, text in the box); otherwise
    // the timer stops and the count is cleared.
    bool Change(bool guardOn, bool hasText);
    void Tick() { ++m_ticks; }
    // Enter: true when the code counts as typed by hand, i.e. more than threshold ticks went by since
    // its first character; an accepted code starts the count again.
    bool Refuses(bool guardOn, int thresholdTicks);
    long ticks() const { return m_ticks; }

private:
    long &m_ticks;
};

// Where the reader box sequence stands after the conversions, the key kinds and the prefix lookup.
struct ReaderBoxCode {
    enum Outcome {
        Load,       // code is the card barcode to load
        EndFocus,   // nothing to load: the handler ends with the mode's box made ready
        EndEmpty,   // nothing to load: the box is emptied, the focus stays
        End,        // nothing to load, the box keeps what it holds
    };
    Outcome outcome = Load;
    QString code;
};

// The reader box's steps from the trimmed text to the card barcode: campus e-card or virtual-card
// conversion, key kind, prefix lookup (with the reader choice), upper case and read rule.
ReaderBoxCode ResolveReaderBoxCode(const QString &text, basLTFunc::InetControl &inet);

// The conversion step alone (QR_TYPE "1", "3", "4" e-card service, "2" virtual-card mailbox): the
// converted code, "" when the conversion failed and the code is to be emptied.
QString ConvertReaderCode(const QString &code, basLTFunc::InetControl &inet);

// The card barcode the reader-barcode read rule makes of a scanned code when the rule is on; the code
// itself otherwise.
QString ReadRuleApplied(const QString &code);

// The reader loading of txtRedrBarCode (frmCircMain::intReadRedr, or its stand-in): 0 or -1.
int LoadReader(frmCircMain *w);

// The card barcode the last reader loading read from the box, whole: the box may show it masked.
const QString &LoadedReaderCard();
void KeepLoadedReaderCard(const QString &card);

// The reader on screen loaded again after a transaction: while the box still shows the card as the
// loading left it (masked or not), by the card itself; otherwise by what the box holds. 0 or -1.
int ReloadReader(frmCircMain *w);
}
