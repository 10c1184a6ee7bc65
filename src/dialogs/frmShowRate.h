#pragma once
// The progress window of long copies, driven by clsProgressBar (one private instance per progress
// object). Cancel only raises CancelOper; the owner decides when to stop.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class frmShowRate : public QWidget {
    Q_OBJECT
public:
    frmShowRate();
    ~frmShowRate() override;

    QLabel* anmMove;      // the file-move animation, when the configuration folder has one Qt can play
    QLabel* lblCount;
    QLabel* Label2;
    QLabel* lblRemain;
    QProgressBar* prgTime;
    QPushButton* cmdCancel;

    void stopAnimation();

signals:
    void CancelOper();
};
