#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/**
    Masks access tokens and client secrets in any text before it is written to a log or mailed.
    Two case-insensitive patterns, applied in this order, each replace every whole match with
    "[redacted]" (the name goes with its value):
      1. `access_token` or `client_secret`, "=", and the value up to the first "&", white space,
         quote or angle bracket: a query or form parameter;
      2. a JSON member of either name whose value is a string.
    The patterns are compiled once per process; redacted() may be called from any thread, on
    texts of any length, and never fails. Bytes outside a match come back unchanged, even where
    they are not valid UTF-8.
*/
namespace Secrets {

std::string redacted(std::string_view text);

} // namespace Secrets
} // namespace tolvane
