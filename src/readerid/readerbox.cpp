/*
 * Turns the text of the reader box into a card barcode and starts the reader loading.
 * ResolveReaderBoxCode takes its steps in a fixed order: e-card or virtual-card conversion, key
 * kind, prefix lookup, then upper case and read rule for a code that carries no prefix.
 * ReadRuleApplied and LoadReader use the entry in Seams() when one is set and the regular function
 * otherwise. The loaded card is kept in one string shared by the file, which lets ReloadReader put
 * it back into a box that shows it masked.
 */
#include "readerid/readerbox.h"

#include "circ/barreadrule.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "readerid/cardmailbox.h"
#include "readerid/ecard.h"
#include "readerid/readerkeys.h"
#include "readerid/readerrecord.h"
#include "readerid/seams.h"

#include <QLineEdit>

namespace readerid {

bool HandTypingGuard::Change(bool guardOn, bool hasText)
{
    if (hasText && guardOn)
        return true;
    m_ticks = 0;
    return false;
}

bool HandTypingGuard::Refuses(bool guardOn, int thresholdTicks)
{
    // The comparison is strict: with a threshold of 30, a count of 30 is accepted and 31 refused.
    // A refusal leaves the count standing; an accepted code or a Change that returns false clears
    // it.
    if (guardOn && m_ticks > thresholdTicks)
        return true;
    m_ticks = 0;
    return false;
}

QString ConvertReaderCode(const QString &code, basLTFunc::InetControl &inet)
{
    const QString &type = basZE1Main::gstrQrType;
    if (type == u"1" || type == u"3" || type == u"4")
        return basLTMore::ResolveQrReaderCode(code, inet);
    if (type == u"2" && CardMailboxApplies(code)) {
        const CardExchange answer = RunCardExchange(code);
        if (answer.outcome == CardExchange::Card)
            return answer.card;
        // An outcome other than Card and Failed falls through, and the code goes on as scanned.
        if (answer.outcome == CardExchange::Failed)
            return {};
    }
    return code;
}

ReaderBoxCode ResolveReaderBoxCode(const QString &text, basLTFunc::InetControl &inet)
{
    ReaderBoxCode out;
    out.code = text.trimmed();
    if (!basZE1Main::gstrQrType.isEmpty() && basZE1Main::gstrQrType != u"0")
        out.code = ConvertReaderCode(out.code, inet);
    if (out.code.isEmpty()) {
        out.outcome = ReaderBoxCode::EndFocus;
        return out;
    }
    // LookupReaderKey parses the prefix put on here, so this call has to come first.
    out.code = ApplyReaderKeyKind(out.code);

    const KeyLookup found = LookupReaderKey(out.code);
    switch (found.outcome) {
    case KeyLookup::NoPrefix:
        out.code = ReadRuleApplied(out.code.toUpper());
        if (out.code.isEmpty())
            out.outcome = ReaderBoxCode::End;
        break;
    case KeyLookup::Stopped:
        out.outcome = ReaderBoxCode::EndFocus;
        out.code.clear();
        break;
    case KeyLookup::Cancelled:
        out.outcome = ReaderBoxCode::EndEmpty;
        out.code.clear();
        break;
    case KeyLookup::Found:
    // Nobody found still ends as Load: the text after the prefix is then tried as a card barcode.
    case KeyLookup::NotFound:
    case KeyLookup::Chosen:
        out.code = found.card;
        break;
    }
    return out;
}

QString ReadRuleApplied(const QString &code)
{
    if (basLTFunc::gintBarReadRuleUsed != 1)
        return code;
    const auto &seam = Seams().ApplyBarReadRule;
    return seam ? seam(code) : basLTFunc::ApplyBarReadRule(code);
}

int LoadReader(frmCircMain *w)
{
    const auto &seam = Seams().LoadReader;
    return seam ? seam(w) : w->intReadRedr();
}

namespace {
QString g_loadedCard;
}

const QString &LoadedReaderCard() { return g_loadedCard; }
void KeepLoadedReaderCard(const QString &card) { g_loadedCard = card; }

int ReloadReader(frmCircMain *w)
{
    // a masked box text names no card: "没有找到该读者!" would empty the reader on screen
    if (!g_loadedCard.isEmpty()
        && w->txtRedrBarCode->text() == MaskedBarcode(g_loadedCard, basZE1Main::gintRedrBarMask == 1))
        w->txtRedrBarCode->setText(g_loadedCard);
    return LoadReader(w);
}
}
