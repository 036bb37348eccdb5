#pragma once

#include "model/AppModel.h"
#include "ui/settings/SettingsActions.h"
#include "ui/settings/SettingsContent.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class ModelBridge;
class SettingsRowView;

/**
    The settings pane: one column of titled sections ("Recording", "Mixcloud", "Source",
    "Controls", "App") in which every stored setting can be changed; SettingsContent says what each
    row shows. It keeps no settings of its own: every control writes the model at once, and every
    change of a field the pane shows redraws it through the bridge once the event loop turns,
    however many fields moved. Dialogs go through the model's prompts; folders and pages open
    through the host's desktop services. It sets no margins or background: its host places it,
    usually in a scroll area, and gives it its width. Rows made anew when a section changes its
    shape keep the keyboard: the same control has the focus again, or, where another stands in its
    place (Disconnect for Connect) or none does (Reset), the keyboard waits there until Tab.

    The host says whether the desktop let the global hot key be registered (setHotkeyAvailable()
    when that changes) and which version the build carries. GUI thread only, which must be the
    model's executor; the pane holds the model, and the bridge must outlive the pane.
*/
class SettingsPane : public QWidget {
public:
    SettingsPane(ModelBridge& bridge, SettingsHost host, std::optional<std::string> version,
                 QWidget* parent = nullptr);
    ~SettingsPane() override;

    void setHotkeyAvailable(bool available);

    /** The row of `item` as shown now; null while it is not shown. */
    SettingsRowView* row(SettingsItem item) const;
    /** The section headers as shown now, in order. */
    std::vector<QString> headers() const;

private:
    void refresh();
    void rebuild(const std::vector<SettingsSection>& sections);
    void connectRow(SettingsRowView& view);

    ModelBridge& bridge_;
    std::shared_ptr<AppModel> model_;
    SettingsHost host_;
    SettingsInputs inputs_;
    std::vector<SettingsSection> shown_;
    std::vector<SettingsRowView*> rows_;
    std::vector<QLabel*> headers_;
    QVBoxLayout* column_;
};

} // namespace tolvane
