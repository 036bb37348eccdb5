// The takes folder, the takes list and the overviews: the members of AppModel that store the
// folder, list it, load each take's overview once in the background, and show and trash takes.

#include "model/AppModel.h"

#include "model/TraceMessages.h"

namespace tolvane {

void AppModel::saveTakesFolder() {
    if (isSample_)
        return;
    // The default folder is not stored, so that the default applies wherever it moves.
    services_.takes->saveTakesFolder(takesFolderIsDefault() ? std::nullopt : std::optional(takesFolder_));
    if (!resolvedTakesFolder_ || !(resolvedTakesFolder_->url == takesFolder_)) {
        // The access opened at start-up is given up for good once another folder is chosen.
        if (resolvedTakesFolder_ && resolvedTakesFolder_->accessing)
            services_.takes->release(*resolvedTakesFolder_);
        resolvedTakesFolder_.reset();
    }
    reloadTakes();
}

void AppModel::chooseTakesFolder() {
    services_.prompts->chooseFolder({"", "", takesFolder_},
                                    [weak = weak_from_this()](std::optional<std::filesystem::path> picked) {
                                        const auto model = weak.lock();
                                        if (model && picked)
                                            model->setTakesFolder(std::move(*picked));
                                    });
}

void AppModel::reloadTakes() {
    if (isSample_)
        return;
    std::optional<std::filesystem::path> recording;
    if (recorder_)
        recording = recorder_->path;
    setTakes(services_.takes->list(takesFolder_, recording));
}

void AppModel::loadOverview(const Take& take) {
    if (isSample_ || overviews_.contains(take.url) || readingOverviews_.contains(take.url))
        return;
    auto reading = readingOverviews_;
    reading.insert(take.url);
    setReadingOverviews(std::move(reading));
    services_.background->run(
        executor_, [takes = services_.takes, take] { return takes->loadOverview(take); },
        [weak = weak_from_this(), take](Outcome<TakeOverview> outcome) {
            const auto model = weak.lock();
            if (!model)
                return;
            auto reading = model->readingOverviews_;
            reading.erase(take.url);
            model->setReadingOverviews(std::move(reading));
            if (!outcome.succeeded()) {
                // Nothing is kept, so a later request tries again.
                model->trace([&] { return TraceMessages::overviewCannotRead(take.name()); });
                return;
            }
            auto overviews = model->overviews_;
            overviews.insert_or_assign(take.url, std::move(outcome.value()));
            model->setOverviews(std::move(overviews));
        });
}

void AppModel::showTakesFolder() {
    std::error_code ignored;
    std::filesystem::create_directories(takesFolder_, ignored);
    if (const auto newest = newestTake())
        services_.desktop->reveal({newest->url});
    else
        services_.desktop->openFolder(takesFolder_);
}

std::optional<Take> AppModel::newestTake() const {
    const Take* newest = nullptr;
    for (const auto& take : takes_)
        if (!newest || take.created > newest->created)
            newest = &take;
    return newest ? std::optional(*newest) : std::nullopt;
}

void AppModel::trashTake(const std::filesystem::path& take) {
    if (playing_ && playing_->url == take)
        stopPlayback();
    try {
        services_.desktop->trash(take);
    } catch (const std::exception& failure) {
        showError(std::string(failure.what()) + " The take is still in your takes folder.");
        return;
    }
    reloadTakes();
}

} // namespace tolvane
