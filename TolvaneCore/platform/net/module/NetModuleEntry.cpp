// The network module's one exported function: the library the core loads on first use.

#include "platform/net/NetLibrary.h"
#include "platform/net/module/CurlTransfer.h"
#include "platform/net/module/CurlUrls.h"

namespace tolvane {
namespace {

// Passes each NetLibrary call straight to the libcurl-backed functions and holds no state of its
// own.
class ModuleLibrary final : public NetLibrary {
public:
    Answer transfer(const HttpRequest& request, const HttpAddress& address,
                    const CurlHttpClient::Options& options, const HttpClient::Progress& progress,
                    std::optional<std::chrono::steady_clock::time_point> deadline,
                    const std::stop_token& stop) const override {
        return CurlTransfer::run(request, address, options, progress, deadline, stop);
    }
    std::optional<HttpAddress> parse(const std::string& url) const override { return CurlUrls::parse(url); }
    std::string resolve(const std::string& base, std::string_view location) const override {
        return CurlUrls::resolve(base, location);
    }
};

} // namespace
} // namespace tolvane

// C linkage and default visibility let the loader find this function by its plain name. The
// library is given only to a caller built for the same interface version; any other version gets
// null.
extern "C" __attribute__((visibility("default"))) const void* tolvane_net_library(int interfaceVersion) {
    // Made once, on the first call, and kept for the life of the process.
    static const tolvane::ModuleLibrary library;
    return interfaceVersion == tolvane::NetLibrary::interfaceVersion ? &library : nullptr;
}
