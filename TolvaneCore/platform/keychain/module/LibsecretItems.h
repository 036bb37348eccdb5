#pragma once

#include "platform/keychain/Keychain.h"

#include <optional>
#include <string_view>

namespace tolvane {

/** LibsecretKeychain's operations over libsecret, inside the keychain module; see there. */
namespace LibsecretItems {

std::optional<Keychain::Item> find(std::string_view service);
void removeAll(std::string_view service, std::optional<std::string_view> keptAccount);
void add(std::string_view service, std::string_view account, std::string_view secret);

} // namespace LibsecretItems
} // namespace tolvane
