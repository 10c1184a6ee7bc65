#pragma once
// Reader lookup keys: a reader is found by another of his attributes than the card barcode, either
// through the configured key kinds (RedrChkBar, RedrChkBar2, RedrChkBar3) or through a two-character
// prefix typed before the key ("C ", "N ", "I ", "E ", "M ", "K ", "W ", either letter case).
//
// Kinds: 0 card barcode, 1 certificate number, 2 name, 3 ID card number, 4 e-mail, 5 mobile,
// 6 other number (reader.code06). The queries go through gstrSql and leave their result code in gintRet.
#include "desk/cardorder.h"

#include <QList>
#include <QString>

namespace basLTMore {

// The first configured kind under which the code finds a reader that has a card; the primary kind
// when the next kind to try is not configured; -1 when the third kind finds nothing either, or a query
// failed (reported).
int GetReaderKeyKind(const QString &code);

// Field 0 the current card barcode, 1 the ID card number, 2 the name of the reader with that
// certificate number; "" when he has no card or the query failed (reported).
QString GetReaderCardInfo(const QString &certId, int field);
}

namespace readerid {

using basZE1Main::CurrentCardOrder;

// The prefix of a kind ("C " for 1 ... "K " for 6); "" for kind 0 and unknown kinds.
QString KindPrefix(int kind);

// The key kind chosen for a code (RedrChkBar, replaced by the kind test when RedrChkBar2 is set and
// the test finds one) and the code with that kind's prefix put before it.
QString ApplyReaderKeyKind(const QString &code);

// A recognised prefix at the start of a code.
struct KeyPrefix {
    QChar letter;       // upper case: C N I E M K W
    QString column;     // reader column compared
    QString value;      // the value compared ("W " + rest for the phone certificate)
    QString rest;       // what goes on as a card barcode when nobody matches
};
// False when the code's first two characters are no prefix.
bool ParseKeyPrefix(const QString &code, KeyPrefix &prefix);

// One reader that matched a prefix key, with his current card.
struct KeyMatch {
    QString certFlag;
    QString certId;
    QString cardBarcode;
    QString name;
    QString dept;
    QString code01;
    QString typeName;
};
// Every reader whose column equals the value, each once with his current card, in certificate number
// order. -1 after a failed query (not reported: the caller reports).
int FindReadersByKey(const KeyPrefix &prefix, QList<KeyMatch> &matches);

// Card state text of a card flag in the reader choice list.
QString CardStateText(const QString &certFlag);

// Outcome of the prefix lookup for a code.
struct KeyLookup {
    enum Outcome {
        NoPrefix,   // the code carries no prefix; card is the code untouched
        Found,      // one reader: card is his current card ("" when he has none)
        NotFound,   // nobody: card is the rest after the prefix
        Chosen,     // several readers: card is the one the operator chose
        Stopped,    // failed query (reported) or expired phone certificate (shown)
        Cancelled,  // several readers and the operator chose none
    };
    Outcome outcome = NoPrefix;
    QString card;
};
// Runs the prefix lookup, asking the operator through frmSelRedr when several readers match.
KeyLookup LookupReaderKey(const QString &code);
}
