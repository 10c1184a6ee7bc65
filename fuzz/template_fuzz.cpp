// The template files of printing: a saved report layout (the grid's formatting, the set-up grid and its
// text copy) applied to the report on screen, and a slip template filled for a return slip. One input
// holds the four files, separated by a line "%%"; an input without one is every file at once.
//
// ZOVI_FUZZ_SEED=<file> makes a seed instead: a layout saved by the report window itself.
#include "fuzzsupport.h"

#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/printwindows.h"
#include "printing/reportlayout.h"
#include "printing/slips.h"
#include "runtime/printtable.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using printing::frmFlexPrint;
using printing::frmFlexPrtCustom;

namespace {

const QString kName = QStringLiteral("fuzz");
const QByteArray kSeparator = "\n%%\n";

frmFlexPrint *openReport()
{
    frmFlexPrint::unload();
    frmFlexPrtCustom::unload();
    printing::Report report{.name = kName, .captions = {QStringLiteral("报表")}};
    report.table.resize(3, 4);
    for (int j = 1; j <= 4; ++j)
        report.table.set(0, j, QStringLiteral("列%1").arg(j));
    for (int r = 1; r <= 3; ++r) {
        report.table.set(r, 0, QStringLiteral("k%1").arg(r));
        for (int j = 1; j <= 4; ++j)
            report.table.set(r, j, QStringLiteral("%1-%2").arg(r).arg(j));
    }
    return printing::LoadReport(report);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeSeed(const QString &out)
{
    frmFlexPrint *w = openReport();
    w->lblInfo(1)->setText(QStringLiteral("第一行"));
    w->menuCustom1->trigger();
    printing::LayoutFiles files;
    if (!printing::LayoutPaths(kName, &files))
        std::abort();
    QFile seed(out);
    if (!seed.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    seed.write(readAll(files.grid) + kSeparator + readAll(files.setup) + kSeparator + readAll(files.text) + kSeparator
               + readAll(QStringLiteral(ZOVI_SITE_DIR "/CFG/LT/LT_PrtLend.ini")));
    seed.close();
    std::_Exit(seed.error() == QFile::NoError ? 0 : 1);
}

void slip(const QByteArray &templateBytes)
{
    fuzzing::writeFile(QStringLiteral("CFG/LT/LT_PrtRet.ini"), templateBytes);
    basLibCommon::PrtTable t;
    t.resize(1, printing::RetCol::Kind);
    for (int c = 1; c < printing::RetCol::Kind; ++c)
        t.set(1, c, QStringLiteral("[姓名]%1").arg(c));
    t.set(1, printing::RetCol::Kind, printing::SlipKind::Ret);
    try {
        printing::LaySlips(t, 2);
    } catch (const printing::SlipError &) {
    }
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::setUp();
    const QString seed = qEnvironmentVariable("ZOVI_FUZZ_SEED");
    if (!seed.isEmpty())
        makeSeed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a database the slip's date is not read; the question whether to connect again is
    // answered no, as often as it is asked.
    for (int i = 0; i < 32; ++i)
        platform::seam::queueBoxAnswer(2);
    const QByteArray input = fuzzing::bytes(data, size);
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() < 3) {
        const qsizetype at = input.indexOf(kSeparator, from);
        if (at < 0)
            break;
        parts << input.mid(from, at - from);
        from = at + kSeparator.size();
    }
    parts << input.mid(from);
    auto part = [&](int i) { return parts.size() == 1 ? parts[0] : parts.value(i); };

    printing::LayoutFiles files;
    FUZZ_CHECK(printing::LayoutPaths(kName, &files));
    fuzzing::writeFile(QStringLiteral("CFG/打印配置1/") + kName, part(0));
    fuzzing::writeFile(QStringLiteral("CFG/打印配置2/") + kName, part(1));
    fuzzing::writeFile(QStringLiteral("CFG/打印配置2/") + kName + QStringLiteral(".txt"), part(2));
    frmFlexPrint *w = openReport();
    printing::CustomPrint(*w, w->report());
    slip(part(3));
    fuzzing::forgetBoxes();
    return 0;
}
