/*
 * Runs update checks and turns their results into alerts. startUpdateChecks arms a repeating due
 * test and one delayed first test. Each due test posts a quiet check only when checks are on, no
 * take records, no user check is in progress and the stored last-check date is at least
 * updateCheckInterval old. Quiet and user-asked checks both go through runUpdateCheck, which runs
 * the service in the background, turns a thrown error into Failed, traces a Rejected feed and then
 * calls its continuation. presentUpdateResult picks the alert through UpdateAlert; a quiet check
 * shows only an available release.
 */
#include "model/AppModel.h"

#include "model/TraceMessages.h"
#include "support/TextCase.h"
#include "support/TextTrim.h"

#include <chrono>
#include <type_traits>

namespace tolvane {
namespace {

constexpr const char* couldNotCheck = "Tolvane could not check for updates";

/** The alert of each result, or nothing where a quiet check shows none. */
struct UpdateAlert {
    // A reference to the version string held by presentUpdateResult, so an UpdateAlert must not
    // outlive that call.
    const std::string& bundleVersion;
    bool userInitiated;

    std::optional<Prompts::Alert> operator()(const UpdateCheck::Available& available) const {
        // The trimmed notes lead the text, followed by a blank line; empty notes add nothing, so
        // the text then starts with "You have".
        const auto notes = TextTrim::trimmed(available.feed.notes);
        return Prompts::Alert{
            "Tolvane " + available.feed.version.description + " is available",
            (notes.empty() ? "" : notes + "\n\n") + "You have " + bundleVersion +
                ". Download saves the new AppImage through your browser. Move it to ~/Applications, "
                "replacing the old copy, when no take is recording.",
            {"Download", "Later"},
            std::nullopt};
    }
    std::optional<Prompts::Alert> operator()(const UpdateCheck::NeedsNewerSystem& needs) const {
        return userOnly("Tolvane " + needs.feed.version.description + " needs Linux " +
                            needs.feed.minimumSystemVersion.description,
                        "This computer can keep using Tolvane " + bundleVersion + ".");
    }
    std::optional<Prompts::Alert> operator()(const UpdateCheck::Failed& failed) const {
        // The reason gets its first letter uppercased and a period before "Try again later.".
        return userOnly(couldNotCheck, TextCase::uppercasedFirst(failed.reason) + ". Try again later.");
    }
    std::optional<Prompts::Alert> operator()(const UpdateCheck::Rejected&) const {
        // The problem itself goes to the trace only.
        return userOnly(couldNotCheck, "Try again later.");
    }
    std::optional<Prompts::Alert> operator()(const UpdateCheck::UpToDate&) const {
        return userOnly("Tolvane is up to date", "You have the newest version, " + bundleVersion + ".");
    }

    // Every result but an available release goes through here, so a quiet check gets no alert for
    // any of them.
    std::optional<Prompts::Alert> userOnly(std::string message, std::string informative) const {
        if (!userInitiated)
            return std::nullopt;
        return Prompts::Alert{std::move(message), std::move(informative), {"OK"}, std::nullopt};
    }
};

bool failedOrRejected(const UpdateCheck& result) {
    return std::holds_alternative<UpdateCheck::Failed>(result.outcome) ||
           std::holds_alternative<UpdateCheck::Rejected>(result.outcome);
}

} // namespace

void AppModel::startUpdateChecks() {
    if (isSample_)
        return;
    // The repeating test holds the model weakly and so does not keep it alive.
    setUpdateTimer(executor_.repeating(updateDueTestInterval, [weak = weak_from_this()] {
        if (const auto model = weak.lock())
            model->checkForUpdatesIfDue();
    }));
    // The first test holds the model strongly and is detached, so the model stays alive until that
    // test has run.
    executor_.postAfter(firstUpdateDueTest, [model = shared_from_this()] { model->checkForUpdatesIfDue(); })
        .detach();
}

void AppModel::checkForUpdatesIfDue() {
    if (!checksForUpdates_ || recorder_ || checkingForUpdates_)
        return;
    // With no stored date, the distant past makes the check due at once.
    const auto last = services_.preferences->date(lastUpdateCheckKey).value_or(distantPast);
    // The elapsed time is measured in seconds, as a double, against updateCheckInterval.
    if (std::chrono::duration<double>(clock_.now() - last).count() < updateCheckInterval)
        return;
    executor_.post([weak = weak_from_this()] {
        if (const auto model = weak.lock())
            model->checkForUpdatesQuietly();
    });
}

void AppModel::checkForUpdatesQuietly() {
    runUpdateCheck([](AppModel& model, const UpdateCheck& result) {
        // A failed or rejected quiet check records no date, so the next due test tries again
        // instead of waiting a whole interval.
        if (failedOrRejected(result))
            return;
        model.persist(lastUpdateCheckKey, model.clock_.now());
        // A release found while a take records waits for the next day's check.
        if (!model.recorder_)
            model.presentUpdateResult(result, false);
    });
}

void AppModel::checkForUpdates() {
    if (checkingForUpdates_)
        return;
    // The flag blocks a second user check, and a quiet check in checkForUpdatesIfDue, until this
    // one answers.
    setCheckingForUpdates(true);
    runUpdateCheck([](AppModel& model, const UpdateCheck& result) {
        model.setCheckingForUpdates(false);
        // A user check records its date even when it failed, unlike the quiet one.
        model.persist(lastUpdateCheckKey, model.clock_.now());
        model.presentUpdateResult(result, true);
    });
}

void AppModel::runUpdateCheck(std::function<void(AppModel&, const UpdateCheck&)> then) {
    services_.background->run(
        executor_,
        [updates = services_.updates, version = services_.app->version(), build = services_.app->build()] {
            return updates->run(version, build);
        },
        [weak = weak_from_this(), then = std::move(then)](const Outcome<UpdateCheck>& outcome) {
            const auto model = weak.lock();
            if (!model)
                return;
            // The service answers every failure as a result; anything it throws counts as one.
            const auto result =
                outcome.succeeded()
                    ? outcome.value()
                    : UpdateCheck{UpdateCheck::Failed{TraceMessages::description(outcome.error())}};
            // A rejected feed's problem goes to the trace only; its alert says no more than "Try
            // again later.".
            if (const auto* rejected = std::get_if<UpdateCheck::Rejected>(&result.outcome))
                model->trace([&] { return TraceMessages::updateFeedIgnored(rejected->problem); });
            then(*model, result);
        });
}

void AppModel::presentUpdateResult(const UpdateCheck& result, bool userInitiated) {
    const auto version = services_.app->version();
    // std::visit calls the UpdateAlert operator that matches the held alternative.
    auto alert = std::visit(UpdateAlert{version, userInitiated}, result.outcome);
    if (!alert)
        return;
    std::optional<std::string> download;
    if (const auto* available = std::get_if<UpdateCheck::Available>(&result.outcome))
        download = available->feed.url;
    services_.prompts->alert(std::move(*alert),
                             [desktop = services_.desktop, download](const Prompts::Answer& answer) {
                                 // Button 0 is "Download"; "Later" opens nothing, and the "OK" of
                                 // the other alerts finds no link.
                                 if (download && answer.button == 0)
                                     desktop->openURL(*download);
                             });
}

} // namespace tolvane
