#pragma once

#include "platform/net/NetLibrary.h"

namespace tolvane {

/** NetLibrary::transfer() through libcurl, which it sets up on the first call. */
namespace CurlTransfer {

NetLibrary::Answer run(const HttpRequest& request, const HttpAddress& address,
                       const CurlHttpClient::Options& options, const HttpClient::Progress& progress,
                       std::optional<std::chrono::steady_clock::time_point> deadline,
                       const std::stop_token& stop);

} // namespace CurlTransfer
} // namespace tolvane
