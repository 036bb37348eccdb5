/*
 * Builds the cable stage from a PlugPanelContent computed once in the constructor. The stage has
 * an optional connector picture, then the heading with either the two sockets or a detail line,
 * then a default PanelKey that runs the advance callback. Below them is a link that opens the
 * notes popup. The helpers in the anonymous namespace create the socket columns, the arrow and the
 * popup as child widgets. showNotes() keeps at most one popup open, tracked through a QPointer,
 * which drops to null once the popup deletes itself on close.
 */
#include "ui/guide/PlugPanel.h"

#include "ui/guide/GearArt.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuideLabel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/TextLink.h"
#include "ui/paint/Symbols.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

const FontSpec headingFont{FontFace::alternate, 30, FontWeight::bold};
const FontSpec socketFont{FontFace::condensed, 24, FontWeight::bold};
constexpr int socketBox = 24;

/** A socket name at the bottom of its 24-pixel box, the gear it sits on under it. */
QWidget* socketColumn(const PlugPanelContent::Socket& socket, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* name = guideLabel(QString::fromStdString(socket.socket), socketFont, Palette::lime(), false, box);
    // The fixed height with bottom alignment puts both socket names on one line, matching the
    // arrow's box of the same 24 pixels.
    name->setFixedHeight(socketBox);
    name->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    column->addWidget(name);
    column->addWidget(
        guideLabel(QString::fromStdString(socket.gear), TextStyles::caption, Palette::grey(), false, box));
    // The stretch holds the name and gear at the top when the column is given extra height.
    column->addStretch(1);
    return box;
}

/** The arrow between the sockets, centred in a box as high as theirs. */
QWidget* arrow(QWidget* parent) {
    // The 13-point symbol is painted at twice the pixels with a device pixel ratio of 2, so it
    // stays sharp on high-density screens.
    QPixmap symbol(QSize(13, 13) * 2);
    symbol.setDevicePixelRatio(2);
    symbol.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it finishes before the pixmap is handed to
        // the label.
        QPainter painter(&symbol);
        Symbols::paint(painter, Symbol::arrowRight, QRectF(0, 0, 13, 13), Palette::lime());
    }
    auto* label = new QLabel(parent);
    label->setPixmap(symbol);
    label->setFixedSize(13, socketBox);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

/** The notes: each label in its colour, right-aligned, beside the rig's text, in a 560-wide popup. */
QWidget* notesPopup(const std::vector<PlugPanelContent::Note>& notes, QWidget* parent) {
    // As a Qt::Popup it is a top-level window that closes when the user clicks elsewhere. Deletion
    // on close then clears the panel's QPointer, which lets showNotes() open the popup again.
    auto* popup = new QWidget(parent, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAutoFillBackground(true);
    QPalette palette = popup->palette();
    palette.setColor(QPalette::Window, Palette::panel());
    popup->setPalette(palette);
    popup->setFixedWidth(560);
    auto* grid = new QGridLayout(popup);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    QColor text = Palette::chalk();
    // The rig's text is chalk at 85% opacity, while each label keeps the full colour of its tone.
    text.setAlphaF(0.85f);
    const FontSpec labelFont{FontFace::system, 12, FontWeight::medium};
    for (int row = 0; row < int(notes.size()); ++row) {
        auto* label = guideLabel(QString::fromStdString(notes[row].label), labelFont,
                                 colourOf(notes[row].labelTone), false, popup);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(
            guideLabel(QString::fromStdString(notes[row].text), TextStyles::callout, text, true, popup), row,
            1, Qt::AlignTop);
    }
    // Only the text column takes spare width, and the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    return popup;
}

} // namespace

PlugPanel::PlugPanel(const Rig& rig, const Rig::Stop* stop, const std::string& next,
                     std::function<void()> advance, QWidget* parent)
    : QWidget(parent), content_(PlugPanelContent::of(rig, stop, next)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(30);
    // Without a cable there is no connector picture, and the texts start at the row's left edge.
    if (content_.plug) {
        auto* plug = new GuideCanvas(
            [plugKind = *content_.plug](QSizeF size) {
                DrawList list;
                GearArt::drawPlug(list, plugKind, QRectF(QPointF(0, 0), size));
                return list;
            },
            this);
        plug->setFixedSize(70, 116);
        row->addWidget(plug, 0, Qt::AlignVCenter);
    }
    // Stretches above and below centre the texts on the connector.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addStretch(1);
    texts->addWidget(
        guideLabel(QString::fromStdString(content_.heading), headingFont, Palette::chalk(), false, this));
    if (content_.plug) {
        auto* sockets = new QHBoxLayout;
        sockets->setSpacing(12);
        sockets->addWidget(socketColumn(content_.from, this), 0, Qt::AlignTop);
        sockets->addWidget(arrow(this), 0, Qt::AlignTop);
        sockets->addWidget(socketColumn(content_.to, this), 0, Qt::AlignTop);
        sockets->addStretch(1);
        texts->addLayout(sockets);
    } else {
        texts->addWidget(guideLabel(QString::fromStdString(content_.detail), TextStyles::body,
                                    Palette::grey(), false, this));
    }
    texts->addStretch(1);
    row->addLayout(texts);
    row->addStretch(1);
    row->addSpacing(20);
    key_ = new PanelKey(QString::fromStdString(content_.keyTitle), Palette::lime(), std::move(advance), this);
    // Marked as default, so the guide passes Return and Enter to this key.
    key_->setDefault(true);
    row->addWidget(key_, 0, Qt::AlignVCenter);
    column->addLayout(row, 1);

    notesLink_ = new TextLink(QStringLiteral("Good to know"), TextStyles::body, Palette::grey(), this);
    notesLink_->setAlignment(Qt::AlignLeft);
    // The link spans the panel's width with its text on the left, which makes its x the panel's
    // left edge.
    notesLink_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(notesLink_, &QAbstractButton::clicked, this, &PlugPanel::showNotes);
    column->addWidget(notesLink_);
    column->addSpacing(22);
}

void PlugPanel::showNotes() {
    // A click while the popup is still open does nothing.
    if (notes_)
        return;
    notes_ = notesPopup(content_.notes, this);
    // A window's own size takes no account of wrapped lines: its height comes from them here.
    notes_->setFixedHeight(notes_->layout()->totalHeightForWidth(notes_->width()));
    // Anchored on the link row's top edge, its bottom padding included, as the row's width allows.
    const QPoint rowTop = mapToGlobal(QPoint(notesLink_->x(), notesLink_->y()));
    // This subtracts the height fixed just above, so the popup's bottom meets the link and the
    // popup opens upward over the panel.
    notes_->move(rowTop.x(), rowTop.y() - notes_->height());
    notes_->show();
}

} // namespace tolvane
