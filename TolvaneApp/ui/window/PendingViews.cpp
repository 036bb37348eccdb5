/*
 * Builds simple views for the setup guide, the takes list and the settings pane, each given the
 * shared model. Only the takes view keeps state: it observes the model's takes field and rebuilds
 * its labels on each change. The guide's one button writes back to the model. The desktop services
 * handed to the takes view are not kept.
 */
#include "ui/window/PendingViews.h"

#include "ui/style/Palette.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// Makes a wrapping grey label. Plain text format keeps a message or take name that contains markup
// characters from being read as rich text.
QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::grey());
    label->setPalette(palette);
    return label;
}

} // namespace

PendingGuide::PendingGuide(std::shared_ptr<AppModel> model, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(78, 60, 78, 60);
    column->setSpacing(16);
    column->addStretch(1);
    auto* text = note(QStringLiteral("The setup guide opens here on the first run."), this);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    auto* skip = new QPushButton(QStringLiteral("Skip Setup"), this);
    // The lambda holds its own copy of the shared model, so a click reaches the model after the
    // constructor's argument is gone.
    connect(skip, &QPushButton::clicked, this, [model] { model->setDidSetup(true); });
    column->addWidget(skip, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

PendingTakes::PendingTakes(std::shared_ptr<AppModel> model, std::shared_ptr<DesktopServices>, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), column_(new QVBoxLayout(this)),
      empty_(note(QStringLiteral("No takes yet."), this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    column_->setAlignment(Qt::AlignTop);
    column_->addWidget(empty_);
    // Later updates come from this observer, and the refresh below fills the list from takes
    // already in the model.
    subscription_ = model_->observe(AppModel::Field::takes, [this] { refresh(); });
    refresh();
}

QStringList PendingTakes::names() const {
    QStringList names;
    for (const auto* label : labels_)
        names << label->text();
    return names;
}

// Deletes every name label and adds fresh ones in the model's order, below the empty note. The
// note shows only when the model has no takes.
void PendingTakes::refresh() {
    qDeleteAll(labels_);
    labels_.clear();
    for (const Take& take : model_->takes()) {
        auto* name = new QLabel(QString::fromStdString(take.name()), this);
        name->setTextFormat(Qt::PlainText);
        column_->addWidget(name);
        labels_.push_back(name);
    }
    empty_->setVisible(model_->takes().empty());
}

PendingSettings::PendingSettings(std::shared_ptr<AppModel>, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(note(QStringLiteral("The settings open here."), this));
}

} // namespace tolvane
