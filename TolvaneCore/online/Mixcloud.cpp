/*
 * Reads the two Mixcloud keychain items into plain records, and decides whether an address is a
 * show page on the configured web origin. The page check parses both addresses and compares
 * scheme, user, password, host and port.
 */
#include "online/Mixcloud.h"

#include "online/UrlReference.h"
#include "support/TextCase.h"

namespace tolvane {
namespace {

/** The port an https address uses, written or not. */
std::string httpsPort(const UrlReference::Authority& authority) {
    return authority.port && !authority.port->empty() ? *authority.port : "443";
}

} // namespace

std::optional<Mixcloud::App> Mixcloud::App::read(Keychain& keychain) {
    const auto item = keychainRead(keychain, appService);
    if (!item)
        return std::nullopt;
    return App{item->account, item->secret};
}

std::optional<Mixcloud::Account> Mixcloud::Account::read(Keychain& keychain) {
    const auto item = keychainRead(keychain, accountService);
    if (!item)
        return std::nullopt;
    // The order is the reverse of App's: the item's secret becomes the token and its account name
    // the user name.
    return Account{item->secret, item->account};
}

bool Mixcloud::isShowPage(std::string_view url, const Endpoints& endpoints) {
    const auto page = UrlReference::parse(url);
    const auto web = UrlReference::parse(endpoints.web);
    if (!page || !web || !page->scheme || !page->authority || !web->authority)
        return false;
    const auto& at = *page->authority;
    // The scheme and the host are compared case-blind, but only the page's scheme is checked; the
    // web origin's scheme is not.
    return TextCase::lowercased(*page->scheme) == "https" && !at.user && !at.password &&
           TextCase::lowercased(at.host) == TextCase::lowercased(web->authority->host) &&
           httpsPort(at) == httpsPort(*web->authority);
}

} // namespace tolvane
