/*
 * Turns each control of the settings pane into a model call. A switch, a segment index, a text or
 * a button press is routed by the row's item, or the button's action, to one AppModel setter or
 * command. The functions keep no state and write the model at once. An item that does not belong
 * to the function's kind falls through and nothing happens. Only press reaches past the model,
 * through the host's desktop services and window opener; either may be absent, and then that press
 * does nothing.
 */
#include "ui/settings/SettingsActions.h"

#include "online/ProductSite.h"
#include "online/UrlReference.h"
#include "recorder/TolvanePaths.h"

#include <filesystem>
#include <system_error>

namespace tolvane {
namespace {

/** A page opens only when its address reads as a URL; otherwise nothing happens. */
void openPage(const SettingsHost& host, std::string_view path) {
    const auto address = ProductSite::page(path);
    // Two checks come first: the address must parse as a URL and a desktop must be present. If
    // either fails, the press is dropped without a message.
    if (UrlReference::parse(address) && host.desktop)
        host.desktop->openURL(address);
}

} // namespace

void SettingsActions::setSwitch(AppModel& model, SettingsItem item, bool on) {
    switch (item) {
    case SettingsItem::addToMusic:
        return model.setAddToMusic(on);
    case SettingsItem::revealAfterTake:
        return model.setRevealAfterTake(on);
    case SettingsItem::mixcloudUnlisted:
        return model.setMixcloudPrivate(on);
    case SettingsItem::autoPick:
        return model.setAutoPick(on);
    case SettingsItem::hotkey:
        return model.setHotkeyEnabled(on);
    case SettingsItem::confirmStop:
        return model.setConfirmStop(on);
    case SettingsItem::urlControl:
        return model.setAllowsURLControl(on);
    case SettingsItem::trayItem:
        return model.setShowsMenuBarItem(on);
    case SettingsItem::openAtLogin:
        // The login item, not the switch, is the truth: a refused change springs back.
        return model.setOpensAtLogin(on);
    case SettingsItem::deckMotion:
        return model.setDeckMotion(on);
    case SettingsItem::checksForUpdates:
        return model.setChecksForUpdates(on);
    // Items that carry another kind of control (segments, text, buttons, notes) can reach this
    // switch too, and are dropped here.
    default:
        return;
    }
}

void SettingsActions::pickSegment(AppModel& model, SettingsItem item, std::size_t segment) {
    // Index 0 maps to CAF and 1 to WAV, the order in which the format row lists its segments; 2 or
    // more is ignored. For the copy row the index reads copySegments directly, so 0 means no copy
    // and 3 means FLAC.
    if (item == SettingsItem::takeFormat && segment < 2)
        model.setFormat(segment == 1 ? TakeFormat::wav : TakeFormat::caf);
    else if (item == SettingsItem::takeCopy && segment < SettingsContent::copySegments.size())
        model.setTakeCopy(SettingsContent::copySegments[segment]);
}

void SettingsActions::editText(AppModel& model, SettingsItem item, std::string text) {
    if (item == SettingsItem::djName)
        model.setDjName(std::move(text));
}

void SettingsActions::press(AppModel& model, SettingsAction action, const SettingsHost& host) {
    switch (action) {
    case SettingsAction::chooseMusicFolder:
        return model.chooseMusicInbox();
    case SettingsAction::chooseTakesFolder:
        return model.chooseTakesFolder();
    case SettingsAction::showTakesFolder:
        if (host.desktop) {
            // As the takes page's key does: the default folder comes with the first take only.
            std::error_code ignored;
            // The error is discarded, so a failed creation still goes on to ask the desktop to
            // open the folder.
            std::filesystem::create_directories(model.takesFolder(), ignored);
            host.desktop->openFolder(model.takesFolder());
        }
        return;
    case SettingsAction::resetTakesFolder:
        return model.setTakesFolder(TolvanePaths::takes());
    case SettingsAction::connectMixcloud:
        // The connection uses the app stored in the model; the pane supplies none of its own.
        return model.connectMixcloud(model.storedMixcloudApp());
    case SettingsAction::disconnectMixcloud:
        return model.disconnectMixcloud();
    case SettingsAction::forgetChoices:
        return model.forgetSourceChoices();
    case SettingsAction::runSetup:
        if (host.openWindow)
            host.openWindow("guide");
        return;
    case SettingsAction::checkForUpdates:
        return model.checkForUpdates();
    case SettingsAction::readPrivacy:
        return openPage(host, ProductSite::privacyPath);
    case SettingsAction::readTerms:
        return openPage(host, ProductSite::termsPath);
    }
}

} // namespace tolvane
