#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tolvane {

/**
    Stand-ins for the views that are built elsewhere and placed in the main window, each made the
    way the real view will be: the setup guide (given the model; "Skip Setup" marks setup done, as
    the guide's own skip does), the takes page and the inspector's takes list (given the model and
    the desktop services; both list the takes by name), and the settings pane (given the model).
    GUI thread only.
*/
class PendingGuide : public QWidget {
public:
    explicit PendingGuide(std::shared_ptr<AppModel> model, QWidget* parent = nullptr);
};

class PendingTakes : public QWidget {
public:
    PendingTakes(std::shared_ptr<AppModel> model, std::shared_ptr<DesktopServices> desktop,
                 QWidget* parent = nullptr);

    /** The takes' names as shown, newest first. */
    QStringList names() const;

private:
    void refresh();

    std::shared_ptr<AppModel> model_;
    QVBoxLayout* column_;
    QLabel* empty_;
    std::vector<QLabel*> labels_;
    Subscription subscription_;
};

class PendingSettings : public QWidget {
public:
    explicit PendingSettings(std::shared_ptr<AppModel> model, QWidget* parent = nullptr);
};

} // namespace tolvane
