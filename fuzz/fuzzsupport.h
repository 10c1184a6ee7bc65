#pragma once
// What the fuzz targets share: a scratch folder per process, the bytes as a file, a Qt application on
// the offscreen platform, modal boxes answered at once, and a check that stops the run when a property
// of the parsed result does not hold (a fault the sanitizers cannot see).
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zovi-fuzz-XXXXXX"));
    return dir;
}

// A path in the scratch folder; the program's folders (CFG, LOG, TMP ...) point there too.
inline QString path(const QString &name) { return scratch().filePath(name); }

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString writeFile(const QString &name, const QByteArray &content)
{
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::abort();
    }
    return file;
}

// Once per process: the application object (widgets need one), scripted boxes, program folders in the
// scratch folder.
inline void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    platform::seam::setScripted(true);
    const QString root = scratch().path() + u'/';
    using basLibCommon::gstrPath;
    gstrPath[0] = root;
    gstrPath[1] = root + QStringLiteral("BIN/");
    gstrPath[2] = root + QStringLiteral("DOC/");
    gstrPath[3] = root + QStringLiteral("CFG/");
    gstrPath[4] = root + QStringLiteral("LOG/");
    gstrPath[5] = root + QStringLiteral("TMP/");
    gstrPath[6] = root + QStringLiteral("DAT/");
    for (int i = 0; i <= 6; ++i)
        QDir().mkpath(gstrPath[i]);
}

// The boxes shown while parsing are not kept from one input to the next.
inline void forgetBoxes() { platform::seam::clear(); }

[[noreturn]] inline void violated(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}
}

#define FUZZ_CHECK(cond) ((cond) ? void(0) : fuzzing::violated(#cond, __FILE__, __LINE__))
