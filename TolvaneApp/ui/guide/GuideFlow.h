#pragma once

#include "model/MeterLevels.h"
#include "setup/Rig.h"
#include "support/Clock.h"
#include "ui/guide/RigSceneDrawing.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class AppModel;

/** The guide's stages in order; a stage counts as reached once the current one is at least it. */
enum class GuideStage { pick = 0, plug = 1, play = 2, level = 3 };

/** The side pages that open over any stage. */
enum class GuidePage { basics, permissions };

/** The stage of a raw value 0 to 3; none outside. */
std::optional<GuideStage> guideStageOf(int raw);
/** The page of "basics" or "permissions"; none for any other text. */
std::optional<GuidePage> guidePageOf(std::string_view raw);
std::string_view rawValue(GuidePage page);

/** One stage mark of the header: the stage it stands for, and how it is drawn. */
struct StageMarkState {
    GuideStage kind;
    bool reached;
    bool current;

    bool operator==(const StageMarkState&) const = default;
};

/**
    The setup guide's presentation state and its moves: which rig, which stage, which cable of the
    rig's cables to plug, which side page. It derives what the guide hands the rig scene and the plug
    panel, and the header's state. The window shows it; every move but the page's runs inside the
    stage spring (stageSpringResponse, stageSpringDamping).

    The scene's time counts from the entry into the current stage or the move to another cable, on
    the monotonic clock, so the plug and the pulses move however often the window is rebuilt. Main thread
   only; copyable.
*/
class GuideFlow {
public:
    static constexpr double stageSpringResponse = 0.5;
    static constexpr double stageSpringDamping = 0.85;

    /**
        Without `rigID` the guide opens on the picker whatever `stage` says; with one it opens on
        that rig (none when no rig has the id) at the stage of `stage`, the picker when that is out
        of range. Neither is given by the windows; the snapshot renderer gives both.
    */
    explicit GuideFlow(const Clock& clock, std::optional<std::string> rigID = std::nullopt, int stage = 0);

    const std::optional<Rig>& rig() const { return rig_; }
    GuideStage stage() const { return stage_; }
    /** Index into cables(), not into the rig's path. */
    std::int64_t cable() const { return cable_; }
    const std::optional<GuidePage>& page() const { return page_; }

    /** The chosen rig's cables to plug, as path indices; none without a rig. */
    std::vector<std::int64_t> cables() const;
    /** The path index of the cable being plugged: only in the plug stage, with the index in range. */
    std::optional<std::int64_t> currentCable() const;
    /** The scene draws the cables leaving stops below this index as connected. */
    std::int64_t sceneDone() const;
    /** The name of the stop the current cable goes into; empty when there is none. */
    std::string nextStopName() const;
    /** The stop whose cable the plug panel shows; null when no cable is current. */
    const Rig::Stop* plugStop() const;
    /** The scene and a stage panel show; otherwise the picker does. */
    bool showsStagePanels() const { return rig_ && stage_ != GuideStage::pick; }
    /** The monotonic time, in seconds, at which the current stage or cable came: the scene's start. */
    double sceneStart() const { return sceneStart_; }

    /**
        The rig scene the guide shows above its stage panel, with the selected source's signal and
        the time of the stage's entry; none while the picker shows.
    */
    std::optional<RigScene> scene(bool selected, const MeterLevels& levels) const;

    /** The Back key is visible and enabled. */
    bool canGoBack() const { return stage_ != GuideStage::pick; }
    std::array<StageMarkState, 4> stageMarks() const;
    /** The header's trailing key: "Close" once setup was done, "Skip setup" before. */
    static std::string closeTitle(bool didSetup);

    /**
        The signal strength the scene shows, 0 to 1, growing with the square of the louder channel's
        level above -60 dB; 0 in the plug stage and without a selected source.
    */
    static double sceneSignal(GuideStage stage, bool selected, const MeterLevels& levels);

    /** The picker's pick: the rig, its first cable, the plug stage (also for a rig without cables). */
    void pickRig(const Rig& rig);
    /** The picker's links: the basics page for 0, the permissions page for any other number. */
    void openPage(int number);
    void closePage() { page_.reset(); }
    /** The plug panel's key: the next cable, or the play stage after the last; nothing without a rig. */
    void advanceCable();
    /** The listen panel's key, and its own move once the source was heard. */
    void listenNext();
    /** The Back key: cable by cable back through the plug stage, the rig staying chosen. */
    void goBack();

private:
    void enter(GuideStage stage);
    void showCable(std::int64_t cable);

    const Clock* clock_;
    std::optional<Rig> rig_;
    GuideStage stage_ = GuideStage::pick;
    std::int64_t cable_ = 0;
    std::optional<GuidePage> page_;
    double sceneStart_ = 0;
};

/**
    The level panel's FINISH: remembers the selected source, if any, marks setup as done, then
    `dismiss`es the guide's window (which does nothing when the guide fills the main window).
*/
void finishGuide(AppModel& model, const std::function<void()>& dismiss);
/** "Skip setup" or "Close": marks setup as done and dismisses; no source is remembered. */
void skipSetup(AppModel& model, const std::function<void()>& dismiss);

} // namespace tolvane
