/*
 * Connects, disconnects and posts takes to Mixcloud as members of AppModel. Connecting runs the
 * browser sign-in as a background job, checking the product server's route first unless the user's
 * own app credentials are given. It reports back on the executor through a weak reference, so a
 * model that has gone is left alone. Posting reads the stored account from the keychain, connects
 * instead when there is none, and asks for a show name. It then builds a PostJob on the executor
 * and hands it to a background job that exports or copies the AAC file, tags it and uploads it.
 * exporting_ is checked before the prompt and again before the job starts, so a take already in a
 * job is not posted twice.
 */
#include "model/AppModel.h"

#include "model/DesktopMessages.h"
#include "model/ScratchFolder.h"
#include "model/TraceMessages.h"
#include "online/ErrorWords.h"
#include "online/MixcloudSignIn.h"
#include "platform/files/XdgFolders.h"
#include "support/TimeZone.h"
#include "takes/MixcloudPostName.h"
#include "takes/TakeExporter.h"
#include "takes/TakeTagging.h"

namespace tolvane {
namespace {

// Shown when the product server's sign-in route gave no answer within routeTimeout.
constexpr const char* routeNotAnswering =
    "Mixcloud cannot connect right now, because the Tolvane site did not answer. Try again later.";
// Shown for any failed sign-in except one that no browser took.
constexpr const char* didNotConnect =
    "Mixcloud did not connect. Press Connect again, then Authorize on the Mixcloud page in your browser.";
// Shown after a failed upload when the keychain no longer holds the account.
constexpr const char* signedOut =
    "Mixcloud signed Tolvane out. Connect again in Settings, then post the take again.";
// stillConnected and disconnectAgain wrap the keychain's failure text with its final period
// dropped, e.g. "Mixcloud is still connected: keyring locked. Unlock the keyring, then press
// Disconnect again."
constexpr const char* stillConnected = "Mixcloud is still connected: ";
constexpr const char* disconnectAgain = ". Unlock the keyring, then press Disconnect again.";
/** Seconds the product server's sign-in route has to answer. */
constexpr double routeTimeout = 4.0;
/** The share of a post's progress that making its AAC file takes, when it has to be exported. */
constexpr double exportShare = 0.2;

/** A sign-in no browser took is the desktop's failure, worded as the desktop's; any other is Mixcloud's. */
std::string connectFailure(const std::exception_ptr& error) {
    // Rethrowing is how the exception_ptr's type is tested; error must not be null, since
    // rethrowing a null exception_ptr is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const MixcloudSignIn::NoBrowser& noBrowser) {
        // The failure names the URL the browser should have opened and gives nothing installed as
        // its cause.
        const DesktopFailure failure{DesktopFailure::Action::openURL,
                                     {},
                                     noBrowser.url(),
                                     DesktopFailure::Cause::nothingInstalled,
                                     noBrowser.what()};
        return DesktopMessages::failed(failure, XdgFolders::home());
    } catch (...) {
        return didNotConnect;
    }
}

// Turns a keychain item into app credentials from its account and secret; no item gives nothing,
// so connectMixcloud then checks the product server's route.
std::optional<Mixcloud::App> appOf(const std::optional<KeychainAccess::Item>& item) {
    if (!item)
        return std::nullopt;
    return Mixcloud::App{item->account, item->secret};
}

/** Everything the post job needs, taken on the executor before it starts. */
struct PostJob {
    std::filesystem::path take;
    // Set when the take already has an AAC copy; the upload is then copied from it and not
    // exported.
    std::optional<std::filesystem::path> aacCopy;
    // File name of the upload inside the scratch folder.
    std::string uploadName;
    TakeTags tags;
    Mixcloud::Show show;
    // The account's token, sent with the upload.
    std::string token;
};

/** Makes the upload file in its own folder (gone once the post ends) and sends it; gives the show page. */
std::string runPost(const PostJob& job, Exporter& exporter, Tagger& tagger, MixcloudService& mixcloud,
                    const std::function<void(double)>& progress) {
    // Progress split: with an export, making the file fills the first 0.2 and the upload the
    // remaining 0.8, so an upload halfway reports 0.2 + 0.5 × 0.8 = 0.6; with a copy the upload
    // fills the whole range from 0.
    const double share = job.aacCopy ? 0 : exportShare;
    const ScratchFolder folder;
    const auto upload = folder.path() / job.uploadName;
    // A failed copy or export throws out of runPost, so nothing is tagged or sent.
    if (job.aacCopy)
        std::filesystem::copy_file(*job.aacCopy, upload);
    else
        exporter.exportTake(job.take, upload, ExportFormat::aac,
                            [&](double fraction) { progress(fraction * exportShare); });
    // The copy in the copies folder keeps its own tags: only the upload file carries the post's name.
    tagger.tagAudioFile(upload, job.tags);
    // Returns what the upload gives back: the show page that finishPost stores and opens.
    return mixcloud.upload(job.show, upload, job.token,
                           [&](double fraction) { progress(share + fraction * (1 - share)); });
}

} // namespace

// Ends on the executor with one of three results: an exception, worded by connectFailure; an empty
// account, meaning the route did not answer; or the signed-in account, whose username becomes the
// shown user.
void AppModel::connectMixcloud(std::optional<Mixcloud::App> app) {
    // A second sign-in would wait for a browser answer that the first one's listener takes.
    if (connectingMixcloud_)
        return;
    // Cleared when the completion runs, whatever the result, so Connect works again after a
    // failure.
    setConnectingMixcloud(true);
    // Nothing means the product server did not answer; with the user's own credentials it is not asked.
    services_.background->run(
        executor_,
        [mixcloud = services_.mixcloud, app]() -> std::optional<Mixcloud::Account> {
            if (!app && !mixcloud->routeIsLive(routeTimeout))
                return std::nullopt;
            return mixcloud->authorize(app);
        },
        [weak = weak_from_this()](const Outcome<std::optional<Mixcloud::Account>>& outcome) {
            // The weak reference lets the model go while the sign-in waits; a completion after
            // that does nothing.
            const auto model = weak.lock();
            if (!model)
                return;
            model->setConnectingMixcloud(false);
            if (!outcome.succeeded()) {
                model->trace([&] { return TraceMessages::mixcloudConnect(outcome.error()); });
                model->showError(connectFailure(outcome.error()));
            } else if (!outcome.value()) {
                model->trace([] { return TraceMessages::mixcloudRouteNotAnswering(); });
                model->showError(routeNotAnswering);
            } else {
                // A successful connect clears any earlier disconnect failure message.
                model->setMixcloudDisconnectFailure(std::nullopt);
                model->setMixcloudUser(outcome.value()->username);
            }
        });
}

// Reads the user's own app credentials stored under Mixcloud::appService; nothing when none are
// stored.
std::optional<Mixcloud::App> AppModel::storedMixcloudApp() const {
    return appOf(services_.keychain->read(std::string(Mixcloud::appService)));
}

// Removes only the account item; the app credentials under appService stay for the next connect.
void AppModel::disconnectMixcloud() {
    try {
        services_.keychain->remove(std::string(Mixcloud::accountService));
    } catch (const std::exception& failure) {
        trace([&] { return TraceMessages::mixcloudDisconnect(std::current_exception()); });
        std::string reason = failure.what();
        // The final period is dropped so the reason sits mid-sentence before disconnectAgain.
        if (reason.ends_with('.'))
            reason.pop_back();
        setMixcloudDisconnectFailure(stillConnected + reason + disconnectAgain);
        // The user stays shown as connected, since the account item may still be there.
        return;
    }
    setMixcloudDisconnectFailure(std::nullopt);
    setMixcloudUser(std::nullopt);
}

// Refuses a take already in a job, connects first when no account is stored, and otherwise asks
// for the show name before starting the post.
void AppModel::postToMixcloud(const Take& take) {
    if (exporting_.contains(take.url))
        return;
    const auto item = services_.keychain->read(std::string(Mixcloud::accountService));
    if (!item) {
        // The user posts again once connected.
        executor_.post([weak = weak_from_this(), app = storedMixcloudApp()] {
            if (const auto model = weak.lock())
                model->connectMixcloud(app);
        });
        return;
    }
    const Mixcloud::Account account{item->secret, item->account};
    const auto defaultName = TakeTagging::dayTitle(take.created, TimeZone::current());
    // The privacy setting is taken when the prompt opens, so changing it meanwhile does not change
    // this post.
    const bool unlisted = mixcloudPrivate_;
    askPostName(
        defaultName, unlisted,
        [weak = weak_from_this(), take, account, defaultName, unlisted](std::optional<std::string> entered) {
            const auto model = weak.lock();
            // A cancelled prompt gives no name, and the post stops there.
            if (!model || !entered)
                return;
            // The entered name, the default and the privacy setting give the final show name, with
            // a fresh random suffix drawn for each post.
            const auto name =
                MixcloudPostName::final(*entered, defaultName, unlisted, MixcloudPostName::randomSuffix());
            model->startPost(take, account, name, unlisted);
        });
}

// Builds the job on the executor, opens it with beginJob, and runs export, tagging and upload in
// the background; finishPost then runs on the executor.
void AppModel::startPost(const Take& take, const Mixcloud::Account& account, const std::string& name,
                         bool unlisted) {
    // Another job may have started while the prompt was open.
    if (exporting_.contains(take.url))
        return;
    const auto icon = services_.app->iconPNG();
    PostJob job;
    job.take = take.url;
    // aacCopy gives the take's existing AAC copy, if any, which spares the export.
    job.aacCopy = aacCopy(take.url);
    job.uploadName = TakeExporter::suggestedName(take.url, ExportFormat::aac);
    // The tags carry the DJ name, the Mixcloud username and the application icon; the title is
    // then replaced by the show name.
    job.tags = TakeTags::of(take.created, djName_, account.username, icon);
    job.tags.title = name;
    // The show has the single tag "DJ Mix" and carries the same icon.
    job.show = Mixcloud::Show{name, icon, {"DJ Mix"}, unlisted};
    job.token = account.token;
    // endJob in finishPost closes this job, on success and failure alike.
    beginJob(take.url);
    services_.background->run(
        executor_,
        [job = std::move(job), exporter = services_.exporter, tagger = services_.tagger,
         mixcloud = services_.mixcloud,
         progress = progressOf(take.url)] { return runPost(job, *exporter, *tagger, *mixcloud, progress); },
        [weak = weak_from_this(), take = take.url](const Outcome<std::string>& outcome) {
            if (const auto model = weak.lock())
                model->finishPost(take, outcome);
        });
}

// On success the show page is stored under the take's file name and opened; on failure the
// keychain is read again to tell a lost sign-in from an upload error.
void AppModel::finishPost(const std::filesystem::path& take, const Outcome<std::string>& result) {
    endJob(take);
    if (result.succeeded()) {
        // The map is copied, changed and set whole, so setMixcloudPages receives a new value.
        auto pages = mixcloudPages_;
        pages[take.filename().string()] = result.value();
        setMixcloudPages(std::move(pages));
        services_.desktop->openURL(result.value());
        return;
    }
    trace([&] { return TraceMessages::mixcloudUpload(result.error()); });
    const auto item = services_.keychain->read(std::string(Mixcloud::accountService));
    // A missing account item means the user was signed out; the shown user follows the keychain.
    setMixcloudUser(item ? std::optional(item->account) : std::nullopt);
    // With an account still there the upload error is worded; without one the user is told to
    // connect again.
    showError(mixcloudUser() ? ErrorWords::mixcloudUploadFailed(result.error()) : std::string(signedOut));
}

// Post is button 0 and Cancel button 1; the text field starts filled with the default name.
Prompts::Alert AppModel::postNameAlert(const std::string& defaultName, bool unlisted) {
    return Prompts::Alert{
        "Post to Mixcloud",
        unlisted
            ? "The show posts unlisted: anyone with the link can play it. Keep this name and Tolvane adds "
              "four random characters, which makes the link harder to guess."
            : "The show posts publicly on your Mixcloud profile.",
        {"Post", "Cancel"},
        Prompts::TextField{defaultName, defaultName, 290, 24}};
}

void AppModel::askPostName(const std::string& defaultName, bool unlisted,
                           std::function<void(std::optional<std::string>)> answer) {
    services_.prompts->alert(postNameAlert(defaultName, unlisted),
                             [answer = std::move(answer)](const Prompts::Answer& reply) {
                                 // Any button but Post, the first, answers nothing, which cancels
                                 // the post.
                                 answer(reply.button == 0 ? std::optional(reply.text) : std::nullopt);
                             });
}

} // namespace tolvane
