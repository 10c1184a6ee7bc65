// A news channel's answer as the news centre stores it: the rows read, each one a news id may name
// saved as its news.xml (which must read back the same, inside the news folder), the same bytes read
// as a stored news.xml and as the channels' setting.ini.
#include "fuzzsupport.h"

#include "extensions/news/newsstore.h"

#include <QDir>

using namespace news;

namespace {
bool inside(const QString &folder, const QString &path)
{
    const QString f = QDir::cleanPath(folder) + u'/';
    const QString p = QDir::cleanPath(path);
    return p.startsWith(f) && p.size() > f.size();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const QByteArray input = fuzzing::bytes(data, size);
    QDir(NewsFolder()).removeRecursively();
    const QString answer = fuzzing::writeFile(QStringLiteral("InfoCenter/answer.xml"), input);

    for (const NewsRecord &r : ReadNewsAnswer(answer)) {
        if (!IsSafeNewsId(r.NewsID))
            continue;
        FUZZ_CHECK(inside(NewsFolder(), NewsItemFolder(r.NewsID)));
        if (!WriteNewsXml(r))
            continue;
        NewsRecord back;
        FUZZ_CHECK(ReadNewsXml(NewsItemFolder(r.NewsID) + QStringLiteral("/news.xml"), back));
        FUZZ_CHECK(back.NewsID == r.NewsID);
        FUZZ_CHECK(back.Subject == r.Subject);
        FUZZ_CHECK(back.Content == r.Content);
        FUZZ_CHECK(back.LinkUrl == r.LinkUrl);
        FUZZ_CHECK(back.NewsType == r.NewsType);
        FUZZ_CHECK(back.IssueTime == r.IssueTime);
        FUZZ_CHECK(back.IssueOrgName == r.IssueOrgName);
    }
    NewsRecord stored;
    FUZZ_CHECK(ReadNewsXml(answer, stored));
    LoadNewsChannels(answer);
    for (int i = 0; i < gvarNewsChannels.recordCount(); ++i) {
        FUZZ_CHECK(IsSafeChannelKey(gvarNewsChannels.text(i + 2, 0)));
        FUZZ_CHECK(gvarNewsChannels.text(i + 2, 2).endsWith(u'/'));
    }
    fuzzing::forgetBoxes();
    return 0;
}
