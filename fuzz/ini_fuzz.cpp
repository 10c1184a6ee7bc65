// An INI file read and written through the private-profile service: lookups of names the file holds and
// of the configuration's own, the value cut to a buffer, the number reading, and a write of a key that
// must read back as written while every other lookup keeps its answer.
#include "fuzzsupport.h"

#include "platform/gbk.h"
#include "platform/privateprofile.h"
#include "runtime/cProfile.h"

#include <QFile>

using platform::getPrivateProfileString;
using platform::writePrivateProfileString;

namespace {

struct Probe {
    QString section, key;
};

// Section and key names as a reader of the file would see them; not the service's own parser, so
// that the two can disagree.
QList<Probe> namesIn(const QByteArray &input)
{
    QList<Probe> probes{{QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER")},
                        {QStringLiteral("CardIntf"), QStringLiteral("Address")}};
    QString section;
    for (const QByteArray &raw : input.split('\n')) {
        const QString line = platform::fromGbk(raw).trimmed();
        if (line.startsWith(u'[')) {
            section = line.mid(1).section(u']', 0, 0).trimmed();
            probes.append({section, QStringLiteral("x")});
        } else if (line.contains(u'=')) {
            probes.append({section, line.section(u'=', 0, 0).trimmed()});
        }
        if (probes.size() >= 12)
            break;
    }
    return probes;
}

QString lookup(const Probe &p, const QString &file, int bufferSize = 255)
{
    QString value;
    const int n = getPrivateProfileString(p.section, p.key, QStringLiteral("缺省 "), &value, bufferSize, file);
    FUZZ_CHECK(n == platform::gbkLength(value));
    FUZZ_CHECK(n <= qMax(0, bufferSize - 1));
    return value;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const QByteArray input = fuzzing::bytes(data, size);
    const QString file = fuzzing::writeFile(QStringLiteral("CFG/fuzz.ini"), input);
    const QList<Probe> probes = namesIn(input);

    QStringList before;
    for (const Probe &p : probes) {
        before << lookup(p, file);
        lookup(p, file, int(size % 9));
    }
    cProfile profile;
    profile.ReadFile(file);
    for (const Probe &p : probes)
        profile.GetValueI(p.section, p.key, 7);

    // The last name the file holds is written (a new one where the file holds none). A name GBK cannot
    // hold is written with "?" in its place, as the system's conversion does, and is not looked for again.
    auto keeps = [](const QString &s) { return platform::fromGbk(platform::toGbk(s)) == s; };
    Probe target{QStringLiteral("新节"), QStringLiteral("键")};
    for (qsizetype i = probes.size() - 1; i >= 2; --i)
        if (keeps(probes[i].section) && keeps(probes[i].key)) {
            target = probes[i];
            break;
        }
    const QString value = QStringLiteral("值=v1");
    if (writePrivateProfileString(target.section, target.key, value, file)) {
        FUZZ_CHECK(lookup(target, file) == value);
        for (int i = 0; i < probes.size(); ++i) {
            const Probe &p = probes[i];
            if (p.section.compare(target.section, Qt::CaseInsensitive) == 0
                && p.key.compare(target.key, Qt::CaseInsensitive) == 0)
                continue;
            FUZZ_CHECK(lookup(p, file) == before[i]);
        }
    }
    fuzzing::forgetBoxes();
    return 0;
}
