#include "platform/process.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

// A shell script in dir that writes its arguments, its process id and its session to the file its
// first argument names, after waiting the seconds in SLEEP (none by default).
QString recorder(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("recorder.sh"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n"
            "out=$1; shift\n"
            "sleep ${SLEEP:-0}\n"
            "{ for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n"
            "  echo \"pid $$\"; echo \"sid $(cut -d' ' -f6 /proc/$$/stat)\"; } > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList waitForLines(const QString &path, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < ms)
        QThread::msleep(10);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The process ids of this process's children that have ended and not been waited for.
QList<int> zombieChildren()
{
    QList<int> out;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        // after the command's name in parentheses: the state, then the parent's id
        const QStringList fields = text.mid(text.lastIndexOf(u')') + 2).split(u' ');
        if (fields.size() > 1 && fields[0] == QLatin1String("Z") && fields[1] == self)
            out << pid;
    }
    return out;
}
}

// A program left running gets its arguments as given, each one whole, runs in a session of its own
// (closing the desk's terminal does not end it), and the desk goes on without waiting for it.
TEST(DetachedStart, ArgumentsArriveWholeInASessionOfItsOwnWithoutWaiting)
{
    QTemporaryDir dir;
    const QString script = recorder(dir);
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    const QStringList args{out, QStringLiteral("声音 文件.wav"), QString(), QStringLiteral("-q"), QStringLiteral("a'b\"c")};
    qputenv("SLEEP", "1");
    QElapsedTimer t;
    t.start();
    QString error;
    const bool started = platform::startDetached(script, args, &error);
    const qint64 ms = t.elapsed();
    qunsetenv("SLEEP");
    ASSERT_TRUE(started) << error.toStdString();
    EXPECT_LT(ms, 900) << "the start waited for the program";
    const QStringList lines = waitForLines(out);
    ASSERT_EQ(lines.size(), 6) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("<声音 文件.wav>"), QStringLiteral("<>"), QStringLiteral("<-q>"),
                                             QStringLiteral("<a'b\"c>")}));
    EXPECT_EQ(lines[4].mid(4), lines[5].mid(4)) << "not the leader of its own session";
}

// A program found on the path starts as QProcess would find it; one that is not there or may not be
// run is reported with its name, and nothing is left behind.
TEST(DetachedStart, ProgramsThatCannotStartAreReported)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("found.txt"));
    ASSERT_TRUE(platform::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo found > \"$0\""), out}));
    EXPECT_EQ(waitForLines(out), QStringList{QStringLiteral("found")});

    QFile plain(dir.filePath(QStringLiteral("plain.txt")));
    plain.open(QIODevice::WriteOnly);
    plain.write("not a program\n");
    plain.close();
    struct Case {
        QString program;
    } cases[] = {{dir.filePath(QStringLiteral("missing"))}, {QStringLiteral("zovi-no-such-program")}, {plain.fileName()}};
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(platform::startDetached(c.program, {}, &error)) << c.program.toStdString();
        EXPECT_TRUE(error.contains(c.program)) << error.toStdString();
    }
}

// Each program that has ended is waited for at the next start, so a desk that plays a sound at every
// scan does not gather ended processes all day.
TEST(DetachedStart, EndedProgramsAreWaitedForAtTheNextStart)
{
    ASSERT_TRUE(platform::startDetached(QStringLiteral("/bin/true"), {}));
    QElapsedTimer t;
    t.start();
    QList<int> ended = zombieChildren();
    while (ended.isEmpty() && t.elapsed() < 10000) {
        QThread::msleep(10);
        ended = zombieChildren();
    }
    ASSERT_FALSE(ended.isEmpty());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("next.txt"));
    ASSERT_TRUE(platform::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo next > \"$0\""), out}));
    const QList<int> left = zombieChildren();
    for (int pid : ended)
        EXPECT_FALSE(left.contains(pid)) << pid;
    waitForLines(out);
}

// A wave file is handed to the player with -q, and the scan does not wait for the player to start; a
// wave that is not there beeps and starts nothing, and so does a player that cannot be started, once
// its start has failed.
TEST(DetachedStart, TheSoundPlayerGetsTheWaveFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("played.txt"));
    const QString player = dir.filePath(QStringLiteral("player.sh"));
    QFile f(player);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.part\" && mv \"%1.part\" \"%1\"\n").arg(out).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    const QString wave = dir.filePath(QStringLiteral("借书 完成.wav"));
    QFile w(wave);
    w.open(QIODevice::WriteOnly);
    w.write("RIFF");
    w.close();

    const QByteArray quiet = qgetenv("ZOVI_QUIET");
    qunsetenv("ZOVI_QUIET");
    qputenv("ZOVI_SOUND_PLAYER", player.toUtf8());
    const int beeps = platform::beepCount();
    platform::playSoundAsync(dir.filePath(QStringLiteral("none.wav")));
    platform::playSoundAsync(wave);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(waitForLines(out), (QStringList{QStringLiteral("-q"), wave}));

    qputenv("ZOVI_SOUND_PLAYER", wave.toUtf8());  // a file that is no program
    platform::playSoundAsync(wave);
    QElapsedTimer t;
    t.start();
    while (platform::beepCount() == beeps + 1 && t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(platform::beepCount(), beeps + 2);
    qunsetenv("ZOVI_SOUND_PLAYER");
    if (!quiet.isNull())
        qputenv("ZOVI_QUIET", quiet);
}
