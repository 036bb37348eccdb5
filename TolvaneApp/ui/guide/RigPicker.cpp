/*
 * Builds the rig picker. It makes one RigTile per rig of SetupGuide::rigs(), split into two rows
 * by RigTiles::firstRowCount, plus two links that pass 0 or 1 to the open callback. Each tile
 * paints itself in paintContent() from the same fixed metrics that sizeHint() adds up, so the
 * height it asks for is the height of what it draws. The enter and leave handlers keep the hover
 * flag, which only changes colours. A press hands the tile's own copy of the rig to the pick
 * callback.
 */
#include "ui/guide/RigPicker.h"

#include "setup/SetupGuide.h"
#include "ui/guide/GearArt.h"
#include "ui/guide/GuideLabel.h"
#include "ui/guide/RigTiles.h"
#include "ui/guide/TextLink.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tolvane {
namespace {

constexpr double cornerRadius = 12;
constexpr double pictureHeight = 100;
constexpr double pictureInset = 16;
constexpr double textInset = 12;
constexpr double padTop = 22;
constexpr double padBottom = 16;
constexpr double pictureToText = 12;
constexpr double nameToNote = 3;
const FontSpec nameFont{FontFace::system, 15, FontWeight::semibold};

// Uses the same font the painter is given, so the heights measured here match the drawn text.
double lineHeight(const FontSpec& spec) {
    return QFontMetricsF(Fonts::font(spec)).height();
}

} // namespace

RigTile::RigTile(const Rig& rig, std::function<void(const Rig&)> pick, QWidget* parent)
    : KeyPress(parent, cornerRadius), rig_(rig), pick_(std::move(pick)) {
    setAccessibleName(QString::fromStdString(rig_.title));
    setAttribute(Qt::WA_Hover);
    // Tiles widen to share their row but keep the height from sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (pick_)
            pick_(rig_);
    });
}

QSize RigTile::sizeHint() const {
    // The height is the stacked parts: top padding, the 100-high picture, the gap, one line of the
    // name font, the gap, one caption line and bottom padding. It is rounded up to whole pixels.
    const double height = padTop + pictureHeight + pictureToText + lineHeight(nameFont) + nameToNote +
                          lineHeight(TextStyles::caption) + padBottom;
    return {180, static_cast<int>(std::ceil(height))};
}

QSize RigTile::minimumSizeHint() const {
    // A tile may narrow to 120 but keeps its full natural height.
    return {120, sizeHint().height()};
}

void RigTile::paintContent(QPainter& painter, QSizeF size) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    // Hovered, the card is the panel colour; otherwise it is ink at 60% opacity.
    painter.fillPath(
        card, hovered_ ? Palette::panel() : [] {
            QColor ink = Palette::ink();
            ink.setAlphaF(0.6f);
            return ink;
        }());

    const QRectF picture(pictureInset, padTop, size.width() - 2 * pictureInset, pictureHeight);
    // save() and restore() undo the translation, so the text below is placed in card coordinates.
    painter.save();
    painter.translate(picture.topLeft());
    GearArt::gearPicture(RigTiles::shownGear(rig_), true, picture.size()).paint(painter);
    painter.restore();

    const double nameTop = picture.bottom() + pictureToText;
    const QRectF text(textInset, nameTop, size.width() - 2 * textInset, lineHeight(nameFont));
    painter.setFont(Fonts::font(nameFont));
    painter.setPen(hovered_ ? Palette::lime() : Palette::chalk());
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(rig_.shortName));
    painter.setFont(Fonts::font(TextStyles::caption));
    painter.setPen(Palette::grey());
    painter.drawText(
        QRectF(textInset, text.bottom() + nameToNote, text.width(), lineHeight(TextStyles::caption)),
        Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(rig_.note));
}

void RigTile::enterEvent(QEnterEvent* event) {
    // The base class handles the event first, and the flag then only changes what paintContent()
    // draws.
    KeyPress::enterEvent(event);
    hovered_ = true;
    update();
}

void RigTile::leaveEvent(QEvent* event) {
    KeyPress::leaveEvent(event);
    hovered_ = false;
    update();
}

RigPicker::RigPicker(std::function<void(const Rig&)> pick, std::function<void(int)> open, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);

    auto* title = guideLabel(QStringLiteral("What do you mix on?"),
                             {FontFace::alternate, 34, FontWeight::bold}, Palette::chalk(), false, this);
    column->addSpacing(18);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(guideLabel(QStringLiteral("Pick the picture closest to your setup."), TextStyles::body,
                                 Palette::grey(), false, this),
                      0, Qt::AlignHCenter);

    auto* grid = new QVBoxLayout;
    grid->setSpacing(14);
    grid->setContentsMargins(56, 28, 56, 0);
    // The catalogue is read once by reference, while each tile stores its own copy of its rig.
    const auto& rigs = SetupGuide::rigs();
    // Indices below `first` go in the top row and the rest in the lower one. For example, if it
    // returns 3 for five rigs, tiles 0–2 sit on top and 3–4 below.
    const std::size_t first = RigTiles::firstRowCount(rigs.size());
    QHBoxLayout* rows[2] = {new QHBoxLayout, new QHBoxLayout};
    for (std::size_t i = 0; i < rigs.size(); ++i) {
        auto* tile = new RigTile(rigs[i], pick, this);
        tiles_.push_back(tile);
        // Every tile gets stretch 1, so the tiles of a row share its width equally.
        rows[i < first ? 0 : 1]->addWidget(tile, 1);
    }
    for (auto* row : rows) {
        row->setSpacing(14);
        grid->addLayout(row);
    }
    column->addLayout(grid);
    column->addStretch(1);
    column->addSpacing(12);

    auto* links = new QHBoxLayout;
    links->setSpacing(22);
    // The stretches on both sides centre the two links.
    links->addStretch(1);
    const QString titles[2] = {QStringLiteral("Levels, interfaces, hum"), QStringLiteral("Permissions")};
    for (int number = 0; number < 2; ++number) {
        auto* link = new TextLink(titles[number], TextStyles::body, Palette::grey(), this);
        // Each link captures its own number by value, so link 0 opens the basics page and link 1
        // the permissions page.
        connect(link, &QAbstractButton::clicked, this, [open, number] {
            if (open)
                open(number);
        });
        links_[number] = link;
        links->addWidget(link);
    }
    links->addStretch(1);
    column->addLayout(links);
}

} // namespace tolvane
