#pragma once
// The waits the desk makes on purpose while its transaction holds rows: the transaction cannot end until
// a person or a peer has answered, so the rows stay locked meanwhile. Every other box or dialog opens
// after the transaction has ended (rolled back, or committed), so that no row stays locked while a box
// waits for its OK; the tests fail one that opens under held rows outside the waits below.
#include <QString>

namespace platform {

struct WaitOnPurpose {
    const char *name;
};

// Every such wait, in one place.
namespace waits {
// the overdue-fine dialog keeps the reader's fines and their copies locked while it is open
inline constexpr WaitOnPurpose FineListWhileOpen{"the overdue-fine dialog's list, locked while it is open"};
// the refused transaction goes on once a supervisor signs it off, under the locks of its checks
inline constexpr WaitOnPurpose SupervisorOverride{"the supervisor's sign-off of a refusal"};
// the lend's checks hold the reader's loans while he decides to spend credit points over a limit
inline constexpr WaitOnPurpose CreditPointsQuestionAtLend{"the question whether the reader spends credit points over a loan limit"};
inline constexpr WaitOnPurpose HandOverQuestionAtLend{"the notice and question of a copy lent for another campus"};
inline constexpr WaitOnPurpose AttachmentDialogAtLend{"the attachment dialog at the lend"};
inline constexpr WaitOnPurpose PriceQuestionAtLend{"the question over a dear copy at the lend"};
// the return's checks hold the loan while the worker confirms the attachments came back
inline constexpr WaitOnPurpose OverdueQuestionAtReturn{"the question whether an overdue copy's fine is taken"};
inline constexpr WaitOnPurpose AttachmentQuestionAtReturn{"the question whether the loan's attachments came back"};
// a payment is taken as the last step of its transaction, before the commit
inline constexpr WaitOnPurpose PaymentCode{"the payment code scanned for the payment gateway"};
inline constexpr WaitOnPurpose CardKindWithoutComponent{
    "the question whether a card payment is recorded without the one-card component"};
}

// Marks a wait on purpose for the life of the scope. Nests.
class WaitingOnPurpose
{
public:
    explicit WaitingOnPurpose(const WaitOnPurpose &wait);
    ~WaitingOnPurpose();
    WaitingOnPurpose(const WaitingOnPurpose &) = delete;
    WaitingOnPurpose &operator=(const WaitingOnPurpose &) = delete;
};

// The innermost wait on purpose entered now; empty when none.
QString waitOnPurposeNow();
}
