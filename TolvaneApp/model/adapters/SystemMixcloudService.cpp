/*
 * Connects the model's Mixcloud port to the core's MixcloudExchange, MixcloudSignIn and
 * MixcloudUpload. Each blocking call gets the shared HTTP client, the keychain and the endpoints
 * fixed at construction. The constructor supplies a browser opener when none is given.
 */
#include "model/adapters/SystemMixcloudService.h"

#include "model/adapters/SystemDesktopServices.h"
#include "online/MixcloudExchange.h"
#include "online/MixcloudUpload.h"

namespace tolvane {

SystemMixcloudService::SystemMixcloudService(std::shared_ptr<HttpClient> http,
                                             std::shared_ptr<Keychain> keychain,
                                             Mixcloud::Endpoints endpoints,
                                             MixcloudSignIn::OpenBrowser openBrowser)
    : http_(std::move(http)), keychain_(std::move(keychain)), endpoints_(std::move(endpoints)),
      openBrowser_(std::move(openBrowser)) {
    // The default opener opens the page through xdg-open on the calling thread. openInBrowser
    // throws when no browser takes the page, so a returned true only follows a page that opened.
    if (!openBrowser_)
        // The sign-in counts an opener that throws as a browser that did not open, and says why.
        openBrowser_ = [](const std::string& url) {
            SystemDesktopServices::openInBrowser(url);
            return true;
        };
}

bool SystemMixcloudService::routeIsLive(double timeoutSeconds) {
    // Probes the endpoints' server with the caller's timeout, through the shared client.
    return MixcloudExchange::routeIsLive(endpoints_.server, *http_, timeoutSeconds);
}

Mixcloud::Account SystemMixcloudService::authorize(const std::optional<Mixcloud::App>& app) {
    return MixcloudSignIn::authorizeAndWait(*http_, *keychain_, openBrowser_, app, endpoints_);
}

std::string SystemMixcloudService::upload(const Mixcloud::Show& show, const std::filesystem::path& audio,
                                          const std::string& token, std::function<void(double)> progress) {
    // The progress callback moves into the core upload, and this object keeps no copy.
    return MixcloudUpload::uploadShow(show, audio, token, std::move(progress), *http_, *keychain_,
                                      endpoints_);
}

} // namespace tolvane
