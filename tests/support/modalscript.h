#pragma once
// Helpers to script and read the boxes a test provokes.
#include "platform/modal.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace testsupport {
// The texts of the boxes shown since the last clear, in order.
inline QStringList boxTexts()
{
    QStringList out;
    for (const auto &b : platform::seam::shownBoxes())
        out << b.text;
    return out;
}
inline QString lastBoxText()
{
    const auto &boxes = platform::seam::shownBoxes();
    return boxes.isEmpty() ? QString() : boxes.back().text;
}
// For its life the program's boxes are real ones, taken by the window system as staff see them.
class RealBoxes
{
public:
    RealBoxes() : m_scripted(platform::seam::scripted()) { platform::seam::setScripted(false); }
    ~RealBoxes() { platform::seam::setScripted(m_scripted); }
    RealBoxes(const RealBoxes &) = delete;
    RealBoxes &operator=(const RealBoxes &) = delete;

private:
    const bool m_scripted;
};
// For its life, the first real message box to come up in front is handed to answer, which reads and
// closes it; the event loop may run a while before the box comes.
class WhenABoxShows
{
public:
    explicit WhenABoxShows(std::function<void(QMessageBox *)> answer, int pollMs = 0)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, answer = std::move(answer)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_poll.stop();
            answer(box);
        });
        m_poll.start(pollMs);
    }
    WhenABoxShows(const WhenABoxShows &) = delete;
    WhenABoxShows &operator=(const WhenABoxShows &) = delete;

private:
    QTimer m_poll;
};
// The next file dialog answers with this file under the filter at index filter.
inline void chooseFile(const QString &file, int filter = 0)
{
    platform::seam::queueDialog([file, filter](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        dialog->selectFile(file);
        d->done(QDialog::Accepted);
    });
}
}
