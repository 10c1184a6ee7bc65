// The file-backed key store: names without regard to case, order kept, garbage lines skipped, and two
// processes writing at once.
#include "platform/gbk.h"
#include "platform/keystore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::keystore;

namespace {
// Runs the key store against a new temporary directory for each fixture test, so what one test
// writes is not there for the next. A test goes in through the store's calls, or writes the root's
// file by hand at rootFile() and then reads it back through the same calls. Forked children
// inherit the folder setting and so share the parent's files. The expansion test at the end needs
// only the environment and runs without the fixture.
class KeyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is written without a
        // valid directory.
        ASSERT_TRUE(dir.isValid());
        setRegistryFolder(dir.path());
    }
    // Runs before dir is destroyed, so the store no longer points at the directory when it is
    // deleted.
    void TearDown() override { setRegistryFolder(QString()); }
    QString rootFile() const { return dir.path() + QStringLiteral("/HKEY_CLASSES_ROOT.reg"); }
    QTemporaryDir dir;
};
}

TEST_F(KeyStore, NamesIgnoreCaseAndValuesKeepTheirOrder)
{
    ASSERT_EQ(createKey(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Zovi")), kSuccess);
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, QStringLiteral("SOFTWARE\\zovi")));
    for (const char *name : {"b", "A", "c"})
        ASSERT_EQ(setValue(HKEY_CLASSES_ROOT, QStringLiteral("software\\ZOVI"), QString::fromLatin1(name), REG_SZ, "x"), kSuccess);
    // The length is given because the data starts with a zero byte. The quote, backslash and
    // newline would break a line of the file if written raw.
    ASSERT_EQ(setValue(HKEY_CLASSES_ROOT, QStringLiteral("software\\zovi"), QStringLiteral("a"), REG_BINARY, QByteArray("\0\n\"\\", 4)), kSuccess);
    QStringList names;
    ASSERT_EQ(enumValues(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Zovi"), &names), kSuccess);
    EXPECT_EQ(names, (QStringList{"b", "A", "c"}));  // a rewrite keeps the first name and place
    std::uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(queryValue(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Zovi"), QStringLiteral("A"), &type, &data), kSuccess);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, QByteArray("\0\n\"\\", 4));
    EXPECT_EQ(queryValue(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Zovi"), QStringLiteral("missing"), &type, &data), kFileNotFound);
    EXPECT_EQ(queryValue(HKEY_CLASSES_ROOT, QStringLiteral("Software\\None"), QString(), &type, &data), kFileNotFound);
    // A key goes only after its subkeys, so the parent is refused while Zovi exists.
    EXPECT_EQ(deleteKey(HKEY_CLASSES_ROOT, QStringLiteral("Software")), kAccessDenied);  // it has a subkey
    EXPECT_EQ(deleteKey(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Zovi")), kSuccess);
    EXPECT_EQ(deleteKey(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Zovi")), kFileNotFound);
    EXPECT_EQ(createKey(0x1234, QStringLiteral("x")), kInvalidParameter);
}

TEST_F(KeyStore, AFileEditedIntoGarbageKeepsItsReadableLines)
{
    QFile f(rootFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Of these lines only the default value of Good and "n" of its child survive. "Orphan" follows
    // a broken header and must not land in Good; "trail" is dropped for the text after its closing
    // quote.
    f.write("[Good]\r\n@=1:\"kept\\0\"\r\n\"Bad\"=1:\"no end\r\n\"Hex\"=3:hex:zz\r\nnonsense line\r\n"
            "=\r\n[\r\n\"Orphan\"=1:\"x\\0\"\r\n[Good\\Child]\r\n\"n\"=4:hex:07,00,00,00\r\n\"trail\"=1:\"y\\0\" junk\r\n");
    f.write(QByteArray(300, '\xff') + "\r\n");
    f.close();
    std::uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(queryValue(HKEY_CLASSES_ROOT, QStringLiteral("Good"), QString(), &type, &data), kSuccess);
    EXPECT_EQ(data, QByteArray("kept\0", 5));
    QStringList names;
    enumValues(HKEY_CLASSES_ROOT, QStringLiteral("Good"), &names);
    EXPECT_EQ(names, QStringList{QString()});
    // names still holds the previous result, so the check below also shows that enumValues
    // replaces the list.
    enumValues(HKEY_CLASSES_ROOT, QStringLiteral("Good\\Child"), &names);
    EXPECT_EQ(names, QStringList{QStringLiteral("n")});
    // the next write rewrites the file from what could be read
    ASSERT_EQ(setValue(HKEY_CLASSES_ROOT, QStringLiteral("Good"), QStringLiteral("new"), REG_SZ, "z"), kSuccess);
    enumValues(HKEY_CLASSES_ROOT, QStringLiteral("Good"), &names);
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("new")}));
}

TEST_F(KeyStore, TwoProcessesWritingAtOnceLoseNothing)
{
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Shared")), kSuccess);
    constexpr int kEach = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Failures are counted and passed on by exit status, since a gtest failure recorded in
            // the child would not reach the parent.
            int bad = 0;
            for (int i = 0; i < kEach; ++i)
                bad += setValue(HKEY_LOCAL_MACHINE, QStringLiteral("Shared"), QStringLiteral("p%1_%2").arg(c).arg(i),
                                REG_SZ, platform::toGbk(QStringLiteral("值%1").arg(i)) + '\0') != kSuccess;
            // _exit skips the exit handlers and destructors, which would otherwise delete the
            // temporary directory the other processes still use.
            _exit(bad == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QStringList names;
    ASSERT_EQ(enumValues(HKEY_LOCAL_MACHINE, QStringLiteral("Shared"), &names), kSuccess);
    // Two children with 40 distinct names each make 80; a write based on an outdated read of the
    // file would leave fewer.
    EXPECT_EQ(names.size(), 2 * kEach);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(names.contains(QStringLiteral("p%1_%2").arg(c).arg(i)));
}

TEST(KeyStoreExpansion, ReferencesExpandFromTheEnvironment)
{
    qputenv("ZOVI_KS_TEST", "/home/x");
    // A percent sign without a partner stays, as does an unknown name with both its signs. In
    // "%%ZOVI_KS_TEST%" the first sign is kept and the second opens the reference, giving
    // "%/home/x".
    const struct {
        const char *in, *out;
    } cases[] = {
        {"%ZOVI_KS_TEST%/a", "/home/x/a"},
        {"%zovi_ks_missing%/a", "%zovi_ks_missing%/a"},
        {"100% sure", "100% sure"},
        {"%%ZOVI_KS_TEST%", "%/home/x"},
        {"a%ZOVI_KS_TEST%b%ZOVI_KS_TEST%", "a/home/xb/home/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandEnvironmentStrings(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
