/*
 * Shows the current source as a button face and builds its menu from a SourceMenuContent value
 * worked out from the model. The constructor computes content_ once and applies it. refresh()
 * recomputes it, returns when nothing differs, and otherwise reapplies, relabelling only when the
 * label or caption changed. Each click builds a new QMenu; while that menu is open, apply() closes
 * it if the content turned disabled, or else clears and refills it. Menu actions call the shared
 * model: entries and channel pairs directly, and "Detect Again" through a queued call that holds
 * only a weak reference.
 */
#include "ui/sources/SourceMenu.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/controls/FocusStop.h"
#include "ui/paint/Symbols.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QActionGroup>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace tolvane {
namespace {

// The compact face is one row of name, gap and chevron; the other face stacks nameFont over
// captionFont with captionGap between them.
constexpr FontSpec compactNameFont{FontFace::system, 14, FontWeight::semibold};
constexpr double chevronSize = 9;
constexpr double compactGap = 5;
constexpr FontSpec nameFont{FontFace::system, 13, FontWeight::semibold};
constexpr FontSpec captionFont = TextStyles::caption;
constexpr double captionGap = 1;
constexpr FontSpec entryTitleFont = TextStyles::body;
constexpr FontSpec entryDetailFont{FontFace::system, 11};

/** What SourceMenuInput::of() reads. */
std::vector<AppModel::Field> menuFields() {
    using Field = AppModel::Field;
    // The fields the bridge watches to call refresh(); a model change outside this list does not
    // recompute the content by itself.
    return ViewFields::joined({Field::sources, Field::recorder, Field::detecting, Field::selectionIsManual},
                              ViewFields::sourceName, ViewFields::sourceChannelCount,
                              ViewFields::selectedFirstChannel);
}

QFontMetricsF metrics(const FontSpec& style) {
    return QFontMetricsF(Fonts::font(style));
}

/**
    A detected source as a menu item of one or two lines. Widget items get the menu's mouse
    events themselves: the row marks itself as the menu's active item on hover and triggers its
    action on a click; the keyboard reaches it through the menu as any item.
*/
class SourceEntryRow final : public QWidget {
public:
    // The action and the row are both parented to the same menu; the row keeps a plain pointer
    // back to its action.
    SourceEntryRow(QWidgetAction* action, SourceMenuEntry entry, QWidget* parent)
        : QWidget(parent), action_(action), entry_(std::move(entry)) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        // A screen reader gets the title alone when there are no reasons, otherwise the title and
        // the reasons as "title, detail".
        setAccessibleName(entry_.detail.isEmpty() ? entry_.title : entry_.title + ", " + entry_.detail);
    }

    // Width is the wider of the two lines and height is their sum, plus padding on both sides;
    // with no detail line only the title font counts.
    QSize sizeHint() const override {
        double width = metrics(entryTitleFont).horizontalAdvance(entry_.title);
        double height = metrics(entryTitleFont).height();
        if (!entry_.detail.isEmpty()) {
            width = std::max(width, metrics(entryDetailFont).horizontalAdvance(entry_.detail));
            height += metrics(entryDetailFont).height();
        }
        return QSizeF(width + 2 * padding.width(), height + 2 * padding.height()).toSize();
    }

protected:
    // Making the action active lets keyboard moves in the menu start from the hovered row, and
    // makes paintEvent highlight it.
    void enterEvent(QEnterEvent*) override {
        if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
            menu->setActiveAction(action_);
        update();
    }
    void leaveEvent(QEvent*) override { update(); }
    // Acts on release and only when the release lands inside the row, so pressing and then
    // dragging off the row chooses nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        action_->trigger();
        // The row handled the click instead of the menu, so the menu is closed here.
        if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
            menu->close();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto* menu = qobject_cast<QMenu*>(parentWidget());
        // Hovering and keyboard selection both highlight the row, so the two paths look the same.
        const bool active = underMouse() || (menu && menu->activeAction() == action_);
        if (active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            // Inset by 2 horizontally and 1 vertically, so the rounded highlight sits inside the
            // row.
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 3, 3);
        }
        const QColor text = active ? palette().color(QPalette::HighlightedText) : Palette::chalk();
        const QColor detail = active ? text : Palette::grey();
        // The title's baseline is the top padding plus its ascent; the detail line starts one
        // title-line height lower.
        double y = padding.height();
        painter.setFont(Fonts::font(entryTitleFont));
        painter.setPen(text);
        painter.drawText(QPointF(padding.width(), y + metrics(entryTitleFont).ascent()), entry_.title);
        if (!entry_.detail.isEmpty()) {
            y += metrics(entryTitleFont).height();
            painter.setFont(Fonts::font(entryDetailFont));
            painter.setPen(detail);
            painter.drawText(QPointF(padding.width(), y + metrics(entryDetailFont).ascent()), entry_.detail);
        }
    }

private:
    // Fusion starts an item's text after its check column: the rows line up with the plain items.
    static constexpr QSizeF padding{28, 3};

    // Owned by the menu, as the row is.
    QWidgetAction* action_;
    SourceMenuEntry entry_;
};

} // namespace

// model_ shares ownership of the model, so the action lambdas can keep it; the bridge is only
// borrowed.
SourceMenu::SourceMenu(ModelBridge& bridge, bool compact, QWidget* parent)
    : QAbstractButton(parent), model_(bridge.model().shared_from_this()), compact_(compact) {
    // Around the name and chevron only: the compact button may be wider than what it shows.
    FocusStop::install(*this, [this] { return FocusStop::Shape{labelRect(), 4}; });
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &SourceMenu::showMenu);
    // Any change in the watched fields recomputes the content; refresh() ignores changes that
    // leave it equal.
    bridge.watch(this, menuFields(), [this] { refresh(); });
    content_ = SourceMenuContent::of(SourceMenuInput::of(*model_));
    // The first apply always relabels, so the initial size hints reach the layout through
    // updateGeometry().
    apply(true);
}

void SourceMenu::refresh() {
    SourceMenuContent content = SourceMenuContent::of(SourceMenuInput::of(*model_));
    if (content == content_)
        return;
    // Only the label and caption feed the size hints; other changes repaint without asking the
    // layout to recompute.
    const bool relabel = content.label != content_.label || content.caption != content_.caption;
    content_ = std::move(content);
    apply(relabel);
}

void SourceMenu::apply(bool relabel) {
    setEnabled(content_.enabled);
    setAccessibleName(content_.label);
    // The tooltip is rebuilt on every apply, because the help text, the label and whether the
    // label is cut may all have changed.
    showHelp();
    if (relabel)
        updateGeometry();
    update();
    // open_ is a QPointer, so it is null once the menu has closed and deleted itself.
    if (open_) {
        if (!content_.enabled) {
            open_->close();
        } else {
            // The open menu is refilled in place so it follows the model, for example as detection
            // finds sources; the old actions are removed first.
            open_->clear();
            populate(*open_);
        }
    }
}

void SourceMenu::populate(QMenu& menu) {
    for (const SourceMenuEntry& entry : content_.entries) {
        auto* action = new QWidgetAction(&menu);
        // A name is shown as it is: an "&" in it is no keyboard mnemonic.
        action->setText(QString(entry.title).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setDefaultWidget(new SourceEntryRow(action, entry, &menu));
        // Captures the shared model rather than this, so the choice is still recorded through the
        // model the action holds.
        connect(action, &QAction::triggered, this,
                [model = model_, ref = entry.ref] { model->rememberChoice(ref); });
        menu.addAction(action);
    }
    // Shown only when there are no entries; it is disabled so it cannot be chosen.
    if (content_.emptyText)
        menu.addAction(*content_.emptyText)->setEnabled(false);
    // With fewer than three channels, channelPairs is empty and neither the separator nor the
    // submenu appears.
    if (!content_.channelPairs.empty()) {
        menu.addSeparator();
        QMenu* channels = menu.addMenu(QStringLiteral("Channels"));
        // In an exclusive group, checking one pair unchecks the others on screen; the model is
        // told only the new first channel.
        auto* group = new QActionGroup(channels);
        group->setExclusive(true);
        for (const ChannelPair& pair : content_.channelPairs) {
            QAction* action = channels->addAction(pair.title);
            action->setCheckable(true);
            action->setChecked(pair.chosen);
            group->addAction(action);
            connect(action, &QAction::triggered, this,
                    [model = model_, first = pair.first] { model->setFirstChannel(first); });
        }
    }
    menu.addSeparator();
    // Holds a weak reference and posts the detection to the event loop, so the triggered handler
    // returns first and a model already destroyed is skipped.
    connect(menu.addAction(QStringLiteral("Detect Again")), &QAction::triggered, this,
            [model = std::weak_ptr<AppModel>(model_)] {
                // Not waited for: the detection shows up through the model's fields as it runs.
                QMetaObject::invokeMethod(
                    qApp,
                    [model] {
                        if (const auto alive = model.lock())
                            alive->detectSources(true);
                    },
                    Qt::QueuedConnection);
            });
    // openWindow_ is read when the item fires, so a hook set after the menu was built still
    // applies; with no hook set, the item does nothing.
    connect(menu.addAction(QStringLiteral("Setup\u2026")), &QAction::triggered, this, [this] {
        if (openWindow_)
            openWindow_(QStringLiteral("guide"));
    });
}

void SourceMenu::showMenu() {
    // Deletes a previous menu that is still open, so only one exists at a time; if it has already
    // closed, open_ is null and the delete does nothing.
    delete open_;
    open_ = new QMenu(this);
    // The menu deletes itself on close, which clears open_ through the QPointer.
    open_->setAttribute(Qt::WA_DeleteOnClose);
    populate(*open_);
    // Opens just below the button's bottom-left corner.
    open_->popup(mapToGlobal(QPoint(0, height())));
}

QString SourceMenu::shownLabel() const {
    if (!compact_)
        return content_.label;
    // The room for the name is the width minus the gap and the chevron, never negative: a width of
    // 120 leaves 120 - 5 - 9 = 106.
    return metrics(compactNameFont)
        .elidedText(content_.label, Qt::ElideRight, std::max(0.0, width() - compactGap - chevronSize));
}

QRectF SourceMenu::labelRect() const {
    if (!compact_)
        return QRectF(rect());
    const QFontMetricsF name = metrics(compactNameFont);
    // Spans the shown name plus the gap and chevron, capped at the button's width, so the empty
    // part of a wide compact button takes no focus ring.
    return {0, 0, std::min<double>(width(), name.horizontalAdvance(shownLabel()) + compactGap + chevronSize),
            static_cast<double>(height())};
}

QSize SourceMenu::minimumSizeHint() const {
    if (!compact_)
        return sizeHint();
    // The name gives way to the row's other parts: at least its first letter stays, then "…".
    const QFontMetricsF name = metrics(compactNameFont);
    // The first character followed by "…", such as "M…"; an empty label leaves only "…".
    const QString least = content_.label.left(1) + QChar(0x2026);
    return QSizeF(name.horizontalAdvance(least) + compactGap + chevronSize, name.height())
        .toSize()
        .grownBy({0, 0, 1, 1});
}

void SourceMenu::resizeEvent(QResizeEvent* event) {
    // The width decides how the label is cut, so the tooltip is reworked on every resize.
    QAbstractButton::resizeEvent(event);
    showHelp();
}

void SourceMenu::showHelp() {
    // A name cut short is there in full where the pointer rests on it, and for a screen reader.
    const bool cut = shownLabel() != content_.label;
    // A cut label gives the full name on the first line and the help text on the second.
    setToolTip(cut ? content_.label + QLatin1Char('\n') + content_.help : content_.help);
}

QSize SourceMenu::sizeHint() const {
    if (compact_) {
        // The compact hint is the whole name, the gap and the chevron, one line high.
        const QFontMetricsF name = metrics(compactNameFont);
        return QSizeF(name.horizontalAdvance(content_.label) + compactGap + chevronSize, name.height())
            .toSize()
            .grownBy({0, 0, 1, 1});
    }
    const QFontMetricsF name = metrics(nameFont);
    const QFontMetricsF caption = metrics(captionFont);
    // The other face takes the wider of name and caption, with their heights stacked and
    // captionGap between.
    const double width =
        std::max(name.horizontalAdvance(content_.label), caption.horizontalAdvance(content_.caption));
    return QSizeF(width, name.height() + captionGap + caption.height()).toSize().grownBy({0, 0, 1, 1});
}

void SourceMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (compact_) {
        const QFontMetricsF name = metrics(compactNameFont);
        // One line: a name longer than the room ends in an ellipsis.
        const QString label = shownLabel();
        const double textWidth = name.horizontalAdvance(label);
        const double middle = height() / 2.0;
        painter.setFont(Fonts::font(compactNameFont));
        painter.setPen(Palette::chalk());
        // Placing the baseline half of (ascent - descent) below the middle centres the glyphs
        // vertically in the row.
        painter.drawText(QPointF(0, middle + (name.ascent() - name.descent()) / 2), label);
        // The chevron follows the drawn text width, so it sits right after a cut name rather than
        // at the button's edge.
        Symbols::paint(painter, Symbol::chevronUpChevronDown,
                       QRectF(textWidth + compactGap, middle - chevronSize / 2, chevronSize, chevronSize),
                       Palette::grey());
        return;
    }
    const QFontMetricsF name = metrics(nameFont);
    const QFontMetricsF caption = metrics(captionFont);
    painter.setFont(Fonts::font(nameFont));
    painter.setPen(Palette::chalk());
    // Both lines are right-aligned: each starts at the width minus its own advance.
    painter.drawText(QPointF(width() - name.horizontalAdvance(content_.label), name.ascent()),
                     content_.label);
    painter.setFont(Fonts::font(captionFont));
    painter.setPen(Palette::grey());
    painter.drawText(QPointF(width() - caption.horizontalAdvance(content_.caption),
                             name.height() + captionGap + caption.ascent()),
                     content_.caption);
}

} // namespace tolvane
