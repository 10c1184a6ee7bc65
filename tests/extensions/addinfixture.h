#pragma once
// Add-in tests: a key store, an add-ins folder and a program folder of the test's own, programs
// recorded instead of started, and the sample add-in's library copied where a manifest names it.
#include "platform/keystore.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace addintest {

inline QString sampleLibrary() { return QStringLiteral(ZOVI_SAMPLE_ADDIN_DIR "/libzovi_sample_addin.so"); }
inline QString sampleManifest() { return QStringLiteral(ZOVI_SAMPLE_ADDIN_DIR "/addin.xml"); }
inline QString otherPlugin() { return QStringLiteral(ZOVI_OTHER_PLUGIN); }

// A manifest importing the sample's Main class (and whatever `body` adds) under the id.
inline QByteArray manifestWith(const QString &id, const QString &body = QString())
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<addin id=\"%1\" name=\"n-%1\">\n"
                           "<Runtime><Import assembly=\"libzovi_sample_addin.so\" class=\"ZoviSample.Main\"/></Runtime>\n")
                .arg(id)
            + body + QStringLiteral("</addin>\n"))
        .toUtf8();
}

// The sample object's record of its calls.
inline QStringList callsOf(QObject *object)
{
    QStringList calls;
    if (object)
        QMetaObject::invokeMethod(object, "calls", Q_RETURN_ARG(QStringList, calls));
    return calls;
}

struct AddinFolders {
    AddinFolders()
    {
        platform::keystore::setRegistryFolder(registry.path());
        platform::seam::setRecordStarts(true);
        platform::seam::clearStartedPrograms();
        platform::seam::clear();
        savedCurrent = QDir::currentPath();
        QDir(root.path()).mkpath(QStringLiteral("program/addins"));
        savedProgram = basLibCommon::gstrPath[0];
        basLibCommon::gstrPath[0] = program() + u'/';
    }
    ~AddinFolders()
    {
        platform::keystore::setRegistryFolder(QString());
        platform::seam::setRecordStarts(false);
        QDir::setCurrent(savedCurrent);
        basLibCommon::gstrPath[0] = savedProgram;
    }
    QString program() const { return root.path() + QStringLiteral("/program"); }
    QString addins() const { return program() + QStringLiteral("/addins"); }
    // addins/<name> with the manifest and, unless told otherwise, a copy of the sample library.
    QString addAddin(const QString &name, const QByteArray &manifest, bool withLibrary = true) const
    {
        const QString folder = addins() + u'/' + name;
        QDir().mkpath(folder);
        if (withLibrary)
            QFile::copy(sampleLibrary(), folder + QStringLiteral("/libzovi_sample_addin.so"));
        QFile f(folder + QStringLiteral("/addin.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(manifest);
        return folder + QStringLiteral("/addin.xml");
    }

    QTemporaryDir registry, root;
    QString savedCurrent, savedProgram;
};
}
