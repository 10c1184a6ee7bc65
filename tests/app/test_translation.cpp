// The platform's dialogs as the program starts them: with Qt's Chinese translation loaded, their
// buttons and labels read Chinese.
#include "app/translation.h"
#include "controls/printcontrol.h"
#include "platform/filedialog.h"
#include "platform/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// Every button's and label's text of a dialog, as shown.
QStringList shownTexts(QDialog *d)
{
    // isVisibleTo(d) asks whether a child would show once d does, so the texts can be read before
    // d is on screen, and hidden widgets are left out.
    QStringList out;
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(d))
            out << b->text();
    for (QLabel *l : d->findChildren<QLabel *>())
        if (l->isVisibleTo(d))
            out << l->text();
    // Buttons with only an icon have no text; an empty QString equals a null one, so both go.
    out.removeAll(QString());
    return out;
}

// Runs each test with the modal seam scripted and the translation loaded. A test calls capture()
// first, then opens the dialog, then reads the list.
class PlatformTranslation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::seam::setScripted(true);
        platform::seam::clear();
        ASSERT_TRUE(app::LoadPlatformTranslation());
    }
    void TearDown() override { platform::seam::clear(); }

    // The texts of the next dialog run through the modal seam; the dialog is then cancelled.
    QStringList *capture()
    {
        // Cleared now, so that a dialog that never opens leaves an empty list and fails the checks
        // instead of passing on the last one's texts.
        m_seen.clear();
        platform::seam::queueDialog([this](QDialog *d) {
            m_seen = shownTexts(d);
            m_seen.prepend(d->windowTitle());
            d->reject();
        });
        // The list fills later, when the dialog runs; the next capture() clears this same list, so
        // it has to be read before that.
        return &m_seen;
    }
    QStringList m_seen;
};

}

TEST_F(PlatformTranslation, TheDesksFileDialogReadsChinese)
{
    QStringList *seen = capture();
    platform::showOpenFileDialog(nullptr, QStringLiteral("打开条码文件"), QString(), QString());
    // text() keeps the ampersand that marks the access key, so (&O) is part of the expected text.
    EXPECT_TRUE(seen->contains(QStringLiteral("打开(&O)"))) << seen->join(u'|').toStdString();
    EXPECT_TRUE(seen->contains(QStringLiteral("取消"))) << seen->join(u'|').toStdString();
    EXPECT_TRUE(seen->contains(QStringLiteral("文件名称(&N)："))) << seen->join(u'|').toStdString();
    EXPECT_FALSE(seen->contains(QStringLiteral("&Open")));

    // a save dialog of Qt's own widgets, as the exports' step builds and runs it
    QFileDialog save(nullptr, QStringLiteral("导出"));
    // A native dialog has no child buttons or labels for shownTexts to find.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    seen = capture();
    platform::runModal(&save);
    EXPECT_TRUE(seen->contains(QStringLiteral("保存(&S)"))) << seen->join(u'|').toStdString();
    EXPECT_TRUE(seen->contains(QStringLiteral("取消")));
}

TEST_F(PlatformTranslation, ThePrintPageColourAndFontDialogsReadChinese)
{
    controls::PrintControl control;
    control.startDoc();
    control.paragraph(QStringLiteral("一页"));
    control.endDoc();
    const QStringList *seen = capture();
    control.printDoc(true);
    // capture() put the window title at index 0; value(0) gives an empty string, not a failed
    // index, when no dialog came.
    EXPECT_EQ(seen->value(0), QStringLiteral("打印"));
    EXPECT_TRUE(seen->contains(QStringLiteral("打印(&P)"))) << seen->join(u'|').toStdString();
    EXPECT_TRUE(seen->contains(QStringLiteral("取消")));
    EXPECT_TRUE(seen->contains(QStringLiteral("名称(&N)：")));

    seen = capture();
    control.setupDialog(1);
    EXPECT_TRUE(seen->contains(QStringLiteral("纵向"))) << seen->join(u'|').toStdString();
    EXPECT_TRUE(seen->contains(QStringLiteral("确定")));

    // These two dialogs bypass the modal seam: show() returns at once, so their texts are read
    // directly and no capture() is queued for them.
    QColorDialog colour;
    colour.show();
    EXPECT_TRUE(shownTexts(&colour).contains(QStringLiteral("基本颜色(&B)"))) << shownTexts(&colour).join(u'|').toStdString();
    QFontDialog font;
    font.show();
    EXPECT_TRUE(shownTexts(&font).contains(QStringLiteral("字体(&F)"))) << shownTexts(&font).join(u'|').toStdString();
}
