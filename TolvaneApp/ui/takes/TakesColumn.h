#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"
#include "ui/controls/LocalDates.h"
#include "ui/takes/KeyRow.h"
#include "ui/takes/KeyedView.h"
#include "ui/takes/TakeActions.h"
#include "ui/takes/TakeCardDrawing.h"

#include <QPixmap>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace tolvane {

class ModelBridge;

/**
    The takes page's column of take cards, one per take of the model in its order, 12 apart,
    22 from the sides. Only the cards on screen are built and painted, each from the model at paint
    time, so a folder of hundreds of takes costs what a screenful costs; a card that comes on
    screen asks the model for its overview. Clicks on a card's parts act on the model (the set
    shape plays from the clicked point); the menu key and a secondary click open the take menu.
    The keys are reached by Tab as well, card by card ("ON MIXCLOUD", Play or Pause, "MIXCLOUD",
    Share, More), and a screen reader finds each card as a list item with its keys (KeyedView).
    Lives in a scroll area, which gives it the viewport's width; its height follows the number of
    takes. Follows the model through the bridge. GUI thread only; the bridge must outlive the
    column.
*/
class TakesColumn : public KeyedView {
public:
    static constexpr double sideMargin = 22;
    static constexpr double bottomMargin = 12;
    static constexpr double spacing = 12;

    TakesColumn(ModelBridge& bridge, std::shared_ptr<DesktopServices> desktop, DateStyle dates,
                QWidget* parent = nullptr);

    /** The card of the take at `index`, in the column's pixels. */
    QRectF cardRect(int index) const;
    /** The index of the card under `point`; -1 between or outside cards. */
    int cardAt(QPointF point) const;
    /** Asks for the overviews of the cards that came on screen since the last call. */
    void checkVisible();

    QSize sizeHint() const override;

    int itemCount() const override;
    std::string itemId(int index) const override;
    PaintedItem item(int index) const override;
    void press(int index, int part) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void updateCardOnDeck();
    double columnHeight() const;
    /** The card under `point` with its state and layout, when there is one. */
    struct Hit {
        int index = -1;
        TakeCardState state;
        TakeCardLayout layout;
        CardPart part = CardPart::none;
        QPointF local;
    };
    Hit hitAt(QPointF point) const;
    Hit hitOn(int index) const;
    void act(const Hit& hit);
    void openMenu(int index, QPoint globalPosition);
    void performMenu(const Take& take, const TakeAction& action);
    void paintShape(QPainter& painter, const TakeCardState& state, const TakeCardLayout& layout);

    ModelBridge& bridge_;
    std::shared_ptr<AppModel> model_;
    std::shared_ptr<DesktopServices> desktop_;
    DateStyle dates_;
    std::set<std::filesystem::path> onScreen_;
    /** Shapes of takes not on the deck as painted last, by take: scrolling repaints them often. */
    struct CachedShape {
        TakeOverview overview;
        QSizeF size;
        QPixmap pixmap;
    };
    std::map<std::filesystem::path, CachedShape> shapes_;
    KeyRow::Press<CardPart> press_;
};

} // namespace tolvane
