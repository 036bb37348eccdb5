#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane {

/**
    Remembering a folder the user chose, across runs: bookmark data is an opaque byte value that
    the preferences keep and only this layer reads, and a folder given back by a bookmark is
    opened between startAccessing() and stopAccessing(). Linux has no sandbox that asks for more:
    the Linux backend's data is the path's bytes, a bookmark is never stale, and access needs
    nothing (startAccessing() reports it started, so callers pair their calls as they must
    elsewhere). Tests use a backend that counts and can fail. Any thread may call.
*/
class FolderBookmarks {
public:
    using Data = std::vector<std::uint8_t>;

    struct Resolution {
        std::filesystem::path folder;
        bool stale = false; ///< the data should be made anew for this folder
    };

    virtual ~FolderBookmarks() = default;

    /** Bookmark data for `folder`, or nothing when none can be made. */
    virtual std::optional<Data> bookmark(const std::filesystem::path& folder) = 0;
    /** The folder of bookmark data, or nothing when it no longer resolves. */
    virtual std::optional<Resolution> resolve(const Data& data) = 0;
    /** Whether access started; a true answer is ended by stopAccessing(). */
    virtual bool startAccessing(const std::filesystem::path& folder) = 0;
    virtual void stopAccessing(const std::filesystem::path& folder) = 0;

    /** The Linux backend; functions that use bookmarks take another in its place for tests. */
    static FolderBookmarks& shared();
};

/** The Linux backend: the absolute path's bytes; a relative path or one with a NUL byte gives none. */
class PathBookmarks final : public FolderBookmarks {
public:
    std::optional<Data> bookmark(const std::filesystem::path& folder) override;
    std::optional<Resolution> resolve(const Data& data) override;
    bool startAccessing(const std::filesystem::path&) override { return true; }
    void stopAccessing(const std::filesystem::path&) override {}
};

} // namespace tolvane
