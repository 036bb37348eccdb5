#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/**
    The maker's own addresses, which every build carries as configuration: the product server
    (the update feed, the support page and the privacy and terms pages live there), the second
    host that downloads may come from, and the support mail address. Kept in one place so that a
    move changes them once.
*/
struct ProductSite {
    static constexpr std::string_view host = "tolvane.app";
    static constexpr std::string_view downloadHost = "downloads.tolvane.app";
    static constexpr std::string_view supportAddress = "support@tolvane.app";
    static constexpr std::string_view privacyPath = "/privacy/";
    static constexpr std::string_view termsPath = "/terms/";

    /** The address of a page of the product server: "https://", the host, then `path`. */
    static std::string page(std::string_view path) {
        return "https://" + std::string(host) + std::string(path);
    }
};

} // namespace tolvane
