#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/**
    Masks access tokens, refresh tokens, client secrets, sign-in codes and credentials in any text
    before it is written to a log or mailed. Case-insensitive patterns, applied in this order, each
    replace every whole match with "[redacted]" (the name goes with its value):
      1. `access_token`, `client_secret` or `refresh_token` (its "_" perhaps written "%5F"), "=",
         and the value up to the first "&", white space, quote or angle bracket: a query or form
         parameter;
      2. the same with an encoded "=" ("%3D"), the value ending also at an encoded "&": a
         parameter of an address written inside another address's query;
      3. a JSON member of one of the names whose value is a string;
      4. the same in JSON written inside a JSON string (escaped quotes);
      5. a name, ":" or "=" with blanks around it, and a bare or quoted value;
      6. a multipart field of one of the names, with its value up to the next boundary line;
      7. the credential of an `Authorization` header or member (Bearer or Basic), the header's
         name staying;
      8. the item `code` of a query (after "?" or "&", or their encodings), the separator staying;
         "code" outside an address's query is left alone.
      9. the user information of an address ("user:password@" after "scheme://"), the scheme
         staying and "[redacted]" standing before the "@".
    The patterns are compiled once per process; redacted() may be called from any thread, on
    texts of any length, and never fails. Bytes outside a match come back unchanged, even where
    they are not valid UTF-8.
*/
namespace Secrets {

std::string redacted(std::string_view text);

} // namespace Secrets
} // namespace tolvane
