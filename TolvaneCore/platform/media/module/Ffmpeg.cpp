#include "platform/media/module/Ffmpeg.h"

#include "support/ErrnoText.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace tolvane::Ffmpeg {

std::string errorText(int code) {
    // AVERROR(e) is −e; FFmpeg's own codes are four-character tags, far beyond any errno.
    if (code < 0 && -code < 4096)
        return errnoText(-code);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void quietLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace tolvane::Ffmpeg
