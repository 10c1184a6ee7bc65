#pragma once
// The slip window's tests: the slip layout dates its slips by the server; each case leaves no window.
#include "dbfixture.h"

#include "platform/modal.h"
#include "printing/frmPrtABF.h"

#include <QApplication>

class SlipWindowFixture : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        platform::seam::clear();
    }
    void TearDown() override
    {
        if (printing::frmPrtABF::exists())
            printing::frmPrtABF::unload();
        QApplication::processEvents();
        platform::seam::clear();
        DbTest::TearDown();
    }
};
