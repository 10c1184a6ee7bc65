/*
 * Decides what a scanned code stands for by looking it up first as an item, then as a card. A code
 * unknown as an item goes through readerPath, which converts it before the card test; one known as
 * both is put to the operator. The lookups share gstrSql, gvarResult and gintRet, so each result
 * has to be used before the next query runs.
 */
#include "readerid/simbartype.h"

#include "circ/barcoderules.h"
#include "desk/deskglobals.h"
#include "readerid/readerbox.h"
#include "readerid/readerkeys.h"
#include "readerid/seams.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmSelBar.h"
#include "dialogs/windowkit.h"
#include "runtime/forms.h"

using namespace basLibCommon;

namespace readerid {

namespace {
// 1 when a card has that barcode, 0 when none, -1 after a reported failure.
int cardTest(const QString &card)
{
    gstrSql = QStringLiteral(" SELECT cert_id FROM reader_cert WHERE redr_cert_id = ") + SqlStr(card);
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet != 0) {
        ShowDbError();
        return -1;
    }
    return gvarResult.recordCount() > 0 ? 1 : 0;
}

int readerPath(QString code, QString &box, basLTFunc::InetControl &inet)
{
    // An empty type or "0" means no conversion; otherwise a conversion that gives nothing ends the
    // classification.
    const QString &type = basZE1Main::gstrQrType;
    if (!type.isEmpty() && type != u"0") {
        code = ConvertReaderCode(code, inet);
        if (code.isEmpty())
            return SimBarStopped;
    }
    code = ApplyReaderKeyKind(code);
    const KeyLookup found = LookupReaderKey(code);
    if (found.outcome == KeyLookup::Stopped || found.outcome == KeyLookup::Cancelled)
        return SimBarStopped;
    const QString candidate = ReadRuleApplied(found.card.toUpper());
    // Set before the card test, so the box holds the converted text even when no card matches.
    box = candidate;
    const int card = cardTest(candidate);
    return card < 0 ? SimBarStopped : card > 0 ? SimBarReader : SimBarNone;
}
}

int ClassifySimBarCode(const QString &code, QString &box, basLTFunc::InetControl &inet, QWidget *owner)
{
    const auto &seam = Seams().ApplySingleBoxItemRules;
    const QString item = seam ? seam(code) : basLTMore::ApplyItemBarcodeRules(code, basZE1Main::gintBookBar);
    gstrSql = QStringLiteral(" SELECT prop_no FROM item WHERE bar_code = ") + SqlStr(item);
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet != 0) {
        ShowDbError();
        return SimBarStopped;
    }
    // The code as scanned is handed on, not item, whose text the item rules may have changed.
    if (gvarResult.recordCount() == 0)
        return readerPath(code, box, inet);

    const QString asCard = ReadRuleApplied(code);
    const int card = cardTest(asCard);
    if (card < 0)
        return SimBarStopped;
    if (card > 0) {
        frmSelBar *choice = frmSelBar::instance();
        // The dialog answers through gintRet. Any value other than 1 or -1, including this 0,
        // falls through to the item branch.
        gintRet = 0;
        dialogs::runOwned(choice, owner);
        // Copied at once, as gintRet is shared and the loan query below overwrites it.
        const int answer = gintRet;
        if (frmSelBar::exists()) {
            frmSelBar *open = frmSelBar::instance();
            UnloadForm(open);
        }
        if (answer == 1) {
            box = asCard;
            return SimBarReader;
        }
        if (answer == -1) {
            box.clear();
            return SimBarStopped;
        }
    }

    box = item;
    // A loan whose item has book_lend_flag '3' is not matched, so that copy comes out as
    // SimBarLend although it has a row in lend_lst.
    gstrSql = QStringLiteral(" SELECT lend_lst.prop_no FROM lend_lst,item ") +
              QStringLiteral(" WHERE  item.bar_code = ") + SqlStr(box) +
              QStringLiteral(" AND    lend_lst.prop_no = item.prop_no ") +
              QStringLiteral(" AND    item.book_lend_flag <> '3' ");
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet != 0) {
        ShowDbError();
        return SimBarStopped;
    }
    return gvarResult.recordCount() > 0 ? SimBarReturn : SimBarLend;
}
}
