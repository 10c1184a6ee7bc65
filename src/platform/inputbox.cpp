/*
 * Builds a small dialog on the stack, runs it modally and returns its line's text; the widgets are
 * children of the dialog and go with it.
 */
#include "platform/inputbox.h"

#include "platform/modal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace platform {

QString inputBox(const QString &prompt, const std::function<void(QLineEdit *)> &declareBox, const QString &title)
{
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    auto *label = new QLabel(prompt, &box);
    label->setObjectName(QStringLiteral("lblPrompt"));
    auto *input = new QLineEdit(&box);
    input->setObjectName(QStringLiteral("txtInput"));
    // Called before the dialog runs, so the line's declaration is in place when typing starts; an
    // empty function is skipped.
    if (declareBox)
        declareBox(input);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(input);
    layout->addWidget(buttons);
    input->setFocus();
    // Cancelling and accepting an empty line both give an empty string, so callers cannot tell
    // them apart.
    if (runModal(&box) != QDialog::Accepted)
        return {};
    return input->text();
}
}
