// The desk reader's details with the password reference and change, and the rights of his type, as
// the desk's commands open them.
#include "readerinfofixture.h"

#include "desk/upcalls.h"
#include "readerid/frmModiPwd.h"
#include "readerid/readerpwd.h"
#include "readerinfo/frmRedrDetail.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace readerinfo;

namespace {
// The dialogs here are modal, so a test hands its checks over as a script that runs while the
// command is still open. The desk's current reader is a global, which is how a test picks whose
// details are shown.
class ReaderDetails : public testsupport::ReaderInfoTest
{
protected:
    void TearDown() override
    {
        // The current reader is global and would otherwise still be at the desk when the next test
        // starts.
        basZE1Main::gstrCurCertId.clear();
        ReaderInfoTest::TearDown();
    }
    // Opens the details of the desk's reader and runs the script inside the modal dialog.
    static void details(const QString &certId, std::function<void(frmRedrDetail *)> script)
    {
        basZE1Main::gstrCurCertId = certId;
        bool ran = false;
        // The script is queued before the command, because the command returns only after the
        // dialog has closed; for the same reason it may capture locals by reference. Each script
        // must close the dialog itself, here with reject().
        platform::seam::queueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<frmRedrDetail *>(d);
            ASSERT_NE(dlg, nullptr);
            // Set after the type check, since a failed ASSERT leaves just this lambda: a dialog of
            // another type, or none at all, then shows as ran still being false.
            ran = true;
            script(dlg);
        });
        upcalls::Get().commands.value(QStringLiteral("mnuRedrInfo"))(nullptr);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(frmRedrDetail::exists());  // unloaded after every showing
    }
    // The boxes shown by what the step did.
    static QStringList after(const std::function<void()> &step)
    {
        // Cleared first, so the result holds just the boxes of this step. A step that opens a
        // further dialog queues its script inside the step, after this clearing.
        platform::seam::clear();
        step();
        return testsupport::boxTexts();
    }
};
}

TEST_F(ReaderDetails, MaskedBoxesAndThePasswordReference)
{
    const QString md5 = readerid::ReaderPasswordDigest(QStringLiteral("secret12"));
    // Three states of the reference beside the same stored digest: D0001 has the one belonging to
    // secret12, D0002 has none, and D0003 has a text that does not belong to it. D0018 keeps the
    // fixture's own data.
    exec(QStringLiteral("update reader set password = '%1', code07 = '%2' where cert_id = 'D0001';"
                        "update reader set password = '%1', code07 = NULL where cert_id = 'D0002';"
                        "update reader set password = '%1', code07 = 'abc' where cert_id = 'D0003'")
             .arg(md5, readerid::ReaderPasswordBase64(QStringLiteral("secret12"))));
    // This text has a half-width comma, while the one expected further down for a worker without
    // right 4097 has a full-width one. The comparisons are exact, so the two can't share a
    // constant.
    const QString forgot = QStringLiteral("如遗忘密码,请设置新密码");
    struct Case {
        const char *cert;
        QString reference;
    };
    // A missing reference and one that doesn't fit end in the same advice; the password is named
    // just where the reference gives it, as secret12 for D0001.
    const Case cases[] = {{"D0018", QStringLiteral("密码参考：123456")},
                          {"D0001", QStringLiteral("密码参考：secret12")},
                          {"D0002", forgot},
                          {"D0003", forgot}};

    // With 4007 but without 4097 the password may be changed but not seen: the change button is
    // enabled, while unmasking is refused.
    setRights({"4000", "4007"});
    details(QStringLiteral("D0018"), [](frmRedrDetail *d) {
        const QString idCard = d->fieldValue(3);
        // The mask has one asterisk for each character of the value, so an 18-character number
        // shows 18 of them.
        EXPECT_EQ(d->txtRedrField[3]->text(), QString(idCard.size(), QLatin1Char('*')));
        EXPECT_EQ(d->txtRedrField[4]->text(), d->fieldValue(4));  // the name is never masked
        EXPECT_EQ(d->txtRedrCertField[0]->text(), QStringLiteral("R0000018"));
        EXPECT_EQ(d->txtRedrCertField[6]->text(), QStringLiteral("有效"));
        EXPECT_TRUE(d->cmdModiPwd->isEnabled());
        // The refusal is a single box naming the lacking right, and the field has to stay masked
        // after it.
        const QStringList refused = after([d] { d->txtRedrField_DblClick(3); });
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains(QStringLiteral("4097")));
        EXPECT_TRUE(d->masked(3));
        // F8 on the password box brings two boxes for this worker; the second is the general
        // advice, without the password.
        const QStringList f8 = after([d] { d->txtRedrField_KeyUp(20, 119); });
        ASSERT_EQ(f8.size(), 2);
        EXPECT_EQ(f8[1], QStringLiteral("如遗忘密码，请设置新密码"));
        d->reject();
    });

    // The rights the other way round: the reference may be read, but the change button stays
    // disabled.
    setRights({"4000", "4097"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cert);
        details(QString::fromLatin1(c.cert), [&c](frmRedrDetail *d) {
            EXPECT_FALSE(d->cmdModiPwd->isEnabled());  // no right 4007
            EXPECT_EQ(after([d] { d->txtRedrField_KeyUp(20, 119); }), QStringList{c.reference});
            // The double click toggles: the first shows the plain value without any box, the
            // second masks it again.
            EXPECT_EQ(after([d] { d->txtRedrField_DblClick(12); }), QStringList());
            EXPECT_FALSE(d->masked(12));
            EXPECT_EQ(d->txtRedrField[12]->text(), d->fieldValue(12));
            d->txtRedrField_DblClick(12);
            EXPECT_TRUE(d->masked(12));
            d->reject();
        });
    }

    // no reader at the desk: empty boxes, nothing to change
    setRights({"4007", "4097"});
    // Right 4007 is granted here, so the disabled button can come only from the missing reader.
    details(QString(), [](frmRedrDetail *d) {
        EXPECT_EQ(d->txtRedrField[0]->text(), QString());
        EXPECT_EQ(d->txtRedrCertField[6]->text(), QString());
        EXPECT_FALSE(d->cmdModiPwd->isEnabled());
        d->reject();
    });
}

TEST_F(ReaderDetails, PasswordChangeIsStoredWithItsLogBeforeItIsConfirmed)
{
    // 4007 enables the change, and 4097 lets F8 read the new reference back afterwards.
    setRights({"4007", "4097"});
    const QString password = QStringLiteral("Zovi2026x");
    auto typeNewPassword = [](const QString &password) {
        // The password is captured by value because the script runs later, when this lambda's
        // parameter is gone.
        platform::seam::queueDialog([password](QDialog *d) {
            auto *p = qobject_cast<frmModiPwd *>(d);
            ASSERT_NE(p, nullptr);
            p->txtPwd->setText(password);
            p->txtPwd2->setText(password);
            p->cmdOK_Click();
        });
    };
    const QString digest = readerid::ReaderPasswordDigest(password);
    const QString reference = readerid::ReaderPasswordBase64(password);
    details(QStringLiteral("D0046"), [&](frmRedrDetail *d) {
        const QStringList shown = after([&] {
            typeNewPassword(password);
            d->cmdModiPwd->click();
        });
        EXPECT_EQ(shown, QStringList{QStringLiteral("保存成功!")});
        // The open dialog must take over both the new digest and the new reference, as F8 is
        // pressed without reopening it.
        EXPECT_EQ(d->fieldValue(20), digest);
        EXPECT_EQ(after([d] { d->txtRedrField_KeyUp(20, 119); }), QStringList{QStringLiteral("密码参考：") + password});
        d->reject();
    });
    // In SQL a NULL on either side of || makes the whole result NULL, so this also proves that
    // both columns were written.
    EXPECT_EQ(scalar(QStringLiteral("select password || '|' || code07 from reader where cert_id = 'D0046'")),
              digest + u'|' + reference);
    // string_agg joins all matching rows, so a second log entry would appear after a semicolon and
    // fail the comparison.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(concat_ws('|', cert_id, data1, data2, data3), ';') from log_detl "
                                    "where log_type = '42002'")),
              QStringLiteral("D0046|D0046|R8000046|0"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    // An update the server refuses, and one that changes no row: nothing stored, logged or confirmed.
    exec(QStringLiteral("create function t_refuse() returns trigger language plpgsql as $$ begin "
                        "if new.code08 = 'X' then return null; end if; raise exception 'refused'; end $$;"
                        "create trigger t_refuse before update on reader for each row execute function t_refuse()"));
    for (const char *code08 : {"R8000046", "X"}) {
        SCOPED_TRACE(code08);
        // The trigger is off while code08 is set, as it would otherwise refuse this preparing
        // update too.
        exec(QStringLiteral("alter table reader disable trigger t_refuse; update reader set code08 = '%1' "
                            "where cert_id = 'D0046'; alter table reader enable trigger t_refuse")
                 .arg(QString::fromLatin1(code08)));
        details(QStringLiteral("D0046"), [&](frmRedrDetail *d) {
            const QStringList shown = after([&] {
                typeNewPassword(QStringLiteral("Other2026y"));
                d->cmdModiPwd->click();
            });
            ASSERT_EQ(shown.size(), 1);
            EXPECT_NE(shown[0], QStringLiteral("保存成功!"));
            // The digest is still that of the first, successful change.
            EXPECT_EQ(d->fieldValue(20), digest);  // the former stored form
            d->reject();
        });
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
    // The one entry is from the successful change; neither failed attempt added another.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from log_detl where log_type = '42002'")), QStringLiteral("1"));
}

TEST_F(ReaderDetails, AWorkerWhoMayNotSeeThePasswordSeesOnlyItsMaskDuringAChange)
{
    setRights({"4007"});
    const QString password = QStringLiteral("Zovi2026x");
    const QString digest = readerid::ReaderPasswordDigest(password);
    QStringList seenDuring;
    details(QStringLiteral("D0018"), [&](frmRedrDetail *d) {
        // An empty password would equal a mask of no characters, and the checks below would prove
        // nothing.
        ASSERT_FALSE(d->fieldValue(20).isEmpty());
        const QStringList shown = after([&] {
            platform::seam::queueDialog([&](QDialog *dlg) {
                auto *p = qobject_cast<frmModiPwd *>(dlg);
                ASSERT_NE(p, nullptr);
                // The box behind is read twice while the password dialog is still open, before and
                // after its OK, so a digest shown in plain text in between would be caught.
                seenDuring << d->txtRedrField[20]->text();
                p->txtPwd->setText(password);
                p->txtPwd2->setText(password);
                p->cmdOK_Click();
                seenDuring << d->txtRedrField[20]->text();
            });
            d->cmdModiPwd->click();
        });
        EXPECT_EQ(shown, QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(d->fieldValue(20), digest);
        EXPECT_EQ(d->txtRedrField[20]->text(), QString(digest.size(), QLatin1Char('*')));
        d->reject();
    });
    // Without both samples the loop below could pass having compared nothing.
    ASSERT_EQ(seenDuring.size(), 2);
    for (const QString &text : seenDuring)
        EXPECT_EQ(text, QString(text.size(), QLatin1Char('*'))) << qPrintable(text);
    EXPECT_EQ(scalar(QStringLiteral("select password from reader where cert_id = 'D0018'")), digest);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(concat_ws('|', cert_id, data1, data2, data3), ';') from log_detl "
                                    "where log_type = '42002'")),
              QStringLiteral("D0018|D0018|R0000018|0"));
}

TEST_F(ReaderDetails, RightsOfTheDeskReadersType)
{
    // every box a value of its own, so a box showing another's column is seen
    exec(QStringLiteral("update reader_type set code_use_flag = '1', chk_validity_period = '0', redr_attr_1 = NULL, "
                        "redr_attr_2 = '1', union_circ_flag = '1', max_debt_amt = 12.5, max_preg_qty = 3, "
                        "max_preg_days = NULL, remark = '教师类型', deposit_base = 200, deposit_ratio = 1.25, "
                        "max_rele_qty = 4, max_rele_days = 11 where redr_type_code = "
                        "(select redr_type_code from reader where cert_id = 'D0001')"));
    const QueryResult type = check(QStringLiteral(
        "select t.redr_type_code, t.redr_type_name, t.max_lend_qty from reader_type t, reader r "
        "where r.redr_type_code = t.redr_type_code and r.cert_id = 'D0001'"));
    // Works as details() does, for the rights dialog: the reader is set and the script queued
    // before the command, and OK closes the dialog once look has checked it.
    auto rights = [](const QString &cert, std::function<void(frmRedrRight *)> look) {
        basZE1Main::gstrCurCertId = cert;
        platform::seam::queueDialog([look](QDialog *d) {
            auto *r = qobject_cast<frmRedrRight *>(d);
            ASSERT_NE(r, nullptr);
            look(r);
            r->cmdOK->click();
        });
        upcalls::Get().commands.value(QStringLiteral("mnuRedrAuth"))(nullptr);
    };
    rights(QStringLiteral("D0001"), [&](frmRedrRight *r) {
        EXPECT_EQ(r->windowTitle(), QStringLiteral("读者基本权限"));
        EXPECT_EQ(r->txtReaderType[0]->text(), type.text(2, 0));
        EXPECT_EQ(r->txtReaderType[1]->text(), type.text(2, 1));
        EXPECT_EQ(r->txtReaderType[2]->text(), type.text(2, 2));
        // Box i is compared with shown[i - 3]: box 3 shows 12.5, box 5 shows 0 for the NULL
        // max_preg_days, and box 10 shows 11.
        const char *const shown[] = {"12.5", "3", "0", "教师类型", "200", "1.25", "4", "11"};
        for (int i = 3; i <= 10; ++i)
            EXPECT_EQ(r->txtReaderType[i]->text(), QString::fromUtf8(shown[i - 3])) << "box " << i;
        // Of the five flags '0' and NULL both leave their box unchecked, and the three set to '1'
        // are checked.
        EXPECT_TRUE(r->chkValidate->isChecked());
        EXPECT_FALSE(r->chkCheck->isChecked());
        EXPECT_FALSE(r->chkPreg->isChecked());
        EXPECT_TRUE(r->chkSuggest->isChecked());
        EXPECT_TRUE(r->chkUnioncirc->isChecked());
    });
    // Without a reader the number boxes are empty too, unlike the 0 shown for a NULL column of an
    // existing type.
    rights(QString(), [](frmRedrRight *r) {
        for (QLineEdit *box : r->txtReaderType)
            EXPECT_EQ(box->text(), QString());
        EXPECT_FALSE(r->chkValidate->isChecked());
    });
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}
