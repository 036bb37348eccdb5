#pragma once

#include "support/UniqueFd.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tolvane {

/**
    A file the program writes at a path its user names, perhaps in a folder that other users may
    write to as well (the temporary folder): it is made under a new, unique name beside that place
    and renamed there only once it is complete. A rename never looks through the name it replaces,
    so a symbolic link at the place is replaced by the file and what the link points to stays as it
    was; where the folder has the sticky bit, the system refuses to replace another user's link, and
    the file is not written. Something at the place that is neither a file nor a link is refused
    before anything is written: a pipe would hold the writer until someone reads it, and a device
    or a socket is no place for a file.

    Ended without commit(), the new file is removed and the place stays as it was. One owner, one
    thread; not copyable.
*/
class OutputFile {
public:
    /** What() says why in the system's English words, without the path: the caller names the file. */
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    /** Makes the new, empty file (mode 0666 less the umask). Throws Error. */
    explicit OutputFile(std::filesystem::path place);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /** The new file's own name, to write it through: it is this process's until commit(). */
    const std::filesystem::path& temporary() const { return temporary_; }
    /** The new file, open for writing, until commit(). */
    int descriptor() const { return fd_.get(); }

    /** Puts the new file at the place, replacing what is there. Throws Error. */
    void commit();

    /** Writes `contents` to `place` in this way. Throws Error. */
    static void write(const std::filesystem::path& place, std::string_view contents);

private:
    std::filesystem::path place_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    bool committed_ = false;
};

} // namespace tolvane
