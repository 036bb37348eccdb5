#include "platform/net/HttpAddress.h"

#include "platform/net/HttpError.h"
#include "platform/net/NetModule.h"

#include <optional>

namespace tolvane {
namespace {

using Code = HttpError::Code;

} // namespace

std::optional<HttpAddress> HttpAddress::parse(const std::string& url) {
    return NetModule::library().parse(url);
}

HttpAddress HttpAddress::checked(const std::string& url, bool cameFromHttps) {
    const auto address = parse(url);
    if (!address)
        throw HttpError(Code::badURL, "the address is not a valid URL", url);
    if (address->scheme == "https")
        return *address;
    if (address->scheme != "http")
        throw HttpError(Code::unsupportedURL, "only https addresses are supported", url);
    if (cameFromHttps)
        throw HttpError(Code::secureConnectionRequired, "a redirect from https to plain http was refused",
                        url);
    if (!address->isLoopback())
        throw HttpError(Code::secureConnectionRequired, "plain http is allowed only to 127.0.0.1", url);
    return *address;
}

} // namespace tolvane
