#pragma once
// The desk in reservation mode on the demo library, wired as the program wires it, offscreen; the
// search cell typed into the way staff do.
#include "modalscript.h"
#include "wireddesk.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregdesk.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
class SeekAtTheDesk : public testsupport::WiredDesk<>
{
public:
    void SetUp() override
    {
        m_caches = CodeTables | Campus | OperLocations | MarcIdxPara;
        m_rights = QStringList{"4000", "4001", "4002", "4003", "4004"};
        m_keepOverrideCheck = true;
        m_activate = false;
        WiredDesk::SetUp();
    }
    void beforeWindow() override { ASSERT_EQ(basLTFunc::LoadBookIni(), 0); }
    void TearDown() override
    {
        frmBookSeek::unload();
        frmPregSelect::unload();
        DeskTest::TearDown();
    }

    // Reservation mode with a plain reader on screen.
    void readerOnScreen()
    {
        w->tbToolBar_ButtonClick(QStringLiteral("Preg"));
        const QString card = scalar("select min(redr_cert_id) from reader_cert c join reader r on r.cert_id = c.cert_id "
                                    "where r.cert_id like 'S%' and c.cert_flag = '1' and r.redr_type_code = '01' "
                                    "and r.cert_id not in (select cert_id from lend_lst)");
        QTest::keyClicks(w->txtRedrBarCode, card);
        QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(w->txtPregBookCallNo->isEnabled()) << boxes();
    }

    void enterInCell(const QString &kindCaption, const QString &text)
    {
        w->lblCallNo->setCurrentIndex(w->lblCallNo->findText(kindCaption));
        w->txtPregBookCallNo->setText(1, 1, QString());
        reservations::txtPregBookCallNo_Click(w);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : w->txtPregBookCallNo->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->clear();
        // typed as one key carrying the text: the test library makes single keys of ASCII only
        if (!text.isEmpty())
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, text, Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Records which dialog came up, with the call number it shows, and closes it.
    void recordDialog(QStringList &seen)
    {
        platform::seam::queueDialog([&seen](QDialog *d) {
            QString detail;
            if (auto *s = qobject_cast<frmBookSeek *>(d))
                detail = s->lblRecNum->text();
            else if (auto *p = qobject_cast<frmPregSelect *>(d))
                detail = p->title().callNo + u'/' + QString::number(p->spdPregSelect->maxRows());
            seen << d->objectName() + u':' + detail;
            d->reject();
        });
    }
};
}
