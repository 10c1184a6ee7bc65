// Reading the release-note folder: which files and items are taken.
#include "extensions/updates/releasenotes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using updates::UpdatingItem;

namespace {

// Passed as the wanted signature to each LoadUpdatings call below. The match is exact, case
// included: the signatureCase row differs in two letters and yields no items.
const QString kSig = QStringLiteral("cs.tarvex.ze1");

// ASSERT_TRUE needs a function returning void. When it fails it leaves this helper and not the
// calling test, which runs on with the failure recorded. The QFile closes as the helper returns,
// so the bytes are on disk before the loader reads them.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encodes to UTF-8 to agree with the declaration put in front; the Chinese property names would
// not match otherwise.
QByteArray notes(const QString &inner) { return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + inner).toUtf8(); }

// Keeps the loader's order, so a comparison also checks the order of the items. An item of release
// R1 with subject a becomes "R1:a".
QStringList subjects(const QList<UpdatingItem> &items)
{
    QStringList out;
    for (const UpdatingItem &i : items)
        out << i.IssueID + u':' + i.Subject;
    return out;
}

struct FileCase {
    const char *name;
    const char *xml;     // one file's content
    // An empty string means that nothing is taken from the file.
    const char *expect;  // IssueID:Subject of the items taken, joined by "|"
};

class ReleaseNoteFile : public ::testing::TestWithParam<FileCase> {};

// One file per fresh folder. The call must return true even for a file that gives no items:
// refusing a file, even one that is not well formed, is not a failure of the folder.
TEST_P(ReleaseNoteFile, TakesWhatTheRulesAllow)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("a.xml")), notes(QString::fromUtf8(GetParam().xml)));
    QString path = dir.path();
    QList<UpdatingItem> items;
    EXPECT_TRUE(updates::LoadUpdatings(path, kSig, items));
    EXPECT_EQ(subjects(items).join(u'|').toStdString(), GetParam().expect);
}

// Both properties must be found in the first properties element, the walk through it ends at a
// signature that differs, and the release time may not be empty. Items may stand before the
// properties but must be direct children of the root, so 'deep' inside x is left out. Attributes
// repeated in another case are resolved differently: the last one wins on an item ('later wins'),
// the first one on a property (R1 and not R9).
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseNoteFile,
    ::testing::Values(
        FileCase{"taken",
                 "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' value='R1'/>"
                 "</properties><item subject='a'/><item subject='b'/></u>",
                 "R1:a|R1:b"},
        FileCase{"signatureCase",
                 "<u><properties><property name='数字签名' value='CS.tarvex.ze1'/><property name='发布时间' value='R1'/>"
                 "</properties><item subject='a'/></u>",
                 ""},
        FileCase{"noReleaseTime",
                 "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/></properties><item subject='a'/></u>", ""},
        FileCase{"emptyReleaseTime",
                 "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' value=''/>"
                 "</properties><item subject='a'/></u>",
                 ""},
        FileCase{"firstPropertiesDecides",
                 "<u><properties><property name='发布时间' value='R1'/></properties><properties>"
                 "<property name='数字签名' value='cs.tarvex.ze1'/></properties><item subject='a'/></u>",
                 ""},
        FileCase{"differingSignatureStopsTheWalk",
                 "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='数字签名' value='x'/>"
                 "<property name='发布时间' value='R1'/></properties><item subject='a'/></u>",
                 ""},
        FileCase{"namesInAnyCaseItemsBeforeProperties",
                 "<U><ITEM SUBJECT='early' Subject='later wins'/><Properties><PROPERTY NAME='数字签名' VALUE='cs.tarvex.ze1'/>"
                 "<Property Name='发布时间' Value='R2'/></Properties><Item subject='late'/><x><item subject='deep'/></x></U>",
                 "R2:later wins|R2:late"},
        FileCase{"nameAttributeFirstWins",
                 "<u><properties><property name='数字签名' NAME='other' value='cs.tarvex.ze1'/>"
                 "<property name='发布时间' value='R1' VALUE='R9'/></properties><item subject='a'/></u>",
                 "R1:a"},
        FileCase{"propertyNamesAreExact",
                 "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name=' 发布时间' value='R1'/>"
                 "</properties><item subject='a'/></u>",
                 ""},
        FileCase{"notWellFormed",
                 "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' value='R1'/>"
                 "</properties><item subject='a'/>",
                 ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReleaseNoteFolder, ReadsEveryDirectFileAndKeepsTheFields)
{
    QTemporaryDir dir;
    // The second item has no attributes at all and must still be taken. The line break is written
    // as a character reference because XML turns a literal one inside an attribute into a blank.
    const QByteArray good = notes(QStringLiteral(
        "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' value='R1'/></properties>"
        "<item subject=' s ' catalog='c' date='d' level='l' descript='x&#10;y' other='o'/><item/></u>"));
    write(dir.filePath(QStringLiteral("0-text.txt")), "this is no XML at all\r\n");
    write(dir.filePath(QStringLiteral("1-good.xml")), good);
    // The length is given because the bytes end in two NULs, where a plain C string would stop.
    write(dir.filePath(QStringLiteral("2-picture.png")), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    // The same valid content one level down: the count of 2 below would be 4 if subfolders were
    // read.
    write(dir.filePath(QStringLiteral("sub/3-deeper.xml")), good);

    // A trailing backslash is stripped from the caller's path.
    QString path = dir.path() + u'\\';
    QList<UpdatingItem> items;
    ASSERT_TRUE(updates::LoadUpdatings(path, kSig, items));
    // The path is passed by reference and shortened in place, so the caller sees the cleaned
    // folder name afterwards.
    EXPECT_EQ(path, dir.path());
    ASSERT_EQ(items.size(), 2);
    const UpdatingItem &a = items[0];
    EXPECT_EQ(a.IssueID, QStringLiteral("R1"));
    EXPECT_EQ(a.FilePath, dir.filePath(QStringLiteral("1-good.xml")));
    // The blanks around the subject survive; attribute values are not trimmed.
    EXPECT_EQ(a.Subject, QStringLiteral(" s "));
    EXPECT_EQ(a.Catalog, QStringLiteral("c"));
    EXPECT_EQ(a.Date, QStringLiteral("d"));
    EXPECT_EQ(a.Level, QStringLiteral("l"));
    EXPECT_EQ(a.Descript, QStringLiteral("x\ny"));
    const UpdatingItem &empty = items[1];
    // The release time comes from the file's properties, so even an item with no attributes
    // carries it.
    EXPECT_EQ(empty.IssueID, QStringLiteral("R1"));
    EXPECT_TRUE(empty.Subject.isEmpty() && empty.Catalog.isEmpty() && empty.Descript.isEmpty());

    QString missing = dir.filePath(QStringLiteral("nowhere"));
    QString none;
    // Cleared first, so that the emptiness check shows that neither failing call added items.
    items.clear();
    EXPECT_FALSE(updates::LoadUpdatings(missing, kSig, items));
    EXPECT_FALSE(updates::LoadUpdatings(none, kSig, items));
    EXPECT_TRUE(items.isEmpty());
}

// Files a careless or hostile installation could hold: each is read or refused quickly.
TEST(ReleaseNoteFolder, HostileFilesAreBounded)
{
    QTemporaryDir dir;
    // Each entity from b to k holds ten references to the one before it, so &k; would expand to
    // ten to the tenth power copies of a's text, from a file of well under two kilobytes.
    QByteArray bomb = "<?xml version='1.0'?><!DOCTYPE u [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>";
    for (char c = 'b'; c <= 'k'; ++c)
        bomb += QByteArray("<!ENTITY ") + c + " '" + QByteArray("&").append(char(c - 1)).append(';').repeated(10) + "'>";
    // The release time itself needs the expansion, while the rest of the file is a valid note with
    // a matching signature.
    bomb += "]><u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' value='&k;'/>"
            "</properties><item subject='bomb'/></u>";
    write(dir.filePath(QStringLiteral("bomb.xml")), bomb);
    // 100,000 characters of three UTF-8 bytes each, about 300 KB in a single attribute, which must
    // come back uncut.
    const QString longValue(100000, u'长');
    write(dir.filePath(QStringLiteral("long.xml")),
          notes(QStringLiteral("<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' "
                               "value='R'/></properties><item subject='%1'/></u>")
                    .arg(longValue)));
    QByteArray big = "<u><properties><property name='数字签名' value='cs.tarvex.ze1'/><property name='发布时间' value='B'/></properties>";
    // Each item takes 71 bytes, so ten megabytes hold roughly 147,000 of them, well over the
    // 100,000 demanded at the end.
    while (big.size() < 10 * 1024 * 1024)
        big += "<item subject='x' descript='0123456789012345678901234567890123456789'/>";
    write(dir.filePath(QStringLiteral("big.xml")), big + "</u>");

    QString path = dir.path();
    QList<UpdatingItem> items;
    // The refused file must not fail the folder: the call returns true and the two other files
    // still deliver their items.
    ASSERT_TRUE(updates::LoadUpdatings(path, kSig, items));
    bool sawLong = false, sawBomb = false;
    for (const UpdatingItem &i : std::as_const(items)) {
        sawLong = sawLong || i.Subject == longValue;
        sawBomb = sawBomb || i.Subject == QLatin1String("bomb");
    }
    EXPECT_TRUE(sawLong);
    EXPECT_FALSE(sawBomb) << "the expansion of ten levels of entities must be refused";
    EXPECT_GT(items.size(), 100000);
}
}
