/*
 * Keeps a play button's enabled state, opacity and tool tip in step with the model, and plays the
 * newest take on a click. The bridge calls refresh() when takes, recorder or starting change. The
 * constructor's own call gives face_ the value face() relies on.
 */
#include "ui/controls/PlayLastTakeButton.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/style/Palette.h"

namespace tolvane {

PlayLastTakeButton::PlayLastTakeButton(ModelBridge& bridge, QWidget* parent)
    : SymbolButton(Symbol::playFill, Palette::lime(), 15, {34, 34}, parent),
      model_(bridge.model().shared_from_this()) {
    setAccessibleName(QStringLiteral("Play the Last Take"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The newest take is looked up at the press, not at construction.
        if (const auto take = model_->newestTake())
            model_->play(*take);
    });
    bridge.watch(this, {AppModel::Field::takes, AppModel::Field::recorder, AppModel::Field::starting},
                 [this] { refresh(); });
    refresh();
}

void PlayLastTakeButton::refresh() {
    const PlayLastTakeFace face = PlayLastTakeFace::of(model_->newestTake().has_value(),
                                                       model_->recorder().has_value(), model_->starting());
    // An unchanged face leaves the widget's state and tool tip untouched.
    if (face_ == face)
        return;
    face_ = face;
    setEnabled(face.enabled);
    setOpacity(face.opacity);
    setToolTip(face.help);
}

} // namespace tolvane
