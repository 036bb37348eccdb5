#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"
#include "ui/controls/LocalDates.h"
#include "ui/takes/KeyRow.h"
#include "ui/takes/KeyedView.h"
#include "ui/takes/TakesListRow.h"

#include <memory>

namespace tolvane {

class ModelBridge;

/**
    The inspector's compact list of every take, one row per take in the model's order (all built
    at once): when it was made, its size and rate, a bar while it exports, its duration and keys to
    play or pause it, export it and show it in the file manager; a secondary click opens the take
    menu. The keys are reached by Tab as well, row by row, and a screen reader finds each row as a
    list item with its keys (KeyedView). With no takes it is one line of advice. Repaints when the
    model's takes, playback, recorder or exports change, told by the bridge. GUI thread only; the
    bridge must outlive the list.
*/
class TakesList : public KeyedView {
public:
    TakesList(ModelBridge& bridge, std::shared_ptr<DesktopServices> desktop,
              DateStyle dates = TimeZone::current(), QWidget* parent = nullptr);

    /** The row of the take at `index`, in the list's pixels. */
    QRectF rowRect(int index) const;

    QSize sizeHint() const override;

    int itemCount() const override;
    std::string itemId(int index) const override;
    PaintedItem item(int index) const override;
    void press(int index, int part) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Hit {
        int index = -1;
        TakesListRow row;
        TakesListRowLayout layout;
        RowPart part = RowPart::none;
    };
    Hit hitAt(QPointF point) const;
    Hit hitOn(int index) const;
    void act(const Hit& hit);
    void openMenu(int index, QPoint globalPosition);
    double listHeight() const;
    void refresh();

    ModelBridge& bridge_;
    std::shared_ptr<AppModel> model_;
    std::shared_ptr<DesktopServices> desktop_;
    DateStyle dates_;
    KeyRow::Press<RowPart> press_;
};

} // namespace tolvane
