// A circulation log file as recovery imports it: every line read, prepared and staged under both
// formats, then split again the way the check and the replay split a staged line, with the return
// line's fine field and the time stamps read. The first line also goes through the desk's log writer:
// what it writes must stage back into the same fields.
#include "fuzzsupport.h"

#include "desk/ltlog.h"
#include "recovery/circrecover.h"
#include "recovery/logline.h"
#include "platform/gbk.h"

#include <QBuffer>
#include <QFile>

using namespace recovery;

namespace {

void replaySplit(const StagedLine &s)
{
    QStringList f;
    if (!SplitLogLine(s.remark, FormatOfType(s.type), &f))
        return;
    for (QString &x : f)
        x = x.trimmed();
    FUZZ_CHECK(f.size() >= (FormatOfType(s.type) == LogFormat::Online ? 9 : 6));
    if (s.type == QLatin1String("R")) {
        QString fine;
        int days = -1;
        if (ReadFineField(f[5], &fine, &days))
            FUZZ_CHECK(days >= 0 && !fine.isEmpty());
    }
    const QString stamp = StampText(f[1]);
    FUZZ_CHECK(StampText(stamp) == stamp);
}

// The writer turns "|", CR and LF into blanks and GBK loses what it cannot hold; nothing else may
// change, and no field may move into another.
QString written(const QString &field)
{
    QString t = platform::fromGbk(platform::toGbk(field));
    t.replace(u'|', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return t.trimmed();
}

void writerRoundTrip(const QString &text)
{
    const QStringList parts = text.split(u'\x1f');
    auto part = [&](int i) { return parts.value(i); };
    basLTMore::LTLendLogFields lend{part(0), part(1), part(2), part(3), part(4), part(5), part(6), part(7)};
    QBuffer buf;
    buf.setData(platform::toGbk(basLTMore::LTLogLendLine(lend) + QStringLiteral("\r\n")));
    buf.open(QIODevice::ReadOnly);
    StagedLine s;
    FUZZ_CHECK(StageLine(PreparedLine(ReadLogLine(buf), LogFormat::Online), LogFormat::Online, &s, nullptr));
    FUZZ_CHECK(s.type == QLatin1String("L"));
    FUZZ_CHECK(s.readerId.trimmed() == written(lend.certId));
    FUZZ_CHECK(s.bookId.trimmed() == written(lend.propNo));
    FUZZ_CHECK(s.location.trimmed() == written(lend.location));
    FUZZ_CHECK(s.worker.trimmed() == written(lend.worker));
    QStringList f;
    FUZZ_CHECK(SplitLogLine(s.remark, LogFormat::Online, &f));
    FUZZ_CHECK(f[6].trimmed() == written(lend.attachment));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const QByteArray input = fuzzing::bytes(data, size);
    QFile in(fuzzing::writeFile(QStringLiteral("LOG/2026-12-13_LTLog.txt"), input));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    bool first = true;
    while (!in.atEnd()) {
        const QString raw = ReadLogLine(in);
        FUZZ_CHECK(!raw.contains(u'\n'));
        if (first)
            writerRoundTrip(raw);
        first = false;
        for (const LogFormat format : {LogFormat::Online, LogFormat::Offline}) {
            const QString line = PreparedLine(raw, format);
            if (line.isEmpty())
                continue;
            StagedLine s;
            QString reason;
            if (StageLine(line, format, &s, &reason)) {
                FUZZ_CHECK(s.remark == line);
                replaySplit(s);
            } else {
                FUZZ_CHECK(!reason.isEmpty());
            }
        }
    }
    fuzzing::forgetBoxes();
    return 0;
}
