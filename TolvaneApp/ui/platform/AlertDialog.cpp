#include "ui/platform/AlertDialog.h"

#include "ui/controls/FocusHandoff.h"
#include "ui/controls/FocusStop.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {
namespace {

/** Room between a button's title and its edges, at each side. */
constexpr int buttonPadding = 16;
constexpr double buttonRadius = 3;

std::size_t cancelButton(const std::vector<std::string>& buttons) {
    for (std::size_t index = 0; index < buttons.size(); ++index)
        if (buttons[index] == "Cancel")
            return index;
    return buttons.empty() ? 0 : buttons.size() - 1;
}

QLabel* textLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AlertDialog::AlertDialog(const Prompts::Alert& alert, QWidget* parent)
    : QDialog(parent), chosen_(cancelButton(alert.buttons)), cancel_(chosen_) {
    setWindowTitle(QStringLiteral("Tolvane"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);

    auto* message = textLabel(alert.message, this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    if (!alert.informative.empty())
        layout->addWidget(textLabel(alert.informative, this));
    if (alert.textField) {
        field_ = new QLineEdit(QString::fromStdString(alert.textField->text), this);
        field_->setPlaceholderText(QString::fromStdString(alert.textField->placeholder));
        FocusStop::installRing(*field_, buttonRadius);
        // A field is clicked into to type.
        field_->setFocusPolicy(Qt::StrongFocus);
        if (alert.textField->width > 0)
            field_->setMinimumWidth(static_cast<int>(alert.textField->width));
        layout->addWidget(field_);
    }
    if (alert.suppression) {
        suppression_ = new QCheckBox(QString::fromStdString(*alert.suppression), this);
        FocusStop::installRing(*suppression_, buttonRadius);
        layout->addWidget(suppression_);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (std::size_t index = 0; index < alert.buttons.size(); ++index) {
        auto* button = new QPushButton(QString::fromStdString(alert.buttons[index]), this);
        button->setDefault(index == 0);
        button->setAutoDefault(index == 0);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 2 * buttonPadding);
        FocusStop::install(*button, buttonRadius);
        connect(button, &QPushButton::clicked, this, [this, index] {
            chosen_ = index;
            accept();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

QSize AlertDialog::sizeHint() const {
    // A word-wrapped label's own hint is a narrow guess of many lines; the dialog is at least
    // minimumWidth() wide, so its height is that of its texts wrapped at the width it gets.
    const int width = std::max(minimumWidth(), layout()->sizeHint().width());
    return {width, layout()->totalHeightForWidth(width)};
}

void AlertDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened by the application, often in answer to a press whose second tap would answer it.
    FocusHandoff::handOver(*this);
    // No button starts out focused: Return presses the default one and Escape cancels, until Tab
    // walks the buttons with the ring. A field takes the typing at once.
    if (field_)
        field_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

Prompts::Answer AlertDialog::answer() const {
    Prompts::Answer answer;
    answer.button = chosen_;
    answer.text = field_ ? field_->text().toStdString() : std::string();
    answer.suppressed = suppression_ && suppression_->isChecked();
    return answer;
}

Prompts::Answer AlertDialog::ask(const Prompts::Alert& alert, QWidget* parent) {
    AlertDialog dialog(alert, parent);
    dialog.exec();
    return dialog.answer();
}

void AlertDialog::reject() {
    chosen_ = cancel_;
    QDialog::reject();
}

} // namespace tolvane
