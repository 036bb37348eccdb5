#pragma once

#include <string_view>

namespace tolvane {

/**
    The take's file type, "audio/x-caf", as the desktop's shared MIME database learns it. Takes are
    CAF files, which Debian's database does not know: a take would read as plain data, offered to
    no player, and "Open in the Default Player" would find no application even where the user set
    one for the type. The install puts the definition into share/mime/packages; an AppImage, which
    nothing installs, writes it for its user when it moves into ~/Applications. Any thread.
*/
namespace TakeMimeType {

/** The database's definition: the glob *.caf, and "caff" at the start of the file. */
std::string_view definition();

/**
    Writes the definition into $XDG_DATA_HOME/mime/packages and has update-mime-database index the
    user's database, waiting a few seconds for it. Throws std::system_error when the file cannot be
    written. A missing or failing update-mime-database is no failure: the file stays, and its next
    run, by any program's install, indexes it.
*/
void installForUser();

} // namespace TakeMimeType
} // namespace tolvane
