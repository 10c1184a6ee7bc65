/*
 * Runs the MARC record reader, the index-parameter loaders, the brief-record cache and the
 * dump-style select against a test database. Several tests do the same read twice, with
 * gblnMarc03Short off and then on, and require equal results. That flag, the parameter arrays, the
 * cache and gudtDbError are globals, so what one call leaves in them is still there for the next.
 * Tests add rows with insertRecord, provoke failures by renaming tables, and rewrite ini files
 * under home() before loading them again. In a QueryResult the first record is row 2 and the first
 * column is 0.
 */
#include "dbfixture.h"
#include "marcbuild.h"
#include "platform/modal.h"
#include "runtime/marc/basBMFunc.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace basBMFunc;
using namespace marctest;
using basLibCommon::SqlStr;

namespace {
class MarcDb : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, so that a connect made there already runs the probes.
        RegisterConnectProbes();
        DbTest::SetUp();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT while the flag is on would otherwise hand the short
        // storage form to the next test.
        basLibCommon::gblnMarc03Short = false;
        DbTest::TearDown();
    }

    // Sets the global for this one call and leaves it off afterwards, whatever it was before. A
    // test that wants later calls in dump mode has to set the flag itself once more.
    MarcRecord readIn(bool dumpMode, const QString &recNo)
    {
        basLibCommon::gblnMarc03Short = dumpMode;
        MarcRecord rec = ReadMarcRecord(recNo);
        basLibCommon::gblnMarc03Short = false;
        return rec;
    }

    // A record of our own: one marc row and the text in pieces of (marc01, marc02, marc03) per row.
    void insertRecord(const QString &recNo, const QList<QStringList> &rows, const QString &type = QStringLiteral("C"))
    {
        exec(QStringLiteral("INSERT INTO marc (marc_rec_no, marc_type, doc_type_code, cata_oper, cata_date) VALUES (%1, %2, "
                            "'01', '0006', '2024-01-02')")
                 .arg(SqlStr(recNo), SqlStr(type)));
        // Serials start at 1 and follow the list, so the order of the list is the order in which
        // the pieces form the text.
        int serial = 1;
        for (const QStringList &r : rows) {
            QStringList values;
            // A short list is padded to three columns and a null QString becomes SQL NULL: {"x"}
            // gives 'x',NULL,NULL. An empty string that is not null goes through SqlStr instead,
            // so pass QString() where a NULL piece is wanted.
            for (int c = 0; c < 3; ++c)
                values << (c < r.size() && !r[c].isNull() ? SqlStr(r[c]) : QStringLiteral("NULL"));
            // The pieces go in with the last arg call, because each arg replaces the markers found
            // in the string so far and would also change a %1 inside the record text. There is no
            // column list, so the values must keep the order number, serial, marc01, marc02,
            // marc03.
            exec(QStringLiteral("INSERT INTO marc_data VALUES (%1, %2, %3)")
                     .arg(SqlStr(recNo)).arg(serial++).arg(values.join(u',')));
        }
    }

    QString cfgFile(const char *name) const { return home() + QStringLiteral("/CFG/BM/BaseParam/") + QLatin1String(name); }

    // Replaces the whole file. It must return void because ASSERT_TRUE returns from the function
    // it stands in; a failed open therefore ends this helper only, and the calling test runs on
    // with the old file.
    void writeGbk(const QString &path, const QString &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QString::replace works in place, hence the copy of the const argument. Pass plain \n
        // line ends: a \r\n in the text would come out as \r\r\n.
        f.write(platform::toGbk(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
    }

    // Joins all files in LOG into one text, so a message logged by an earlier call of the same
    // test is found too. A check that a message is absent has to come before any step that logs
    // it.
    QString errorLog() const
    {
        QString all;
        for (const QString &name : QDir(home() + QStringLiteral("/LOG")).entryList(QDir::Files)) {
            QFile f(home() + QStringLiteral("/LOG/") + name);
            if (f.open(QIODevice::ReadOnly))
                all += platform::fromGbk(f.readAll());
        }
        return all;
    }
};

// Compares the record field by field and names the record number in each message. CataOper,
// DocTypeCode and LangCode are not compared here; a test that cares about them checks them itself.
void expectSameRecord(const MarcRecord &a, const MarcRecord &b, const QString &recNo)
{
    EXPECT_EQ(a.MarcRecNo, b.MarcRecNo) << qPrintable(recNo);
    EXPECT_EQ(a.MarcType, b.MarcType) << qPrintable(recNo);
    EXPECT_EQ(a.CataDate, b.CataDate) << qPrintable(recNo);
    EXPECT_EQ(a.Leader, b.Leader) << qPrintable(recNo);
    EXPECT_EQ(a.Text, b.Text) << qPrintable(recNo);
    // Both sizes are asserted rather than expected, since the loop below indexes b.Dir by the size
    // of a.Dir and would run past the end of a shorter list.
    ASSERT_EQ(a.DirCount, b.DirCount) << qPrintable(recNo);
    ASSERT_EQ(a.Dir.size(), b.Dir.size()) << qPrintable(recNo);
    for (int i = 0; i < a.Dir.size(); ++i) {
        EXPECT_EQ(a.Dir[i].Tag, b.Dir[i].Tag) << qPrintable(recNo) << " entry " << i;
        EXPECT_EQ(a.Dir[i].Start, b.Dir[i].Start) << qPrintable(recNo) << " entry " << i;
        EXPECT_EQ(a.Dir[i].Length, b.Dir[i].Length) << qPrintable(recNo) << " entry " << i;
    }
}
}

TEST_F(MarcDb, DemoRecordsReadTheSameInBothStorageModes)
{
    EXPECT_FALSE(basLibCommon::gblnMarc03Short) << "marc03 is declared 2000 wide";
    ASSERT_EQ(InitMarcIdxPara(), 0);
    // Serial 1 holds the start of the text, so the first 24 characters of its marc01 are the
    // leader as stored.
    const QueryResult demo = check(QStringLiteral(
        "SELECT m.marc_rec_no, m.marc_type, m.m_title, substr(d.marc01, 1, 24), m.cata_date FROM marc m "
        "JOIN marc_data d ON d.marc_rec_no = m.marc_rec_no AND d.data_serial = 1 ORDER BY 1"));
    // Guards against a pass without work: with an empty result the loop would check nothing.
    ASSERT_GT(demo.recordCount(), 100);
    int series = 0;
    // Records occupy rows 2 to recordCount() + 1, which is why both bounds are shifted by two.
    for (int r = 2; r < demo.recordCount() + 2; ++r) {
        const QString recNo = demo.text(r, 0);
        const MarcRecord plain = readIn(false, recNo);
        const MarcRecord dumped = readIn(true, recNo);
        expectSameRecord(plain, dumped, recNo);
        // the stored leader's length was written from GBK bytes: reading rebuilds it unchanged
        EXPECT_EQ(plain.Leader, demo.text(r, 3)) << qPrintable(recNo);
        EXPECT_EQ(plain.CataDate, demo.text(r, 4)) << qPrintable(recNo);
        // GetDataFieldSubfield goes on from the shared cursor, so each new search from the start
        // of the record needs a reset first.
        ResetFieldCursor();
        EXPECT_EQ(GetDataFieldSubfield(plain, QStringLiteral("001a")), recNo);
        // For type C the built title must equal the m_title column exactly; for other types the
        // column only has to be the beginning of the title.
        if (demo.text(r, 1) == QLatin1String("C")) {
            EXPECT_EQ(GetMarcTitle(plain, 0), demo.text(r, 2)) << qPrintable(recNo);
            ResetFieldCursor();
            const QString series225 = GetDataFieldSubfield(plain, QStringLiteral("225a"));
            ResetFieldCursor();
            // The spec reads as field 461, subfield 1, embedded field 200, subfield a. The series
            // title must be the same there as in 225a, and both may be empty.
            EXPECT_EQ(GetSubfieldValue(plain, QStringLiteral("4611200a")), series225) << qPrintable(recNo);
            // Counts the records where the comparison above had real text on both sides; two empty
            // strings are equal as well and would prove nothing.
            series += !series225.isEmpty();
        } else {
            EXPECT_TRUE(GetMarcTitle(plain, 0).startsWith(demo.text(r, 2))) << qPrintable(recNo);
        }
    }
    EXPECT_GT(series, 0) << "some demo records carry a series";
}

TEST_F(MarcDb, PiecesBlanksLineBreaksAndTerminatorsReadAlikeInBothModes)
{
    // a 3,100-character field over two rows, pieces ending in blanks, a CR LF inside a field
    const QString longNote = QString(1500, QChar(0x6587)) + QStringLiteral("    ") + QString(1596, u'x');
    const QString text = iso2709({{"001", "X1"},
                                  {"200", "1 " + sub('a', "第一行\r\n第二行") + sub('f', "著者 ")},
                                  {"300", "  " + sub('a', longNote)}},
                                 false);
    // The first run of four blanks is the one inside the long note, because the leader has only
    // three in a row. Adding 2 cuts it in the middle: one piece ends in two blanks and the next
    // starts with two, so a reader that trims pieces would lose characters.
    const int cut1 = int(text.indexOf(QStringLiteral("    "))) + 2, cut2 = cut1 + 1000;
    // The pieces meet without gap or overlap: up to cut1, then 990 characters, then 10, then the
    // rest. The NULLs stand at the end of the first row and in the middle of the second, so they
    // must add nothing to the text.
    insertRecord(QStringLiteral("X1"), {{text.left(cut1), text.mid(cut1, cut2 - cut1 - 10), QString()},
                                        {text.mid(cut2 - 10, 10), QString(), text.mid(cut2)}});
    const MarcRecord plain = readIn(false, QStringLiteral("X1"));
    const MarcRecord dumped = readIn(true, QStringLiteral("X1"));
    expectSameRecord(plain, dumped, QStringLiteral("X1"));
    ASSERT_EQ(plain.DirCount, 3);
    EXPECT_TRUE(plain.Text.endsWith("\x1e\x1d"));
    EXPECT_FALSE(plain.Text.endsWith("\x1d\x1d"));
    EXPECT_EQ(plain.Leader.left(5), text.left(5)) << "CR LF became two blanks: the length holds";
    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(plain, QStringLiteral("200a")), QStringLiteral("第一行  第二行"));
    // The blank at the end of the subfield is data and has to survive the reading.
    EXPECT_EQ(GetDataFieldSubfield(plain, QStringLiteral("200f")), QStringLiteral("著者 "));
    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(plain, QStringLiteral("300a")), longNote);

    // a record that already ends with the terminator gets no second one
    insertRecord(QStringLiteral("X2"), {{iso2709({{"001", "X2"}})}});
    for (bool dump : {false, true}) {
        const MarcRecord r = readIn(dump, QStringLiteral("X2"));
        EXPECT_TRUE(r.Text.endsWith("\x1e\x1d") && !r.Text.endsWith("\x1d\x1d")) << dump;
    }
}

TEST_F(MarcDb, UnreadableRecordsComeBackEmpty)
{
    // B1 is blank throughout. B2 gives base address 13, which lies inside the 24-character leader.
    // B3 gives 25, the leader plus one field terminator, so its directory has no entries but the
    // record itself can be read.
    insertRecord(QStringLiteral("B1"), {{QStringLiteral("    "), QString(), QStringLiteral("  ")}});
    insertRecord(QStringLiteral("B2"), {{QStringLiteral("00030nam0 2200013   450 \x1e\x1d")}});
    insertRecord(QStringLiteral("B3"), {{QStringLiteral("00027nam0 2200025   450 \x1e\x1d")}}, QStringLiteral("U"));
    for (bool dump : {false, true}) {
        const MarcRecord blank = readIn(dump, QStringLiteral("B1"));
        EXPECT_TRUE(blank.MarcRecNo.isEmpty() && blank.Dir.isEmpty() && blank.Text.isEmpty()) << dump;
        // The row in marc says type C, yet the type stays unassigned: a record without text takes
        // over nothing from its marc row.
        EXPECT_EQ(blank.MarcType, UnassignedText(1)) << dump;
        const MarcRecord missing = readIn(dump, QStringLiteral("NOSUCH"));
        EXPECT_TRUE(missing.MarcRecNo.isEmpty() && missing.Dir.isEmpty()) << dump;

        const MarcRecord badBase = readIn(dump, QStringLiteral("B2"));
        // Unlike the blank record, one with a bad base address keeps its number, so a filled
        // MarcRecNo alone does not prove that the record could be parsed.
        EXPECT_EQ(badBase.MarcRecNo, QStringLiteral("B2")) << dump;
        EXPECT_TRUE(badBase.Dir.isEmpty() && badBase.Text.isEmpty()) << dump;
        EXPECT_EQ(badBase.MarcType, UnassignedText(1)) << dump;

        const MarcRecord noDirectory = readIn(dump, QStringLiteral("B3"));
        EXPECT_EQ(noDirectory.DirCount, 0) << dump;
        // Dir has one element more than DirCount, so even a record without fields has size 1. An
        // empty Dir is the sign of a record that was not parsed.
        EXPECT_EQ(noDirectory.Dir.size(), 1) << dump;
        EXPECT_EQ(noDirectory.MarcType, QStringLiteral("U")) << dump;
        EXPECT_EQ(noDirectory.CataOper, QStringLiteral("0006")) << dump;
        EXPECT_EQ(noDirectory.LangCode, QStringLiteral("   ")) << dump;
        EXPECT_EQ(GetMarcTitle(noDirectory, 0), QString()) << dump;
    }

    // With the table gone the query itself fails. The record comes back as empty as for an unknown
    // number, and only the pending error 1003 tells the two apart.
    exec(QStringLiteral("ALTER TABLE marc RENAME TO marc_gone"));
    const MarcRecord failed = ReadMarcRecord(QStringLiteral("0000000001"));
    EXPECT_TRUE(failed.MarcRecNo.isEmpty() && failed.Dir.isEmpty());
    EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1003);
}

// A list's records read together come out as each read alone, in two statements per thousand numbers.
TEST_F(MarcDb, RecordsReadTogetherAsEachAlone)
{
    const QString longNote = QString(1500, QChar(0x6587)) + QStringLiteral("    ") + QString(1596, u'x');
    const QString text = iso2709({{"001", "X1"}, {"200", "1 " + sub('a', "第一行\r\n第二行")}, {"300", "  " + sub('a', longNote)}},
                                 false);
    const int cut = int(text.indexOf(QStringLiteral("    "))) + 2;
    // The four-blank run is cut in the middle again, this time with a NULL between its halves, and
    // the remaining text crosses into a second row.
    insertRecord(QStringLiteral("X1"), {{text.left(cut), QString(), text.mid(cut, 900)}, {text.mid(cut + 900)}});
    insertRecord(QStringLiteral("B1"), {{QStringLiteral("    ")}});                                   // blank text
    insertRecord(QStringLiteral("B2"), {{QStringLiteral("00030nam0 2200013   450 \x1e\x1d")}});     // bad base
    // Has a marc row but no marc_data rows, so there is no text to build a record from.
    exec(QStringLiteral("INSERT INTO marc (marc_rec_no, marc_type) VALUES ('NOTEXT', 'C')"));

    // a thousand unknown numbers first, so that the records fall into the second read
    QStringList numbers;
    for (int i = 0; i < 1000; ++i)
        numbers << QStringLiteral("NONE%1").arg(i, 6, 10, QLatin1Char('0'));
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no FROM marc WHERE marc_rec_no < '0000000040' ORDER BY 1"));
    ASSERT_GT(demo.recordCount(), 30);
    QStringList real;
    for (int r = 2; r < demo.recordCount() + 2; ++r)
        real << demo.text(r, 0);
    real << QStringLiteral("X1") << QStringLiteral("B1") << QStringLiteral("B2");
    numbers << real << QStringLiteral("NOTEXT") << QStringLiteral("NOSUCH");

    const long before = basLibCommon::StatementCount();
    const QHash<QString, MarcRecord> read = ReadMarcRecords(numbers);
    // There are more than 1000 numbers, so two reads of two statements each. Reading record by
    // record would take at least one statement per number.
    EXPECT_EQ(basLibCommon::StatementCount() - before, 4);
    // Blank B1 and badly based B2 do get an entry, though their records are empty. NOTEXT and
    // NOSUCH get none, so a caller must tell an absent key from an empty record.
    EXPECT_EQ(read.size(), real.size());
    for (const QString &no : real) {
        ASSERT_TRUE(read.contains(no)) << qPrintable(no);
        const MarcRecord alone = ReadMarcRecord(no);
        expectSameRecord(read.value(no), alone, no);
        EXPECT_EQ(read.value(no).CataOper, alone.CataOper) << qPrintable(no);
        EXPECT_EQ(read.value(no).DocTypeCode, alone.DocTypeCode) << qPrintable(no);
    }
    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(read.value(QStringLiteral("X1")), QStringLiteral("300a")), longNote);
    EXPECT_FALSE(read.contains(QStringLiteral("NOTEXT")));  // left to ReadMarcRecord

    // the short storage form is read record by record
    basLibCommon::gblnMarc03Short = true;
    // An empty result here means that nothing was tried, not that the records are missing. The
    // flag is left on for TearDown to reset.
    EXPECT_TRUE(ReadMarcRecords(real).isEmpty());
}

// A failed read says so and leaves its failure pending for the caller to report; a record that is
// only missing is no failure.
TEST_F(MarcDb, AFailedReadSaysSo)
{
    const QStringList numbers{QStringLiteral("0000000001"), QStringLiteral("0000000002"), QStringLiteral("NOSUCH")};
    bool failed = false;
    // Two of the three numbers exist. The unknown one is simply absent from the result and does
    // not set the failure flag.
    EXPECT_EQ(ReadMarcRecords(numbers, &failed).size(), 2);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(ReadMarcRecord(QStringLiteral("NOSUCH"), &failed).MarcRecNo.isEmpty());
    EXPECT_FALSE(failed);

    // Each table is taken away in both storage modes, which gives four rounds. A read needs both
    // tables, so losing either one must be reported as a failure.
    for (const char *table : {"marc", "marc_data"})
        for (const bool shortTexts : {false, true}) {
            SCOPED_TRACE(std::string(table) + (shortTexts ? " short" : " plain"));
            exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(QLatin1String(table)));
            basLibCommon::gblnMarc03Short = shortTexts;
            // Clears the error of the round before; otherwise the 1003 expected below could be a
            // leftover.
            basLibCommon::ClearDbError();
            failed = false;
            ReadMarcRecord(QStringLiteral("0000000001"), &failed);
            EXPECT_TRUE(failed);
            EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1003);
            // ReadMarcRecords gives up without a query while the flag is on, so only the plain
            // mode can show it failing.
            if (!shortTexts) {
                basLibCommon::ClearDbError();
                failed = false;
                EXPECT_TRUE(ReadMarcRecords(numbers, &failed).isEmpty());
                EXPECT_TRUE(failed);
                EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1003);
            }
            basLibCommon::gblnMarc03Short = false;
            // The next round renames the same or the other table to the same spare name, so this
            // one has to be back in place first.
            exec(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(QLatin1String(table)));
        }
}

TEST_F(MarcDb, ConnectProbesTheTextWidthAndFailsWithoutTheMarcTables)
{
    EXPECT_FALSE(IsMarc03Short());
    EXPECT_TRUE(ProbeMarcTable());
    // One character above the declared 2000 is enough to turn the answer: 2000 wide counts as not
    // short, 2001 as short.
    exec(QStringLiteral("ALTER TABLE marc_data ALTER COLUMN marc03 TYPE varchar(2001)"));
    EXPECT_TRUE(IsMarc03Short());
    // Connecting again runs the registered probes, and they set the global flag from the new
    // width. The record is then read once in that mode and once in plain mode.
    ASSERT_EQ(basLibCommon::LIB_DB_Connect(), 0);
    EXPECT_TRUE(basLibCommon::gblnMarc03Short);
    const MarcRecord rec = ReadMarcRecord(QStringLiteral("0000000001"));
    basLibCommon::gblnMarc03Short = false;
    expectSameRecord(rec, ReadMarcRecord(QStringLiteral("0000000001")), QStringLiteral("0000000001"));

    exec(QStringLiteral("ALTER TABLE marc_data RENAME TO marc_data_gone"));
    // Called directly, the probe throws when the table is missing. During a connect the exception
    // does not get out: the connect returns -1 and leaves error 1001 under its own name.
    EXPECT_THROW(IsMarc03Short(), std::exception);
    EXPECT_EQ(basLibCommon::LIB_DB_Connect(), -1);
    EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1001);
    EXPECT_EQ(basLibCommon::gudtDbError.ErrSource, QStringLiteral("LIB_DB_Connect"));
}

TEST_F(MarcDb, IndexParametersLoadGroupsByPositionTitleFieldsStopwordsAndCaptions)
{
    // Adds the groups 06 to 12 for marc_type_id 0 only, so that format 0 has more groups than the
    // others and the common array size can be seen.
    exec(QStringLiteral("INSERT INTO marc_idx_para (marc_idx_grp, marc_type_id, use_type, marc_idx_grp_name, "
                        "stopword_flag, marc_field) SELECT lpad(g::text, 2, '0'), '0', '0', 'G' || g, '0', '999a' "
                        "FROM generate_series(6, 12) g"));
    ASSERT_EQ(InitMarcIdxPara(), 0);
    EXPECT_EQ(gintIdxGroupMax, 12);
    for (int f = 0; f < 4; ++f) {
        // All four formats are sized by the highest group number plus one, here 12 + 1, even where
        // a format has fewer groups or none.
        EXPECT_EQ(gudtIdxGroup[f].size(), 13) << f;
        EXPECT_EQ(gudtDispField[f].size(), 13) << f;
    }
    // A group is stored at its number minus one, so group 12 is at index 11 and group 05 at index
    // 4. Format 1 has nothing at index 5, and its element there stays blank.
    EXPECT_EQ(gudtIdxGroup[0][11].Code, QStringLiteral("12"));
    EXPECT_EQ(gudtIdxGroup[1][4].Code, QStringLiteral("05"));
    EXPECT_TRUE(gudtIdxGroup[1][5].Code.isEmpty());
    EXPECT_TRUE(gudtIdxGroup[2][0].Code.isEmpty()) << "no authority groups in the demo";
    EXPECT_TRUE(IsStopwordGroup(QStringLiteral("01")));
    EXPECT_FALSE(IsStopwordGroup(QStringLiteral("02")));
    EXPECT_EQ(gudtDispField[0][0].MarcField, QStringLiteral("200a"));
    // The list ends with one empty element after the configured fields.
    EXPECT_EQ(gstrTitleFieldCN, (QVector<QString>{"200a", "200e", ""}));
    EXPECT_EQ(gstrTitleFieldUS, (QVector<QString>{"245a", "245b", ""}));
    EXPECT_EQ(gstrStopword[0], QStringLiteral("THE,A,AN,OF,AND,IN,ON,TO"));
    EXPECT_EQ(gstrStopword[3], QString());
    EXPECT_EQ(gintMarcInfoCount[0], 8);
    EXPECT_EQ(gintMarcInfoCount[1], 7);
    EXPECT_EQ(gudtMarcInfo[0][1].Caption, QStringLiteral("题名与责任者"));
    EXPECT_EQ(gudtMarcInfo[0][1].FieldCode, QStringLiteral("200{a:e/f}"));

    // the site's simple view of a demo record
    const MarcRecord rec = ReadMarcRecord(QStringLiteral("0000000001"));
    BuildMarcInfoList(rec);
    // Element 0 is a blank head line, so the first captioned line is at index 1.
    ASSERT_GE(gudtMarcInfoList.size(), 5);
    EXPECT_EQ(gudtMarcInfoList[1].Caption, QStringLiteral("ISBN"));
    EXPECT_TRUE(gudtMarcInfoList[1].Value.contains(QStringLiteral("(CNY")));

    // three stop-word rows load with the fourth list empty; two do not
    exec(QStringLiteral("DELETE FROM stopword WHERE stopword_type = '4'"));
    // Planted so that the check below shows the load clearing the fourth list, not merely leaving
    // it alone.
    gstrStopword[3] = QStringLiteral("stale");
    EXPECT_EQ(InitMarcIdxPara(), 0);
    EXPECT_EQ(gstrStopword[3], QString());
    exec(QStringLiteral("DELETE FROM stopword WHERE stopword_type = '3'"));
    EXPECT_EQ(InitMarcIdxPara(), -1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("初始化MARC索引参数出错，请代码管理员检查marc_idx_para数据是否正确。")));
}

TEST_F(MarcDb, IndexParameterFailures)
{
    exec(QStringLiteral("ALTER TABLE title_field RENAME TO title_field_gone"));
    EXPECT_EQ(InitMarcIdxPara(), -1);
    EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1003) << "the failed query stays pending";
    // A failed query stays pending for the caller and is not logged as bad parameter data. This
    // has to be checked before the later steps, which do cause that kind of error.
    EXPECT_FALSE(errorLog().contains(QStringLiteral("初始化MARC索引参数出错")));
    exec(QStringLiteral("ALTER TABLE title_field_gone RENAME TO title_field"));

    QString keys;
    // Both %1 markers are filled by one arg call, so the first line is 001=项001|200{a}. The loop
    // goes up to 151, the largest number of entries that still loads.
    for (int i = 1; i <= 151; ++i)
        keys += QStringLiteral("%1=项%1|200{a}\n").arg(i, 3, 10, QLatin1Char('0'));
    writeGbk(cfgFile("MarcInfo.ini"), QStringLiteral("[CN]\n") + keys);
    ASSERT_EQ(InitMarcIdxPara(), 0);
    EXPECT_EQ(gintMarcInfoCount[0], 151);
    EXPECT_EQ(gintMarcInfoCount[1], 0);
    // One entry more than fits makes the whole call return -1.
    writeGbk(cfgFile("MarcInfo.ini"), QStringLiteral("[CN]\n") + keys + QStringLiteral("152=多余|200{a}\n"));
    EXPECT_EQ(InitMarcIdxPara(), -1);
    writeGbk(cfgFile("MarcInfo.ini"), QStringLiteral("[US]\n001=no bar\n"));
    EXPECT_EQ(InitMarcIdxPara(), -1);
    // A missing file is no error: the call succeeds and both counts drop to 0.
    QFile::remove(cfgFile("MarcInfo.ini"));
    EXPECT_EQ(InitMarcIdxPara(), 0);
    EXPECT_EQ(gintMarcInfoCount[0] + gintMarcInfoCount[1], 0);
}

TEST_F(MarcDb, SearchKindsReloadFromTheIniUpToTheFirstGap)
{
    // A value that matches neither list length, so any write to the count by the loader would
    // show.
    gintIndexFieldCount = 21;
    // The result is -1 although eight entries are loaded, so the list, not the return value, shows
    // what was read.
    EXPECT_EQ(LoadMarcIdxIni(), -1);
    ASSERT_EQ(gudtIndexField.size(), 8);
    EXPECT_EQ(gudtIndexField[5].Caption, QStringLiteral("索书号"));
    EXPECT_EQ(gudtIndexField[5].Code, QStringLiteral("91"));
    EXPECT_EQ(gudtIndexField[5].Number, 0);
    EXPECT_EQ(gintIndexFieldCount, 21) << "the count is the book settings' own";

    // Key 003 is missing, so loading stops after 002 and never gets to 004. A value is
    // caption:code:number, and the number may be left out, as in 002.
    writeGbk(cfgFile("BM_MarcIDX.ini"), QStringLiteral("[使用检索途径]\n001=题名:01:3\n002=标准号:05\n004=条码号:93\n"));
    LoadMarcIdxIni();
    ASSERT_EQ(gudtIndexField.size(), 2);
    EXPECT_EQ(gudtIndexField[0].Number, 3);
    EXPECT_EQ(gudtIndexField[1].Code, QStringLiteral("05"));

    // The value of 002 has no colon and is reported in the log; the entry loaded before it stays
    // usable.
    writeGbk(cfgFile("BM_MarcIDX.ini"), QStringLiteral("[使用检索途径]\n001=题名:01\n002=坏值\n003=标准号:05\n"));
    LoadMarcIdxIni();
    ASSERT_EQ(gudtIndexField.size(), 2);
    EXPECT_EQ(gudtIndexField[0].Code, QStringLiteral("01"));
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("初始化编目数据参数出错")));
    EXPECT_TRUE(log.contains(QStringLiteral("文件出错在")));

    QFile::remove(cfgFile("BM_MarcIDX.ini"));
    LoadMarcIdxIni();
    EXPECT_EQ(gudtIndexField.size(), 2) << "a missing file keeps the entries";
}

TEST_F(MarcDb, BriefRecordsReadAlikeInBothModes)
{
    exec(QStringLiteral("INSERT INTO asord_marc (asord_marc_rec_no, marc_type, m_title, m_author) VALUES "
                        "('A1', 'C', '订购题名', '订购者')"));
    // The word NULL as real text: in dump mode it must not be mistaken for a missing value.
    exec(QStringLiteral("UPDATE marc SET m_author = 'NULL' WHERE marc_rec_no = '0000000003'"));
    const QString list = SqlStr(QStringLiteral("0000000002")) + u',' + SqlStr(QStringLiteral("0000000003"));
    const QueryResult expected = check(QStringLiteral(
        "SELECT marc_rec_no, m_title, m_isbn, marc_use_flag FROM marc WHERE marc_rec_no IN ('0000000002','0000000003')"));
    for (bool dump : {false, true}) {
        basLibCommon::gblnMarc03Short = dump;
        // The second argument picks the source: 0 reads marc, 1 reads asord_marc. The first is
        // either a list of quoted numbers, as here, or a SELECT that yields the numbers.
        GetBriefMarcInfo(list, 0);
        // Two records plus the spare empty element at the end, which FindMarcBrief returns for a
        // number that is not loaded.
        ASSERT_EQ(gudtMarcBrief.size(), 3) << dump;
        for (int r = 2; r < 4; ++r) {
            const long i = FindMarcBrief(expected.text(r, 0));
            // Index 2 is the spare element, so anything below 2 means the record was found.
            ASSERT_LT(i, 2) << dump;
            EXPECT_EQ(gudtMarcBrief[i].Title, expected.text(r, 1)) << dump;
            EXPECT_EQ(gudtMarcBrief[i].ISBN, expected.text(r, 2)) << dump;
            EXPECT_EQ(gudtMarcBrief[i].MarcUseFlag, expected.text(r, 3)) << dump;
        }
        EXPECT_EQ(gudtMarcBrief[FindMarcBrief(QStringLiteral("0000000003"))].Author, QStringLiteral("NULL"))
            << "a dumped column keeps the word NULL";
        EXPECT_EQ(FindMarcBrief(QStringLiteral("0000000001")), 2);

        GetBriefMarcInfo(QStringLiteral("SELECT marc_rec_no FROM marc WHERE marc_rec_no <= '0000000004'"), 0);
        EXPECT_EQ(gudtMarcBrief.size(), 5) << dump;

        GetBriefMarcInfo(SqlStr(QStringLiteral("A1")), 1);
        ASSERT_EQ(gudtMarcBrief.size(), 2) << dump;
        EXPECT_EQ(gudtMarcBrief[0].Title, QStringLiteral("订购题名")) << dump;
        EXPECT_TRUE(gudtMarcBrief[0].MarcUseFlag.isEmpty()) << dump;
        basLibCommon::gblnMarc03Short = false;
    }

    // a failed load is reported and keeps the cache
    platform::seam::clear();
    // Broken SQL. The cache keeps its size of 2 from the last good load, one message box appears,
    // and the error is cleared once it has been shown.
    GetBriefMarcInfo(QStringLiteral("'A1' union select"), 1);
    EXPECT_EQ(gudtMarcBrief.size(), 2);
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0);
}

TEST_F(MarcDb, MarcDumpSelectMatchesThePlainSelect)
{
    // The mixed-case column and the word select inside a literal test the rewriting: only the
    // title and publisher columns in the select list may be wrapped.
    const QString statement = QStringLiteral("select marc_rec_no, m_title, M_PUBLISHER from marc where m_title <> 'select' "
                                             "order by marc_rec_no");
    QueryResult plain;
    ASSERT_EQ(basLibCommon::DbSelect(statement, plain), 0);
    QString sql = statement;
    QueryResult viaDump;
    // The statement is passed by reference and may be rewritten. With the flag off it comes back
    // unchanged.
    ASSERT_EQ(basLibCommon::DbSelectMarcDump(sql, viaDump), 0);
    EXPECT_EQ(sql, statement);
    basLibCommon::gblnMarc03Short = true;
    QueryResult dumped;
    ASSERT_EQ(basLibCommon::DbSelectMarcDump(sql, dumped), 0);
    EXPECT_EQ(sql, QStringLiteral("select marc_rec_no, dump(m_title,16), dump(M_PUBLISHER,16) from marc where "
                                  "m_title <> 'select' order by marc_rec_no"));
    ASSERT_EQ(dumped.recordCount(), plain.recordCount());
    for (int r = 2; r < plain.recordCount() + 2; ++r)
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(viaDump.text(r, f), plain.text(r, f));
            // The dumped columns are decoded again, so callers see the same text as from the plain
            // select.
            EXPECT_EQ(dumped.text(r, f), plain.text(r, f));
        }

    // a plain column holding the word NULL reads empty while the flag is set
    sql = QStringLiteral("select 'NULL' w, m_title from marc where marc_rec_no = '0000000001'");
    ASSERT_EQ(basLibCommon::DbSelectMarcDump(sql, dumped), 0);
    EXPECT_EQ(dumped.text(2, 0), QString());
    EXPECT_EQ(dumped.text(2, 1), plain.text(2, 1));

    sql = QStringLiteral("select substr(m_title, 1, 2) from marc_missing");
    // Filled beforehand to show that a failed select leaves the caller's old result untouched.
    dumped = QueryResult(1, 1);
    dumped.set(2, 0, QStringLiteral("kept"));
    EXPECT_EQ(basLibCommon::DbSelectMarcDump(sql, dumped), -1);
    EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1003);
    EXPECT_EQ(basLibCommon::gudtDbError.ErrSource, QStringLiteral("LIB_DB_Select"));
    EXPECT_EQ(dumped.text(2, 0), QStringLiteral("kept"));
}
