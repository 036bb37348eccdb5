#include "ui/takes/TakeActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tolvane::TakeActions {
namespace {

bool isOnDeck(const AppModel& model, const Take& take) {
    return model.playing() && model.playing()->url == take.url;
}

} // namespace

void perform(const TakeAction& action, const Take& take, AppModel& model, DesktopServices& desktop) {
    using Verb = TakeAction::Verb;
    switch (action.verb) {
    case Verb::play:
        model.play(take);
        break;
    case Verb::openInPlayer:
        desktop.openFile(take.url);
        break;
    case Verb::showInFileManager:
        desktop.reveal({take.url});
        break;
    case Verb::copyFile:
        copyFileToClipboard(action.file);
        break;
    case Verb::mailFile:
        desktop.mailFile(action.file);
        break;
    case Verb::addToMusic:
        model.copyAfterTake(take.url, take.created, std::nullopt, true);
        break;
    case Verb::openOnMixcloud:
        desktop.openURL(action.page);
        break;
    case Verb::postToMixcloud:
        model.postToMixcloud(take);
        break;
    case Verb::exportAs:
        if (action.format)
            model.exportTake(take, *action.format);
        break;
    case Verb::trash:
        model.trashTake(take.url);
        break;
    }
}

void playFrom(AppModel& model, const Take& take, double fraction) {
    if (!isOnDeck(model, take))
        model.play(take);
    if (isOnDeck(model, take))
        model.seek(fraction);
}

void copyFileToClipboard(const std::filesystem::path& file) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file).string()));
    auto* data = new QMimeData;
    data->setUrls({url});
    // GNOME-family file managers paste only their own form.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace tolvane::TakeActions
