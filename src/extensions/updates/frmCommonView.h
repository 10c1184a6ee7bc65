#pragma once
#include <QDialog>
#include <QPrinter>

class QPushButton;
class QTextEdit;

// A document shown for reading, printed on request.
class frmCommonView : public QDialog {
    Q_OBJECT
public:
    explicit frmCommonView(QWidget *parent = nullptr);

    // Loads the file into the box; every failure leaves the box as it was.
    void LoadTextFile(const QString &path);
    // Loads the file and shows the window modally.
    static void Show(const QString &path, QWidget *parent = nullptr);

    void cmdPrint_Click();
    void cmdOK_Click();
    QPrinter &printer() { return m_printer; }

    QTextEdit *rtxtLicense;
    QPushButton *cmdPrint;
    QPushButton *cmdOk;

private:
    QPrinter m_printer;
};
