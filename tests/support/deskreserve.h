#pragma once
// A reservation placed at the desk as the worker places one: the reader's card in reservation mode, a
// call number in the search cell, and in the copy choice the rows of one location ticked and placed.
#include "barclick.h"
#include "keyentry.h"
#include "press.h"

#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregdesk.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

namespace testsupport {

inline void reserveAtDesk(frmCircMain *w, const QString &card, const QString &callNo)
{
    ASSERT_TRUE(clickCommand(w->tbToolBar, QStringLiteral("Preg")));
    scan(w->txtRedrBarCode, card);
    ASSERT_TRUE(w->txtPregBookCallNo->isEnabled()) << "the reader's card was refused";
    w->lblCallNo->setCurrentIndex(w->lblCallNo->findText(QStringLiteral("索书号")));
    w->txtPregBookCallNo->setText(1, 1, callNo);
    reservations::txtPregBookCallNo_Enter(w);
}

// In the copy choice (another dialog is left alone): the location's rows ticked, its confirmation
// answered yes and the reservation placed.
inline void placeAtLocation(QDialog *d, const QString &location)
{
    auto *choice = qobject_cast<frmPregSelect *>(d);
    if (!choice)
        return;
    for (int r = 1; r <= choice->spdPregSelect->maxRows(); ++r)
        if (choice->spdPregSelect->text(7, r) == location)
            clickCell(*choice->spdPregSelect, 1, r);
    platform::seam::queueBoxAnswer(1);
    choice->cmdOK_Click();
}
}
