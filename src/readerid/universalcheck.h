#pragma once
// The universal card at reader loading: which readers hold one, and whether the central server lets
// a card of another library be used.
#include "readerid/universalinet.h"

#include <QString>

namespace basLTFunc {

// Sets basZE1Main::gintGeneralState and gintGeneralRedr for a reader: a universal card when the
// service is on (gstrGeneralUrl not empty), the numeric value of the reader's type code equals
// gintGeneralRedrType and code02 holds "-"; state 2 when the text after the first "-" is
// gstrGeneralLibCode, else 3 (gintGeneralRedr -1). Answers the state.
int ClassifyGeneralReader(const QString &redrTypeCode, const QString &code02);

// The reader loading's step for the reader's card: classifies him, and for a universal card of this
// library commits the loading's transaction, shows "ELT172" and answers -1. Otherwise 0.
int GeneralReaderAtLoading(const QString &redrTypeCode, const QString &code02);

// The card states a certificate reply reports.
struct GeneralCardStates {
    QString cancelDate;   // position 19
    QString readerState;  // position 21: "0" cancelled
    QString cardState;    // position 25: "0" cancelled, "2" reported lost
};
GeneralCardStates ParseGeneralCardStates(const QString &cardFields);

// Asks the server about the card barcode (key kind "READER_CERT"); certId is not used. Answers 0 the
// card may be used; -1 no card data (control busy, server status -1 with its text shown, empty
// answer, and a server out of reach: no connection, no answer within the time-out or an HTTP error
// status, written to the day's error log without a box); -2 refused: "ELT102" + cancellation date
// (reader state "0"), else "ELT103" + cancellation date (card state "0"), else "ELT104" (card
// state "2").
int intCheckGeneralCert(const QString &cardBarcode, const QString &certId, InetControl &inet);

// The admission check of the reader loading for a universal-card reader of another library
// (gintGeneralRedr -1; otherwise 0 at once): -2 from the check rolls back and answers -1; -1 shows
// "ELT174", rolls back and answers -1 unless gblnKeepUpError admits him without card data. 0 admits.
int GeneralAdmissionAtLoading(const QString &cardBarcode, const QString &certId, InetControl &inet);
}
