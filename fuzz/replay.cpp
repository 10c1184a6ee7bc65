// The normal build's stand-in for libFuzzer: runs a target's entry function once on the empty input and
// once on each file named (a folder: each file in it, by name), so that the targets keep compiling and
// every seed, among them the inputs that once found a fault, is a regression test. A failed check aborts.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

QStringList inputsOf(const QString &arg)
{
    const QFileInfo info(arg);
    if (!info.isDir())
        return {arg};
    QStringList files;
    const QDir dir(arg);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// The bytes in a block of their own size, as libFuzzer passes them, so that a read past the end is
// seen where the sanitizers are on.
void run(const QByteArray &bytes)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(bytes.size())]);
    if (!bytes.isEmpty())
        std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
    LLVMFuzzerTestOneInput(copy.get(), size_t(bytes.size()));
}
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    // Replays run beside the test programs: each finds only its own windows.
    qputenv("ZOVI_WINDOW_SCOPE", "replay-" + QByteArray::number(qint64(QCoreApplication::applicationPid())));
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    run(QByteArray());
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QStringList files = inputsOf(QString::fromLocal8Bit(argv[i]));
        if (files.isEmpty()) {
            std::fprintf(stderr, "no input in %s\n", argv[i]);
            return 2;
        }
        for (const QString &file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 2;
            }
            // named first: a failed check aborts with this line the last one written
            std::fprintf(stderr, "replaying %s\n", qPrintable(file));
            std::fflush(stderr);
            run(f.readAll());
            ++count;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", count);
    return 0;
}
