/*
 * A filter on the application sees each paint before its widget does, so widgets need no
 * subclassing. An update request to the window arms a flag that the next paint inside it spends as
 * one pass; watched widgets are tallied separately. The QApplication must exist first.
 */
#pragma once
// Counting what was painted: the paints each watched widget receives and, given a window, its paint
// passes (the window's paint requests that painted something).
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace testsupport {
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *window = nullptr) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    void watch(QWidget *w) { m_counts[w] = 0; }
    int operator[](QWidget *w) const { return m_counts.value(w); }
    int passes() const { return m_passes; }
    void reset()
    {
        m_passes = 0;
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            *it = 0;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_window && e->type() == QEvent::UpdateRequest && o == m_window) {
            m_open = true;
        } else if (e->type() == QEvent::Paint) {
            if (m_open && static_cast<QWidget *>(o)->window() == m_window) {
                // One request that repaints three widgets thus adds 1 pass, not 3.
                m_open = false;
                ++m_passes;
            }
            // A lookup by find adds no entry for an unwatched widget.
            const auto it = m_counts.find(static_cast<QWidget *>(o));
            if (it != m_counts.end())
                ++*it;
        }
        // Returning true would swallow the event and stop the painting itself.
        return false;
    }

private:
    QWidget *m_window;
    bool m_open = false;
    int m_passes = 0;
    QHash<QWidget *, int> m_counts;
};
}
