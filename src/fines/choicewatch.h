#pragma once
// The choice of a money window's list as the window counted it. The list changes a row's choice on the
// press, and reports a click only when the release falls on the same cell: a press that slips to the
// next cell or off the list, or a key, may change the choice unreported. After every release and key
// the window's check runs (once the event is done); a press or key that comes while the window's
// handler runs is refused with a beep, so the rows a payment took stay chosen as it took them.
#include <QObject>

#include <functional>

namespace controls {
class SpreadSheet;
}

namespace fines {
class ChoiceWatch : public QObject
{
public:
    ChoiceWatch(controls::SpreadSheet *list, std::function<bool()> busy, std::function<void()> check);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_busy;
    std::function<void()> m_check;
};
}
