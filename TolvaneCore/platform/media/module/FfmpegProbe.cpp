#include "platform/media/module/FfmpegProbe.h"

#include "platform/media/module/AvFileIo.h"
#include "platform/media/module/Ffmpeg.h"
#include "support/UniqueFd.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvane::FfmpegProbe {
namespace {

/** The demuxers of the containers that hold AAC; FFmpeg's MPEG-4 demuxer goes by all these names. */
constexpr const char* aacContainers = "mov,mp4,m4a,3gp,3g2,mj2,aac,caf";

bool firstAudioStreamIsAAC(int fd) {
    AvFileIo io(fd, AvFileIo::Mode::read);
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr)
        return false;
    format->pb = io.context();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", aacContainers, 0);
    // On failure avformat_open_input frees the context itself.
    const int status = avformat_open_input(&format, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (status < 0)
        return false;
    bool aac = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* stream = format->streams[i]->codecpar;
        if (stream->codec_type == AVMEDIA_TYPE_AUDIO) {
            aac = stream->codec_id == AV_CODEC_ID_AAC;
            break;
        }
    }
    avformat_close_input(&format);
    return aac;
}

} // namespace

bool isAAC(const std::filesystem::path& path) noexcept {
    try {
        Ffmpeg::quietLog();
        // Without O_NONBLOCK, opening a pipe that nobody writes to would wait for a writer.
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat info {};
        if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        return firstAudioStreamIsAAC(fd.get());
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tolvane::FfmpegProbe
