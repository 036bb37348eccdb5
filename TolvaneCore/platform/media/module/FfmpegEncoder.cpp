#include "platform/media/M4aEncoder.h"

#include "platform/files/AudioWriteError.h"
#include "platform/media/Ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace tolvane {
namespace {

using Step = AudioWriteError::Step;

[[noreturn]] void fail(Step step, int code) {
    throw AudioWriteError(step, Ffmpeg::errorText(code));
}

const char* codecName(M4aEncoder::Codec codec) {
    return codec == M4aEncoder::Codec::alac ? "Apple Lossless" : "AAC";
}

} // namespace

struct M4aEncoder::State {
    AVCodecContext* context = nullptr;
    SwrContext* convert = nullptr; ///< float to the codec's integers; none when it takes floats
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::vector<std::int32_t>> converted;
    std::int64_t nextPts = 0;

    ~State() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (fifo != nullptr)
            av_audio_fifo_free(fifo);
        swr_free(&convert);
        avcodec_free_context(&context);
    }
};

M4aEncoder::M4aEncoder(Codec codec, int channels, double sampleRate) : state_(std::make_unique<State>()) {
    Ffmpeg::quietLog();
    const AVCodec* encoder = avcodec_find_encoder(codec == Codec::alac ? AV_CODEC_ID_ALAC : AV_CODEC_ID_AAC);
    if (encoder == nullptr)
        throw AudioWriteError(Step::format, std::string("FFmpeg has no ") + codecName(codec) + " encoder");
    const int rate = static_cast<int>(std::lround(sampleRate));
    if (channels < 1 || channels > 8 || rate < 1)
        throw AudioWriteError(Step::format, std::string(codecName(codec)) + " cannot take " +
                                                std::to_string(channels) + " channels at " +
                                                std::to_string(rate) + " Hz");

    auto& s = *state_;
    s.context = avcodec_alloc_context3(encoder);
    if (s.context == nullptr)
        throw std::bad_alloc();
    s.context->sample_rate = rate;
    s.context->time_base = AVRational{1, rate};
    av_channel_layout_default(&s.context->ch_layout, channels);
    // MPEG-4 files keep the codec's setup in the sample description, not in the stream.
    s.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codec == Codec::alac) {
        s.context->sample_fmt = AV_SAMPLE_FMT_S32P;
        s.context->bits_per_raw_sample = 24;
    } else {
        s.context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s.context->bit_rate = aacBitRate;
    }
    if (const int status = avcodec_open2(s.context, encoder, nullptr); status < 0)
        fail(Step::format, status);

    if (s.context->sample_fmt != AV_SAMPLE_FMT_FLTP) {
        // swresample rounds and clips as libsndfile does: a lossless copy holds the same samples
        // as a 24-bit WAV or FLAC copy of the same take.
        if (const int status =
                swr_alloc_set_opts2(&s.convert, &s.context->ch_layout, s.context->sample_fmt, rate,
                                    &s.context->ch_layout, AV_SAMPLE_FMT_FLTP, rate, 0, nullptr);
            status < 0)
            fail(Step::format, status);
        if (const int status = swr_init(s.convert); status < 0)
            fail(Step::format, status);
        s.converted.resize(static_cast<std::size_t>(channels));
    }
    s.fifo = av_audio_fifo_alloc(s.context->sample_fmt, channels, 2 * s.context->frame_size);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.fifo == nullptr || s.frame == nullptr || s.packet == nullptr)
        throw std::bad_alloc();
}

M4aEncoder::~M4aEncoder() = default;

std::int64_t M4aEncoder::frameSize() const {
    return state_->context->frame_size;
}

const AVCodecContext& M4aEncoder::stream() const {
    return *state_->context;
}

void M4aEncoder::encode(const float* const* channels, std::int64_t frames, std::vector<Packet>& packets) {
    auto& s = *state_;
    if (frames <= 0)
        return;
    int status = 0;
    if (s.convert == nullptr) {
        // FFmpeg's signature asks for writable planes; it only reads them.
        status = av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(const_cast<float**>(channels)),
                                     static_cast<int>(frames));
    } else {
        std::vector<std::uint8_t*> planes;
        for (auto& plane : s.converted) {
            plane.resize(static_cast<std::size_t>(frames));
            planes.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        }
        status = swr_convert(s.convert, planes.data(), static_cast<int>(frames),
                             reinterpret_cast<const std::uint8_t**>(const_cast<const float**>(channels)),
                             static_cast<int>(frames));
        if (status >= 0)
            status = av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes.data()), status);
    }
    if (status < 0)
        fail(Step::write, status);
    const auto size = frameSize();
    while (av_audio_fifo_size(s.fifo) >= size)
        send(size, packets);
}

void M4aEncoder::flush(std::vector<Packet>& packets) {
    auto& s = *state_;
    if (const int left = av_audio_fifo_size(s.fifo); left > 0)
        send(left, packets);
    if (const int status = avcodec_send_frame(s.context, nullptr); status < 0 && status != AVERROR_EOF)
        fail(Step::write, status);
    receive(packets);
}

void M4aEncoder::send(std::int64_t frames, std::vector<Packet>& packets) {
    auto& s = *state_;
    // The encoder may still hold the last frame's buffer: each frame gets one of its own.
    av_frame_unref(s.frame);
    s.frame->nb_samples = static_cast<int>(frames);
    s.frame->format = s.context->sample_fmt;
    s.frame->sample_rate = s.context->sample_rate;
    if (int status = av_channel_layout_copy(&s.frame->ch_layout, &s.context->ch_layout); status < 0)
        fail(Step::write, status);
    if (int status = av_frame_get_buffer(s.frame, 0); status < 0)
        fail(Step::write, status);
    if (av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.frame->extended_data),
                           static_cast<int>(frames)) != frames)
        fail(Step::write, AVERROR_BUG);
    s.frame->pts = s.nextPts;
    s.nextPts += frames;
    if (const int status = avcodec_send_frame(s.context, s.frame); status < 0)
        fail(Step::write, status);
    receive(packets);
}

void M4aEncoder::receive(std::vector<Packet>& packets) {
    auto& s = *state_;
    for (;;) {
        const int status = avcodec_receive_packet(s.context, s.packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return;
        if (status < 0)
            fail(Step::write, status);
        Packet packet;
        packet.data.assign(s.packet->data, s.packet->data + s.packet->size);
        packet.pts = s.packet->pts;
        packet.duration = s.packet->duration;
        packet.key = (s.packet->flags & AV_PKT_FLAG_KEY) != 0;
        packets.push_back(std::move(packet));
        av_packet_unref(s.packet);
    }
}

} // namespace tolvane
