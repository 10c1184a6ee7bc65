#pragma once
// Theme tests: a program folder of the test's own with its themes folder, theme folders written from
// manifest texts, and small pictures.
#include "runtime/basLibCommon.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace themetest {

struct ThemeFolders {
    ThemeFolders()
    {
        savedCurrent = QDir::currentPath();
        savedProgram = basLibCommon::gstrPath[0];
        QDir(root.path()).mkpath(QStringLiteral("program/themes"));
        basLibCommon::gstrPath[0] = program() + u'/';
    }
    ~ThemeFolders()
    {
        QDir::setCurrent(savedCurrent);
        basLibCommon::gstrPath[0] = savedProgram;
    }
    QString program() const { return root.path() + QStringLiteral("/program"); }
    QString themes() const { return program() + QStringLiteral("/themes"); }
    // themes/<folder>/theme.xml with the text; its path.
    QString addTheme(const QString &folder, const QByteArray &manifest) const
    {
        QDir().mkpath(themes() + u'/' + folder);
        const QString path = themes() + u'/' + folder + QStringLiteral("/theme.xml");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(manifest);
        return path;
    }
    static void writePicture(const QString &path, const QColor &colour = Qt::red, int side = 8)
    {
        QPixmap p(side, side);
        p.fill(colour);
        ASSERT_TRUE(p.save(path, "PNG"));
    }
    QTemporaryDir root;
    QString savedCurrent, savedProgram;
};

// A manifest: root attributes, then body.
inline QByteArray manifest(const QString &attributes, const QString &body = QString())
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme %1>%2</theme>\n").arg(attributes, body)).toUtf8();
}

}
