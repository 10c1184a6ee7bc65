#pragma once
// The campus-card box of the fine and violation windows: shown for the card kind only, with the one-card
// interface on and its payment address set.
#include "desk/deskglobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace finetest {

inline void expectCardBoxOnlyForTheCardKind(QComboBox *kinds, const QCheckBox *card)
{
    const struct {
        int kind, card;
        const char *cardPay;
        bool shown;
    } cases[] = {{1, 1, "x", true}, {0, 1, "x", false}, {1, 0, "x", false}, {1, 1, "", false}};
    for (const auto &c : cases) {
        basZE1Main::gintCard = c.card;
        basZE1Main::gstrCardPay = QString::fromLatin1(c.cardPay);
        kinds->setCurrentIndex(c.kind == 1 ? 0 : 1);  // a change, so that the kind's handler runs
        kinds->setCurrentIndex(c.kind);
        EXPECT_EQ(!card->isHidden(), c.shown) << c.kind << c.card << c.cardPay;
    }
}
}
