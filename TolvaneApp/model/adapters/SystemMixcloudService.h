#pragma once

#include "model/ports/MixcloudService.h"
#include "online/Mixcloud.h"
#include "online/MixcloudSignIn.h"
#include "platform/keychain/Keychain.h"
#include "platform/net/HttpClient.h"

#include <memory>

namespace tolvane {

/**
    The core's Mixcloud client for the model: the product server's liveness probe, the browser
    sign-in and the upload over one HTTP client and the keychain, all blocking on the calling
    thread (the model's background runner). The sign-in shows its page in the user's browser
    through xdg-open unless another opener is given, and hears xdg-open's answer as the desktop
    services do: with no browser it ends at once with MixcloudSignIn::NoBrowser. It and a refused
    upload change the keychain's "Tolvane Mixcloud" item. Tests pass their own endpoints.
*/
class SystemMixcloudService final : public MixcloudService {
public:
    SystemMixcloudService(std::shared_ptr<HttpClient> http, std::shared_ptr<Keychain> keychain,
                          Mixcloud::Endpoints endpoints = {}, MixcloudSignIn::OpenBrowser openBrowser = {});

    bool routeIsLive(double timeoutSeconds) override;
    Mixcloud::Account authorize(const std::optional<Mixcloud::App>& app) override;
    std::string upload(const Mixcloud::Show& show, const std::filesystem::path& audio,
                       const std::string& token, std::function<void(double)> progress) override;

private:
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<Keychain> keychain_;
    Mixcloud::Endpoints endpoints_;
    MixcloudSignIn::OpenBrowser openBrowser_;
};

} // namespace tolvane
