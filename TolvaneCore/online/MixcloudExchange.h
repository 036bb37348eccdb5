#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvane {

/** The sign-in through the product server, which holds the Mixcloud client credentials. */
namespace MixcloudExchange {

/**
    The one-message error of the token exchange through the product server. Two failures are
    equal when their descriptions are.
*/
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& description) : std::runtime_error(description) {}
    std::string description() const { return what(); }

    friend bool operator==(const Failure& a, const Failure& b) {
        return std::string_view(a.what()) == std::string_view(b.what());
    }
};

} // namespace MixcloudExchange
} // namespace tolvane
