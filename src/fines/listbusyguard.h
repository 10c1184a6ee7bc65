#pragma once
// A money window's list while the window's handler runs: a press, a wheel turn or a key on it is refused
// (a code scanned into it whole, with one beep), so the rows a payment, deletion or the editor took stay
// chosen as it took them. (Every other change of the choice comes with the list's click, which the
// window handles.)
#include <QObject>

#include <functional>

namespace controls {
class SpreadSheet;
}

namespace fines {
class ListBusyGuard : public QObject
{
public:
    ListBusyGuard(controls::SpreadSheet *list, std::function<bool()> busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_busy;
};
}
