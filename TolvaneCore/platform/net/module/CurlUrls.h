#pragma once

#include "platform/net/HttpAddress.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/** Addresses read with libcurl's URL parser, the one its transfers connect with. */
namespace CurlUrls {

/** HttpAddress::parse(). */
std::optional<HttpAddress> parse(const std::string& url);

/** `location` read against `base`, as libcurl resolves a Location header; empty when it cannot. */
std::string resolve(const std::string& base, std::string_view location);

} // namespace CurlUrls
} // namespace tolvane
