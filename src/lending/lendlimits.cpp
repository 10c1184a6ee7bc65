// The lend's checking transaction: the reader's loans are locked, the rule of the loan is found and
// his limits are applied, then the attachments and the price are asked about. Every refusal commits:
// nothing has been written, and the commit releases the lock.
#include "lending/lendjob.h"

#include "circ/barcoderules.h"
#include "circ/circrule.h"
#include "desk/adminauth.h"
#include "desk/vbval.h"
#include "platform/waitsonpurpose.h"
#include "readerid/regional.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

namespace lending {

using namespace basLibCommon;
using basLTMore::LeadingNumber;

namespace {
// Column positions in gvarCircRule, counted from 0. They must match that table's column order,
// because the rules are read by position alone.
enum CircRuleCol { RuleNo = 0, LimtLendQty = 4, MaxLendQty = 5, KeepBookQty = 30 };
// Positions in the select list of loansForLimitsSql(); reordering that list without changing these
// makes the limits count the wrong field.
enum LoanCol { LoanLocation = 1, LoanCircType = 2, LoanCallNo = 3 };
// The bracket is left open on purpose: limitPasses() appends the reader's points and the closing
// bracket.
const QString kCreditQuestion = QStringLiteral("突破借阅量限制,增加借阅[当前积分：");
}

// A reached limit passes when a supervisor lifts it, or when the reader agrees to spend credit
// points he has (once per lend). False: the refusal has been shown and the transaction committed.
bool LendJob::limitPasses(const QString &request, const QString &refused, const QString &question,
                          const QString &shortage, bool firstLimit)
{
    // The supervisor is asked before the credit points, so a limit lifted here spends none of
    // them.
    if (basLTMore::CheckAdmAuth(request))
        return true;
    const auto refuse = [&](const QString &shown) {
        endChecks(shown);
        return false;
    };
    if (!basLTMore::CreditPointsOn())
        return refuse(refused);
    // A yes given at an earlier limit of this lend covers the later ones without a second
    // question. The first limit ignores the flag and asks.
    if (!firstLimit && blnCreditLend)
        return true;
    // The "not configured" answer is a marker and not an amount, so it has to be caught before it
    // enters the sum below.
    const long cost = basLTMore::GetCreditNum(QStringLiteral("900001"));
    if (cost == basLTMore::kCreditNotConfigured)
        return refuse(refused);
    // Stored before the question, so it is also set when the reader declines; blnCreditLend is
    // what records his consent.
    lngCreditCost = cost;
    // The cost is added, so a charge is a negative number: 10 points and a cost of -5 leave 5 and
    // the question is asked, while 3 points leave -2 and the shortage text is shown.
    if (LeadingNumber(reader.creditNum) + cost >= 0) {
        const platform::WaitingOnPurpose asking(platform::waits::CreditPointsQuestionAtLend);
        if (ShowMsg(QStringLiteral("QLT113") + question + reader.creditNum + QStringLiteral("]")) == 1) {
            blnCreditLend = true;
            return true;
        }
        return refuse(refused);
    }
    return refuse(shortage);
}

// Each loan is joined to its copy and on to its call number, since the limits are judged by
// location, circulation type and title. The statement is not a locking one; lockReaderLoans() has
// to run before it.
QString LendJob::loansForLimitsSql() const
{
    return QStringLiteral(" SELECT lend_lst.cert_id, item.location, call_no_lst.circ_type_code, "
                          "call_no_lst.call_no FROM lend_lst, item, call_no_lst "
                          " WHERE lend_lst.prop_no = item.prop_no AND item.call_no = call_no_lst.call_no "
                          "   AND lend_lst.cert_id = ")
        + SqlStr(reader.certId);
}

// Runs the checks in a fixed order and stops at the first refusal. On 0 the transaction is still
// open and ruleRow, ruleNo and attachment are set: prepareLoan() continues with them and does the
// commit.
int LendJob::checkReader()
{
    if (lockReaderLoans() < 0)
        return -1;

    if (DbSelect(loansForLimitsSql(), m_loans) < 0)
        return commitAndReport();
    const int loanCount = m_loans.recordCount();
    // Counts the loans a condition accepts. Data rows of a QueryResult start at 2, so three loans
    // are rows 2, 3 and 4.
    const auto loanRows = [this](auto &&take) {
        int n = 0;
        for (int row = 2; row < m_loans.recordCount() + 2; ++row)
            if (take(row))
                ++n;
        return n;
    };

    if (!strLocaNames.isEmpty() && blnOtherCampus && !blnReleLend && !blnRight4027) {
        const QString request = QStringLiteral("ELT111") + strLocaNames;
        if (!basLTMore::CheckAdmAuth(request))
            return endChecks(request);
    }

    if (blnOtherCampus) {
        if (!CheckModuleRight(QStringLiteral("4027"), 0, true)) {
            // The refusal is assigned after endChecks(), so this code is the value the caller
            // finds.
            endChecks(QString());
            refusal = QStringLiteral("ECM5044027");
            return -1;
        }
        if (desk.showReleLend == 1) {
            const platform::WaitingOnPurpose asking(platform::waits::HandOverQuestionAtLend);
            // Two boxes: the first only names the campus and the location, the second asks, and an
            // answer other than 1 ends the lend without a further message.
            ShowMsg(QStringLiteral("ILT109")
                    + basLTMore::GetCampusField(basLTMore::GetLocationProperty(item.location), 0)
                    + QStringLiteral("  ") + basCodeFunc::GetLocationName(item.location));
            if (ShowMsg(QStringLiteral("Q该书需要委托借出,是否继续?")) != 1)
                return endChecks(QString());
        }
    }

    ruleRow = basLTFunc::FindCircRule(item.location, item.circTypeCode, reader.redrType, reader.depId);
    if (ruleRow < 0)
        return endChecks(QStringLiteral("ELT119"));
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    // ruleRow counts from 0 while data rows start at 2, so rule 0 is read from row 2.
    const int rule = ruleRow + 2;
    // Set before the early return for hand-over copies, because writeLoan() passes the rule number
    // in that case too.
    ruleNo = rules.text(rule, RuleNo);

    // A copy fetched for this reader was promised to him: no limit stands in the way.
    if (blnReleLend)
        return 0;

    // Unless the system parameter permits it, a second copy of a title already on loan needs a
    // supervisor. Titles are compared by call number.
    if (!GetSysPara(4).toBool()) {
        for (int row = 2; row < loanCount + 2; ++row)
            if (m_loans.text(row, LoanCallNo) == item.callNo && !basLTMore::CheckAdmAuth(QStringLiteral("ELT118")))
                return endChecks(QStringLiteral("ELT118"));
    }

    const QString points = reader.creditNum;
    // The loan being made is not in the count yet, so reaching the maximum already refuses: with a
    // maximum of 5, five loans on hand stop the sixth.
    if (loanCount >= LeadingNumber(reader.maxLendQty)
        && !limitPasses(QStringLiteral("ELT110"), QStringLiteral("ELT110"), kCreditQuestion,
                        QStringLiteral("ELT110积分不足[当前积分：") + points + u']', true))
        return -1;

    switch (basLTFunc::CheckRegionLendLimit(reader.certId, reader.redrType)) {
    case 1:
        refusal = QStringLiteral("E读者已经达到区域流通最大借阅册数");
        return -1;
    case -1:
        refusal = QStringLiteral("db");
        return -1;
    default:
        break;
    }

    // Counts only the loans whose copies belong to this copy's location, against the maximum of
    // the rule found above.
    const int atLocation = loanRows([&](int row) { return m_loans.text(row, LoanLocation) == item.location; });
    const QString maxAtLocation = rules.text(rule, MaxLendQty);
    if (atLocation >= LeadingNumber(maxAtLocation)
        && !limitPasses(QStringLiteral("ELT120"), QStringLiteral("ELT120最大册数[") + maxAtLocation + u']',
                        kCreditQuestion, QStringLiteral("ELT120积分不足[当前积分：") + points + u']', false))
        return -1;

    const QString group = basLTFunc::GetLocaGroupId(item.location);
    if (!group.isEmpty()) {
        const int g = basLTFunc::FindGroupRule(group, reader.redrType, item.circTypeCode);
        // No rule for the group means no group limit, and so does a maximum of 0 further down.
        if (g >= 0) {
            const QueryResult &groupRules = basCodeFunc::gvarGroupRuleComp;
            const int max = int(LeadingNumber(groupRules.text(g + 2, 2)));
            const QString pattern = groupRules.text(g + 2, 3);
            // A loan counts when its location lies in the same group and its circulation type fits
            // the rule's pattern, so one rule can cover several locations and types.
            const int inGroup = loanRows([&](int row) {
                return basLTFunc::GetLocaGroupId(m_loans.text(row, LoanLocation)) == group
                    && basLTFunc::MatchRuleValue(m_loans.text(row, LoanCircType), pattern);
            });
            if (max > 0 && inGroup >= max
                && !limitPasses(QStringLiteral("ELT176") + group,
                                QStringLiteral("ELT176") + group + QStringLiteral("[最大册数") + QString::number(max) + u']',
                                QStringLiteral("突破借阅量限制,增加借阅[当前积分"),
                                QStringLiteral("ELT176积分不足[当前积分") + points + u']', false))
                return -1;
        }
    }

    // The narrowest count: location and circulation type must both equal those of this copy.
    const int ofType = loanRows([&](int row) {
        return m_loans.text(row, LoanLocation) == item.location && m_loans.text(row, LoanCircType) == item.circTypeCode;
    });
    const QString maxOfType = rules.text(rule, LimtLendQty);
    if (ofType >= LeadingNumber(maxOfType)
        && !limitPasses(QStringLiteral("ELT121"), QStringLiteral("ELT121最大册数[") + maxOfType + u']', kCreditQuestion,
                        QStringLiteral("ELT121积分不足[当前积分：") + points + u']', false))
        return -1;

    // Copies that must stay on the shelf. A reservation lend skips the check, and a quantity of 0
    // switches it off.
    const double keep = LeadingNumber(rules.text(rule, KeepBookQty));
    if (!blnPregLend && keep > 0) {
        QueryResult shelf;
        if (DbSelect(QStringLiteral(" SELECT count(*) FROM item WHERE call_no = ") + SqlStr(item.callNo)
                         + QStringLiteral(" AND book_stat_code >= '41' AND book_stat_code <= '45' AND location = ")
                         + SqlStr(item.location) + QStringLiteral(" AND book_lend_flag = '0'"),
                     shelf)
            < 0)
            return commitAndReport();
        // An available copy in hand is itself part of the count, so equality refuses: with 1 to
        // keep, one copy stays, while two let one go and leave one.
        if (shelf.number(2, 0) <= keep && !basLTMore::CheckAdmAuth(QStringLiteral("ELT122")))
            return endChecks(QStringLiteral("ELT122"));
    }

    const QString withAttachment = item.attachment.trimmed();
    if (desk.attment == 1 && !withAttachment.isEmpty()) {
        // Kept in the job because writeLoan() stores it with the loan; the dialog below works on
        // this same member.
        attachment = withAttachment;
        {
            const platform::WaitingOnPurpose asking(platform::waits::AttachmentDialogAtLend);
            attachmentDialog(attachment);
        }
        // This word in place of an attachment text is the sign that the lend was abandoned, so it
        // must be caught before it can be stored as an attachment.
        if (attachment == QLatin1String("ExitLend"))
            return endChecks(QString());
    }

    // Only a copy with a price at or above the configured amount raises the question; an empty
    // price never does.
    if (!item.price.isEmpty() && item.priceValue() >= Money::leading(GetSysPara(6).toString())) {
        const platform::WaitingOnPurpose asking(platform::waits::PriceQuestionAtLend);
        if (ShowMsg(QStringLiteral("WLT104") + item.price) != 1)
            return endChecks(QString());
    }
    // Success commits nothing, so the lock stays in force while prepareLoan() works out the due
    // date.
    return 0;
}
}
