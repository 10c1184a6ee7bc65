// One main for every test program: an offscreen application, scripted boxes, and no real exit.
#include "boxesdeclared.h"
#include "heldrows.h"
#include "platform/application.h"
#include "platform/modal.h"
#include "platform/modalowner.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZOVI_QUIET", "1");
    // Test programs run side by side: each finds only its own windows.
    qputenv("ZOVI_WINDOW_SCOPE", QByteArray::number(QCoreApplication::applicationPid()));
    platform::Application app(argc, argv);
    platform::seam::setScripted(true);
    // A box or dialog that would stand alone beside the program's windows, or over one not on screen,
    // fails the test that opens it.
    platform::seam::onUnowned([](const QString &what) {
        ADD_FAILURE() << "ran without an owner on screen, beside the windows on screen: " << what.toStdString();
    });
    // A box that does not say what it takes, or a box of codes that takes the input method, fails the test
    // that shows it.
    app.installEventFilter(new testsupport::BoxesDeclared);
    // A box or dialog that waits for its OK while the desk's transaction holds rows fails the test that
    // opens it, outside the waits made on purpose.
    testsupport::HeldRowsWatch::install();
    basLibCommon::SetEndProgramHandler([] { throw basLibCommon::ProgramEnded{}; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
