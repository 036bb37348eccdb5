#pragma once

#include <string_view>

namespace tolvane {

/**
    The maker's own addresses, which every build carries as configuration: the product server
    (the update feed and the support page live there), the second host that downloads may come
    from, and the support mail address. Kept in one place so that a move changes them once.
*/
struct ProductSite {
    static constexpr std::string_view host = "tolvane.app";
    static constexpr std::string_view downloadHost = "downloads.tolvane.app";
    static constexpr std::string_view supportAddress = "support@tolvane.app";
};

} // namespace tolvane
