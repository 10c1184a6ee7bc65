/*
 * Runs each test on a desk whose add-ins folder starts empty. Manifests and libraries are put
 * there with the helper before the test has the desk load its add-ins, since setup only registers
 * the entries. Afterwards the calls the sample object recorded can be read back.
 */
#pragma once
// A desk on the demo library with add-ins: a key store of the test's own, the add-ins folder
// "<program folder>addins" emptied, programs recorded instead of started, the add-in entries registered.
#include "addinfixture.h"
#include "deskfixture.h"
#include "desk/upcalls.h"
#include "extensions/addins/addindesk.h"
#include "extensions/addins/register.h"

namespace addintest {

class DeskAddinTest : public testsupport::DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        platform::keystore::setRegistryFolder(m_registry.path());
        platform::seam::setRecordStarts(true);
        // Joined without a separator, so the program path must end in one: "/t/" gives
        // "/t/addins".
        addinsFolder = basLibCommon::gstrPath[0] + QStringLiteral("addins");
        QDir(addinsFolder).removeRecursively();
        QDir().mkpath(addinsFolder);
        addins::Register();
    }
    void TearDown() override
    {
        // The collection goes while the test's key store is still set.
        addins::gobjAddins.reset();
        upcalls::Reset();
        platform::keystore::setRegistryFolder(QString());
        platform::seam::setRecordStarts(false);
        DeskTest::TearDown();
    }
    void addAddin(const QString &folder, const QByteArray &manifest, const QString &library = sampleLibrary())
    {
        QDir().mkpath(addinsFolder + u'/' + folder);
        // An existing library is not overwritten, whereas the manifest below is replaced.
        QFile::copy(library, addinsFolder + u'/' + folder + QStringLiteral("/libzovi_sample_addin.so"));
        QFile f(addinsFolder + u'/' + folder + QStringLiteral("/addin.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(manifest);
    }
    QStringList firstObjectCalls() const
    {
        // An empty list can mean no collection, no add-in, no such assembly or no calls.
        if (!addins::gobjAddins || addins::gobjAddins->Addins().isEmpty())
            return {};
        const cAssembly *a = addins::gobjAddins->Addins()[0]->GetAssemblyByKey(QStringLiteral("ZoviSample.Main"));
        return callsOf(a ? a->object() : nullptr);
    }
    QTemporaryDir m_registry;
    QString addinsFolder;
};

}
