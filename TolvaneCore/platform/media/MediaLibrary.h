#pragma once

#include "platform/media/M4aEncoder.h"
#include "platform/media/M4aMuxer.h"
#include "platform/media/M4aTags.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace tolvane {

/**
    What the media module, libtolvane-media.so, does for the core: FFmpeg's encoders, its MPEG-4
    muxer and AAC probe, and TagLib's MPEG-4 tags. The rest of the core calls M4aEncoder, M4aMuxer,
    AacProbe and M4aTags, which reach the module through this interface alone; each function keeps
    the contract of its caller there.

    The module and the program come from one build and share this header: the interface holds no
    promise beyond it. interfaceVersion keeps a module of another build from being used. Any thread;
    the library lives as long as the process.
*/
class MediaLibrary {
public:
    /** Raise it with every change to this class or to the types it passes. */
    static constexpr int interfaceVersion = 1;
    /** The function the module exports (see ModuleLoader). */
    static constexpr const char* entryName = "tolvane_media_library";

    virtual std::unique_ptr<M4aEncoder::Engine> encoder(M4aEncoder::Codec codec, int channels,
                                                        double sampleRate) const = 0;
    /** `stream` is the description of M4aEncoder::stream(). */
    virtual std::unique_ptr<M4aMuxer::Engine> muxer(const std::filesystem::path& path,
                                                    const AVCodecContext& stream) const = 0;
    virtual bool isAAC(const std::filesystem::path& path) const noexcept = 0;
    virtual bool isMpeg4Audio(const std::filesystem::path& file) const = 0;
    virtual void replaceItems(const std::filesystem::path& file, const std::vector<M4aItem>& items) const = 0;

protected:
    ~MediaLibrary() = default;
};

} // namespace tolvane
