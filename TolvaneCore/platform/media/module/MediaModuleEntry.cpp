// The media module's one exported function: the library the core loads on first use.

#include "platform/media/MediaLibrary.h"
#include "platform/media/module/FfmpegEncoder.h"
#include "platform/media/module/FfmpegMuxer.h"
#include "platform/media/module/FfmpegProbe.h"
#include "platform/media/module/TaglibTags.h"

namespace tolvane {
namespace {

// Hands each call to the FFmpeg or TagLib code and holds no state, so the single static instance
// below serves all callers.
class ModuleLibrary final : public MediaLibrary {
public:
    std::unique_ptr<M4aEncoder::Engine> encoder(M4aEncoder::Codec codec, int channels,
                                                double sampleRate) const override {
        // An AudioWriteError from the constructor, such as an unsupported rate, reaches the caller
        // unchanged.
        return std::make_unique<FfmpegEncoder>(codec, channels, sampleRate);
    }
    std::unique_ptr<M4aMuxer::Engine> muxer(const std::filesystem::path& path,
                                            const AVCodecContext& stream) const override {
        return std::make_unique<FfmpegMuxer>(path, stream);
    }
    bool isAAC(const std::filesystem::path& path) const noexcept override { return FfmpegProbe::isAAC(path); }
    bool isMpeg4Audio(const std::filesystem::path& file) const override {
        return TaglibTags::isMpeg4Audio(file);
    }
    void replaceItems(const std::filesystem::path& file, const std::vector<M4aItem>& items) const override {
        TaglibTags::replaceItems(file, items);
    }
};

} // namespace
} // namespace tolvane

// Returns the library only for the interface version this module was built with; for any other
// version it returns null, which ModuleLoader::open reports as a module of another build. The
// static is built once, on the first call.
extern "C" __attribute__((visibility("default"))) const void* tolvane_media_library(int interfaceVersion) {
    static const tolvane::ModuleLibrary library;
    return interfaceVersion == tolvane::MediaLibrary::interfaceVersion ? &library : nullptr;
}
