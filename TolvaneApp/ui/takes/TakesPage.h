#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"
#include "ui/controls/LocalDates.h"
#include "ui/controls/PageScroll.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace tolvane {

class ModelBridge;
class TakesColumn;
class TextKey;

/**
    The main window's page of finished takes: a header with the number of takes and their total
    running time and the "FILE MANAGER" key, then the column of take cards in a scroll area, or,
    with no takes yet, a short text on how to make the first. Everything it shows comes from the
    model through the bridge; each time the page comes on screen it lists the takes folder again.
    The desktop services open and reveal files for the take actions. GUI thread only; the bridge
    must outlive the page.
*/
class TakesPage : public QWidget {
public:
    TakesPage(ModelBridge& bridge, std::shared_ptr<DesktopServices> desktop,
              DateStyle dates = TimeZone::current(), QWidget* parent = nullptr);

    QLabel* summary() const { return summary_; }
    TextKey* fileManagerKey() const { return fileManagerKey_; }
    QScrollArea* scrollArea() const { return scroll_; }
    TakesColumn* column() const { return column_; }
    QWidget* emptyState() const { return empty_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::shared_ptr<AppModel> model_;
    QLabel* summary_;
    TextKey* fileManagerKey_;
    PageScroll* scroll_;
    TakesColumn* column_;
    QWidget* empty_;
};

} // namespace tolvane
