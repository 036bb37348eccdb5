#pragma once

#include "platform/media/M4aEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <vector>

namespace tolvane {

/** An M4aEncoder's work through FFmpeg's `alac` and `aac` encoders; M4aEncoder says what it does. */
class FfmpegEncoder final : public M4aEncoder::Engine {
public:
    /** Throws AudioWriteError (`format`) when the codec cannot take the rate or channel count. */
    FfmpegEncoder(M4aEncoder::Codec codec, int channels, double sampleRate);
    FfmpegEncoder(const FfmpegEncoder&) = delete;
    FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

    std::int64_t frameSize() const override;
    void encode(const float* const* channels, std::int64_t frames,
                std::vector<M4aEncoder::Packet>& packets) override;
    void flush(std::vector<M4aEncoder::Packet>& packets) override;
    const AVCodecContext& stream() const override;

private:
    void send(std::int64_t frames, std::vector<M4aEncoder::Packet>& packets);
    void receive(std::vector<M4aEncoder::Packet>& packets);

    /** FFmpeg's objects, freed also when the constructor fails halfway. */
    struct State {
        AVCodecContext* context = nullptr;
        SwrContext* convert = nullptr; ///< float to the codec's integers; none when it takes floats
        AVAudioFifo* fifo = nullptr;
        AVFrame* frame = nullptr;
        AVPacket* packet = nullptr;
        std::vector<std::vector<std::int32_t>> converted;
        std::int64_t nextPts = 0;

        State() = default;
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;
    };

    State s_;
};

} // namespace tolvane
