/*
 * Wraps one FFmpeg audio encoder. Samples are converted to the codec's own sample format when that
 * is not float planes, then gathered in an audio FIFO. The FIFO is cut into frames of the codec's
 * frame size, each frame is sent to the encoder, and every packet it returns is copied into a
 * Packet. State owns every FFmpeg object, and as a member it is destroyed even when a later
 * constructor step throws.
 */
#include "platform/media/module/FfmpegEncoder.h"

#include "platform/files/AudioWriteError.h"
#include "platform/media/module/Ffmpeg.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace tolvane {
namespace {

using Step = AudioWriteError::Step;
using Packet = M4aEncoder::Packet;

// Throws with the code's text, which is the system's English wording for codes carried over from
// errno.
[[noreturn]] void fail(Step step, int code) {
    throw AudioWriteError(step, Ffmpeg::errorText(code));
}

const char* codecName(M4aEncoder::Codec codec) {
    return codec == M4aEncoder::Codec::alac ? "Apple Lossless" : "AAC";
}

} // namespace

FfmpegEncoder::FfmpegEncoder(M4aEncoder::Codec codec, int channels, double sampleRate) {
    Ffmpeg::quietLog();
    const AVCodec* encoder =
        avcodec_find_encoder(codec == M4aEncoder::Codec::alac ? AV_CODEC_ID_ALAC : AV_CODEC_ID_AAC);
    if (encoder == nullptr)
        throw AudioWriteError(Step::format, std::string("FFmpeg has no ") + codecName(codec) + " encoder");
    // The rate is rounded to whole hertz, so 44100.4 becomes 44100. A rate that rounds below 1, or
    // a channel count outside 1 to 8, is refused before FFmpeg is touched.
    const int rate = static_cast<int>(std::lround(sampleRate));
    if (channels < 1 || channels > 8 || rate < 1)
        throw AudioWriteError(Step::format, std::string(codecName(codec)) + " cannot take " +
                                                std::to_string(channels) + " channels at " +
                                                std::to_string(rate) + " Hz");

    s_.context = avcodec_alloc_context3(encoder);
    if (s_.context == nullptr)
        throw std::bad_alloc();
    s_.context->sample_rate = rate;
    // A time base of one sample makes pts and durations count frames, as Packet promises.
    s_.context->time_base = AVRational{1, rate};
    av_channel_layout_default(&s_.context->ch_layout, channels);
    // MPEG-4 files keep the codec's setup in the sample description, not in the stream.
    s_.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Apple Lossless gets 24-bit samples in 32-bit planar integers. AAC takes the float planes as
    // they are.
    if (codec == M4aEncoder::Codec::alac) {
        s_.context->sample_fmt = AV_SAMPLE_FMT_S32P;
        s_.context->bits_per_raw_sample = 24;
    } else {
        s_.context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s_.context->bit_rate = M4aEncoder::aacBitRate;
    }
    // Opening also sets frame_size, which the FIFO and every later cut depend on.
    if (const int status = avcodec_open2(s_.context, encoder, nullptr); status < 0)
        fail(Step::format, status);

    // Only Apple Lossless needs conversion here. convert stays null for AAC, and encode() reads
    // that null as the sign to skip it.
    if (s_.context->sample_fmt != AV_SAMPLE_FMT_FLTP) {
        // swresample rounds and clips as libsndfile does: a lossless copy holds the same samples
        // as a 24-bit WAV or FLAC copy of the same take.
        if (const int status =
                swr_alloc_set_opts2(&s_.convert, &s_.context->ch_layout, s_.context->sample_fmt, rate,
                                    &s_.context->ch_layout, AV_SAMPLE_FMT_FLTP, rate, 0, nullptr);
            status < 0)
            fail(Step::format, status);
        if (const int status = swr_init(s_.convert); status < 0)
            fail(Step::format, status);
        s_.converted.resize(static_cast<std::size_t>(channels));
    }
    // The FIFO starts at two codec frames, and av_audio_fifo_write grows it when more arrives.
    s_.fifo = av_audio_fifo_alloc(s_.context->sample_fmt, channels, 2 * s_.context->frame_size);
    s_.frame = av_frame_alloc();
    s_.packet = av_packet_alloc();
    if (s_.fifo == nullptr || s_.frame == nullptr || s_.packet == nullptr)
        throw std::bad_alloc();
}

// The frees here take a null object, and the FIFO is checked by hand, so a State left half-built
// by a throwing constructor still frees cleanly.
FfmpegEncoder::State::~State() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    if (fifo != nullptr)
        av_audio_fifo_free(fifo);
    swr_free(&convert);
    avcodec_free_context(&context);
}

std::int64_t FfmpegEncoder::frameSize() const {
    return s_.context->frame_size;
}

const AVCodecContext& FfmpegEncoder::stream() const {
    return *s_.context;
}

// Converted frames go into the FIFO, and every full codec frame it then holds is encoded; the rest
// waits for the next call or for flush(). For example, 2500 AAC frames send two frames of 1024,
// and 452 wait.
void FfmpegEncoder::encode(const float* const* channels, std::int64_t frames, std::vector<Packet>& packets) {
    if (frames <= 0)
        return;
    int status = 0;
    if (s_.convert == nullptr) {
        // FFmpeg's signature asks for writable planes; it only reads them.
        status = av_audio_fifo_write(s_.fifo, reinterpret_cast<void**>(const_cast<float**>(channels)),
                                     static_cast<int>(frames));
    } else {
        // There is one buffer per channel, resized to this call's frame count and kept across
        // calls; planes points into them.
        std::vector<std::uint8_t*> planes;
        for (auto& plane : s_.converted) {
            plane.resize(static_cast<std::size_t>(frames));
            planes.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        }
        // Input and output rates match and the output holds frames samples, so only the count
        // swr_convert returns is written to the FIFO.
        status = swr_convert(s_.convert, planes.data(), static_cast<int>(frames),
                             reinterpret_cast<const std::uint8_t**>(const_cast<const float**>(channels)),
                             static_cast<int>(frames));
        if (status >= 0)
            status = av_audio_fifo_write(s_.fifo, reinterpret_cast<void**>(planes.data()), status);
    }
    if (status < 0)
        fail(Step::write, status);
    const auto size = frameSize();
    while (av_audio_fifo_size(s_.fifo) >= size)
        send(size, packets);
}

// Sends the short last frame, if any, then a null frame that drains the encoder. AVERROR_EOF from
// an encoder already drained is not an error, and receive() collects the delayed packets.
void FfmpegEncoder::flush(std::vector<Packet>& packets) {
    if (const int left = av_audio_fifo_size(s_.fifo); left > 0)
        send(left, packets);
    if (const int status = avcodec_send_frame(s_.context, nullptr); status < 0 && status != AVERROR_EOF)
        fail(Step::write, status);
    receive(packets);
}

void FfmpegEncoder::send(std::int64_t frames, std::vector<Packet>& packets) {
    // The encoder may still hold the last frame's buffer: each frame gets one of its own.
    av_frame_unref(s_.frame);
    // The frame gets fresh buffers of exactly frames samples. Callers never ask for more than the
    // FIFO holds, so a short read is reported as AVERROR_BUG.
    s_.frame->nb_samples = static_cast<int>(frames);
    s_.frame->format = s_.context->sample_fmt;
    s_.frame->sample_rate = s_.context->sample_rate;
    if (int status = av_channel_layout_copy(&s_.frame->ch_layout, &s_.context->ch_layout); status < 0)
        fail(Step::write, status);
    if (int status = av_frame_get_buffer(s_.frame, 0); status < 0)
        fail(Step::write, status);
    if (av_audio_fifo_read(s_.fifo, reinterpret_cast<void**>(s_.frame->extended_data),
                           static_cast<int>(frames)) != frames)
        fail(Step::write, AVERROR_BUG);
    // Frame times run on from the previous frame: 0, 1024, 2048 for AAC.
    s_.frame->pts = s_.nextPts;
    s_.nextPts += frames;
    if (const int status = avcodec_send_frame(s_.context, s_.frame); status < 0)
        fail(Step::write, status);
    receive(packets);
}

// Takes every packet the encoder has ready, copying its bytes so s_.packet can be reused. EAGAIN
// means the encoder wants more input; EOF means it is drained.
void FfmpegEncoder::receive(std::vector<Packet>& packets) {
    for (;;) {
        const int status = avcodec_receive_packet(s_.context, s_.packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return;
        if (status < 0)
            fail(Step::write, status);
        Packet packet;
        packet.data.assign(s_.packet->data, s_.packet->data + s_.packet->size);
        packet.pts = s_.packet->pts;
        packet.duration = s_.packet->duration;
        packet.key = (s_.packet->flags & AV_PKT_FLAG_KEY) != 0;
        packets.push_back(std::move(packet));
        av_packet_unref(s_.packet);
    }
}

} // namespace tolvane
