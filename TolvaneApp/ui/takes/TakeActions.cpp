/*
 * Carries out take actions by sending each verb to the model or the desktop services. It also
 * handles Copy File: it writes the clipboard, reads it back, and shows a note or an error
 * depending on the result.
 */
#include "ui/takes/TakeActions.h"

#include "model/DesktopMessages.h"
#include "platform/files/XdgFolders.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

namespace tolvane::TakeActions {
namespace {

bool isOnDeck(const AppModel& model, const Take& take) {
    // Matched by URL, so a take is on the deck only while something plays and its url is the
    // take's.
    return model.playing() && model.playing()->url == take.url;
}

/** Shows `note` by the pointer while the window in front has the focus: taking it back hides a tip. */
void showNote(const QString& note) {
    if (QGuiApplication::focusWindow() != nullptr) {
        QToolTip::showText(QCursor::pos(), note);
        return;
    }
    // A menu that just closed leaves no window with the focus until its own window takes it back.
    auto* once = new QObject(QGuiApplication::instance());
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, once, [once, note](QWindow* window) {
        // Disconnecting at once means a second focus change before the deferred delete cannot show
        // the note again.
        QObject::disconnect(qGuiApp, nullptr, once, nullptr);
        once->deleteLater();
        // A focus change to no window shows nothing.
        if (window != nullptr)
            QToolTip::showText(QCursor::pos(), note);
    });
}

QUrl addressOf(const std::filesystem::path& file) {
    // Made absolute first, so a relative path resolves against the current folder rather than
    // giving a relative file URL.
    return QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file).string()));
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
        tellCopied(copyFileToClipboard(action.file), action.file, model);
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
        // An exportAs with no format does nothing.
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

bool copyFileToClipboard(const std::filesystem::path& file) {
    const QUrl url = addressOf(file);
    // QClipboard::setMimeData takes ownership of the data.
    auto* data = new QMimeData;
    data->setUrls({url});
    // GNOME-family file managers paste only their own form.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    // Read back because the clipboard can refuse the data. holdsFile builds the same absolute URL
    // for the comparison.
    return holdsFile(clipboard->mimeData(), file);
}

bool holdsFile(const QMimeData* data, const std::filesystem::path& file) {
    // Equal only to a list holding exactly that one URL, so an empty list or extra files fail.
    return data != nullptr && data->urls() == QList<QUrl>{addressOf(file)};
}

std::string copiedNote(const std::filesystem::path& file) {
    return "Copied " + file.filename().string() + ". Paste it into a folder, a chat or a mail.";
}

void tellCopied(bool held, const std::filesystem::path& file, AppModel& model) {
    // By the pointer, which is where the menu entry was chosen.
    if (held)
        showNote(QString::fromStdString(copiedNote(file)));
    else
        model.showError(DesktopMessages::clipboardRefused(file, XdgFolders::home()));
}

} // namespace tolvane::TakeActions
