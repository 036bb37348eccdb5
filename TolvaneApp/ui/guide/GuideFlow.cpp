/*
 * Holds the guide's stage state and derives what the rig scene, plug panel and header show from
 * it. A rig's cable steps are path indices and cable_ indexes into them, so most queries fetch
 * cables() and range-check cable_ first. Stage changes go through enter and cable changes through
 * showCable, and each of them restarts the scene's time on the monotonic clock.
 */
#include "ui/guide/GuideFlow.h"

#include "model/AppModel.h"
#include "setup/SetupGuide.h"

#include <algorithm>

namespace tolvane {

std::optional<GuideStage> guideStageOf(int raw) {
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<GuideStage>(raw);
}

std::optional<GuidePage> guidePageOf(std::string_view raw) {
    if (raw == "basics")
        return GuidePage::basics;
    if (raw == "permissions")
        return GuidePage::permissions;
    return std::nullopt;
}

std::string_view rawValue(GuidePage page) {
    return page == GuidePage::basics ? "basics" : "permissions";
}

GuideFlow::GuideFlow(const Clock& clock, std::optional<std::string> rigID, int stage)
    : clock_(&clock), sceneStart_(clock.monotonicSeconds()) {
    if (!rigID)
        return;
    if (const Rig* found = SetupGuide::findRig(*rigID))
        rig_ = *found;
    // The stage applies whenever a rig id was given, even if no rig has that id; rig_ then stays
    // empty, so showsStagePanels stays false.
    stage_ = guideStageOf(stage).value_or(GuideStage::pick);
}

std::vector<std::int64_t> GuideFlow::cables() const {
    return rig_ ? rig_->cableSteps() : std::vector<std::int64_t>{};
}

std::optional<std::int64_t> GuideFlow::currentCable() const {
    const auto list = cables();
    if (stage_ != GuideStage::plug || cable_ < 0 || cable_ >= std::int64_t(list.size()))
        return std::nullopt;
    return list[cable_];
}

std::int64_t GuideFlow::sceneDone() const {
    if (const auto current = currentCable())
        return *current;
    // Outside the plug stage, or with cable_ out of range, every stop's cable counts as connected.
    return rig_ ? std::int64_t(rig_->path.size()) : 0;
}

std::string GuideFlow::nextStopName() const {
    const auto list = cables();
    if (!rig_ || cable_ < 0 || cable_ >= std::int64_t(list.size()))
        return {};
    // The cable leaving path stop list[cable_] goes into the stop after it; past the path's end
    // there is no name.
    const auto next = list[cable_] + 1;
    return next < std::int64_t(rig_->path.size()) ? rig_->path[next].name : std::string();
}

const Rig::Stop* GuideFlow::plugStop() const {
    const auto current = currentCable();
    return current ? &rig_->path[*current] : nullptr;
}

std::optional<RigScene> GuideFlow::scene(bool selected, const MeterLevels& levels) const {
    if (!showsStagePanels())
        return std::nullopt;
    return RigScene{*rig_,        currentCable(), sceneDone(), sceneSignal(stage_, selected, levels),
                    std::nullopt, sceneStart_};
}

std::array<StageMarkState, 4> GuideFlow::stageMarks() const {
    std::array<StageMarkState, 4> marks{};
    for (int kind = 0; kind < 4; ++kind)
        marks[kind] = {static_cast<GuideStage>(kind), int(stage_) >= kind, int(stage_) == kind};
    return marks;
}

std::string GuideFlow::closeTitle(bool didSetup) {
    return didSetup ? "Close" : "Skip setup";
}

double GuideFlow::sceneSignal(GuideStage stage, bool selected, const MeterLevels& levels) {
    if (stage == GuideStage::plug || !selected)
        return 0;
    const double peak = std::max(levels.left, levels.right);
    if (!(peak > -60))
        return 0;
    // Example: a peak of -15 dB gives x = 45/60 = 0.75 and a signal of 0.5625. Peaks above 0 clamp
    // to 1, while NaN and anything at or below -60 give 0.
    const double x = (std::min(peak, 0.0) + 60) / 60;
    return x * x;
}

void GuideFlow::pickRig(const Rig& rig) {
    rig_ = rig;
    cable_ = 0;
    // A rig without cables still enters plug; currentCable is then empty and plugStop returns
    // null.
    enter(GuideStage::plug);
}

void GuideFlow::openPage(int number) {
    page_ = number == 0 ? GuidePage::basics : GuidePage::permissions;
}

void GuideFlow::advanceCable() {
    if (!rig_)
        return;
    // On the last cable, or with no cables at all, the plug panel's key moves on to play.
    if (cable_ + 1 >= std::int64_t(cables().size()))
        enter(GuideStage::play);
    else
        showCable(cable_ + 1);
}

void GuideFlow::listenNext() {
    enter(GuideStage::level);
}

void GuideFlow::goBack() {
    switch (stage_) {
    case GuideStage::pick:
        break;
    case GuideStage::plug:
        if (cable_ >= 1)
            showCable(cable_ - 1);
        else
            enter(GuideStage::pick);
        break;
    case GuideStage::play:
        // Going back from play reopens the last cable, or index 0 when the rig has no cables.
        cable_ = std::max<std::int64_t>(std::int64_t(cables().size()) - 1, 0);
        enter(GuideStage::plug);
        break;
    case GuideStage::level:
        enter(GuideStage::play);
        break;
    }
}

void GuideFlow::enter(GuideStage stage) {
    // The listen panel's key and its own move can both ask for the level stage; only an entry
    // restarts the scene's time.
    if (stage == stage_)
        return;
    stage_ = stage;
    sceneStart_ = clock_->monotonicSeconds();
}

void GuideFlow::showCable(std::int64_t cable) {
    // Another cable's plug starts its push from the near end, not part-way through the last one's.
    cable_ = cable;
    sceneStart_ = clock_->monotonicSeconds();
}

void finishGuide(AppModel& model, const std::function<void()>& dismiss) {
    if (const auto source = model.selected())
        model.rememberChoice(*source);
    model.setDidSetup(true);
    if (dismiss)
        dismiss();
}

void skipSetup(AppModel& model, const std::function<void()>& dismiss) {
    model.setDidSetup(true);
    if (dismiss)
        dismiss();
}

} // namespace tolvane
