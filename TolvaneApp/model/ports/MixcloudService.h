#pragma once

#include "online/Mixcloud.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tolvane {

/**
    The Mixcloud client of the online services. Every call blocks while the network or the browser
    sign-in runs, so the model calls them on the BackgroundRunner.
*/
class MixcloudService {
public:
    virtual ~MixcloudService() = default;

    /** Whether the product server's sign-in route answers as alive within the time-out; never throws. */
    virtual bool routeIsLive(double timeoutSeconds) = 0;
    /**
        Signs the user in through the browser (directly with their own app credentials, else through
        the product server), stores the account in the keychain and returns it; throws when the
        sign-in fails, is refused or times out.
    */
    virtual Mixcloud::Account authorize(const std::optional<Mixcloud::App>& app) = 0;
    /**
        Posts the show with its audio file and returns the address of the show's page. `progress`
        receives the sent fraction from 0 to 1 on any thread. Throws LibraryError; a refused token
        also deletes the account from the keychain first.
    */
    virtual std::string upload(const Mixcloud::Show& show, const std::filesystem::path& audio,
                               const std::string& token, std::function<void(double)> progress) = 0;
};

} // namespace tolvane
