/*
 * Builds the guide's two side pages as static widgets: the basics page and the permissions page.
 * Both share one column shape: a bold title, then one entry per item, each a headline over grey
 * wrapped body text, and a closing stretch. The basics come from the catalogue passed in, in its
 * order. The permissions come from a two-row table built into the program, which `rows()` also
 * exposes.
 */
#include "ui/guide/GuidePages.h"

#include "ui/guide/GuideLabel.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QVBoxLayout>

#include <array>

namespace tolvane {
namespace {

const FontSpec titleFont{FontFace::alternate, 26, FontWeight::bold};

// Plain string literals in static storage, so the span that `rows()` returns stays valid for the
// whole run.
constexpr std::array<PermissionsPage::Row, 2> permissionRows{{
    {"Microphone",
     "Linux needs no permission for audio inputs, an audio interface included, so there is nothing to "
     "allow. If an input delivers silence, check in the sound settings that it is there and not muted, "
     "that \"pactl list short sources\" in a terminal lists it, and that a sandbox Tolvane runs in "
     "(Flatpak, Snap) gives it the sound server."},
    {"System Audio Recording",
     "Needed only to record a DJ app or a DAW on this computer without a cable. Linux needs no "
     "permission for it. If the app is playing and Tolvane hears nothing, check that it plays through "
     "the sound server and is not muted."},
}};

// The margins are 34 at the sides and 44 at the top; the bottom varies, 30 for the basics page and
// 0 for the permissions page.
QVBoxLayout* pageColumn(QWidget* page, int spacing, int bottom) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(34, 44, 34, bottom);
    column->setSpacing(spacing);
    return column;
}

/** A question or permission over its wrapped text. */
QVBoxLayout* entry(const QString& title, const QString& text, QWidget* page) {
    // Created without a parent; the caller's `addLayout` adopts it, while the labels belong to
    // `page`.
    auto* stack = new QVBoxLayout;
    stack->setSpacing(6);
    stack->addWidget(guideLabel(title, TextStyles::headline, Palette::chalk(), true, page));
    stack->addWidget(guideLabel(text, TextStyles::body, Palette::grey(), true, page));
    return stack;
}

} // namespace

BasicsPage::BasicsPage(std::span<const SetupGuide::Basic> basics, QWidget* parent) : QWidget(parent) {
    auto* column = pageColumn(this, 24, 30);
    column->addWidget(
        guideLabel(QStringLiteral("Levels, interfaces, hum"), titleFont, Palette::chalk(), false, this));
    // Question and answer are converted by pointer and byte count, so they need no terminating
    // null.
    for (const auto& basic : basics)
        column->addLayout(entry(QString::fromUtf8(basic.question.data(), qsizetype(basic.question.size())),
                                QString::fromUtf8(basic.answer.data(), qsizetype(basic.answer.size())),
                                this));
    // Pushes the entries to the top when the page is taller than they need.
    column->addStretch(1);
}

std::span<const PermissionsPage::Row> PermissionsPage::rows() {
    return permissionRows;
}

PermissionsPage::PermissionsPage(QWidget* parent) : QWidget(parent) {
    auto* column = pageColumn(this, 22, 0);
    column->addWidget(guideLabel(QStringLiteral("Permissions"), titleFont, Palette::chalk(), false, this));
    for (const auto& row : rows())
        column->addLayout(entry(QString::fromUtf8(row.title), QString::fromUtf8(row.text), this));
    column->addStretch(1);
}

} // namespace tolvane
