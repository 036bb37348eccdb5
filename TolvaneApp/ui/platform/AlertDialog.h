#pragma once

#include "model/ports/Prompts.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tolvane {

/**
    The application's alert: the message in bold, the informative text, an optional text field
    and check box, and the buttons in the order given, the first the default one. It opens with
    no button focused (the field, when there is one, takes the typing): Return presses the default
    button, Escape answers with the button titled "Cancel" when there is one, else with the last,
    and Tab walks the controls with the faceplate's focus ring, Space and Return pressing the one
    it is on. Qt's own message box reorders buttons by role, which would break the order the
    alerts promise, hence this dialog. GUI thread only.
*/
class AlertDialog : public QDialog {
public:
    explicit AlertDialog(const Prompts::Alert& alert, QWidget* parent = nullptr);

    /** The answer once the dialog has closed; the cancel answer before. */
    Prompts::Answer answer() const;

    /** Shows the alert modally in a nested event loop and gives the answer. */
    static Prompts::Answer ask(const Prompts::Alert& alert, QWidget* parent = nullptr);

    /** As wide as its widest row, at least minimumWidth(), and as tall as its texts at that width. */
    QSize sizeHint() const override;

    /** Escape and the window's close button: the cancel answer. */
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::size_t chosen_;
    std::size_t cancel_;
    QLineEdit* field_ = nullptr;
    QCheckBox* suppression_ = nullptr;
};

} // namespace tolvane
