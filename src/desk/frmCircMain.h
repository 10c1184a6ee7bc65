#pragma once
// The main circulation window: the desk the staff work at all day.
#include <QMainWindow>

class frmCircMain : public QMainWindow
{
    Q_OBJECT
public:
    static frmCircMain *instance();
    static bool exists();
    static void unload();

private:
    explicit frmCircMain(QWidget *parent = nullptr);
    ~frmCircMain() override;
};
