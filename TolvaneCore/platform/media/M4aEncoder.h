#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;

namespace tolvane {

/**
    Encodes 32-bit float samples, one buffer per channel, into the packets of an MPEG-4 audio
    stream: Apple Lossless from 24-bit samples (clipped at full scale, as a 24-bit file stores them)
    or AAC at 256 kbit/s, through FFmpeg's `alac` and `aac` encoders. Samples are gathered into the
    codec's fixed frames; the last frame may be short.

    Packet times count frames from the first frame given. AAC packets begin one codec frame early:
    the encoder's priming, which a player skips. Packets of two encoders fed the same samples on the
    same grid of codec frames belong to the same places of the stream, which is what lets a long AAC
    copy be encoded in independent segments.

    The work is done by FFmpeg in the media module, loaded on the first encoder (MediaModule); a
    missing module throws ModuleError. One thread at a time; not copyable. Errors are
    AudioWriteError.
*/
class M4aEncoder {
public:
    enum class Codec { alac, aac };

    /** One encoded packet. */
    struct Packet {
        std::vector<std::uint8_t> data;
        std::int64_t pts = 0;      ///< in frames from the first frame given; negative for priming
        std::int64_t duration = 0; ///< frames it decodes to
        bool key = true;
    };

    static constexpr std::int64_t aacBitRate = 256000;

    /** What the media module does behind an encoder; the members below say what each does. */
    class Engine {
    public:
        virtual ~Engine() = default;
        virtual std::int64_t frameSize() const = 0;
        virtual void encode(const float* const* channels, std::int64_t frames,
                            std::vector<Packet>& packets) = 0;
        virtual void flush(std::vector<Packet>& packets) = 0;
        virtual const AVCodecContext& stream() const = 0;
    };

    /** Throws AudioWriteError (`format`) when the codec cannot take the rate or channel count. */
    M4aEncoder(Codec codec, int channels, double sampleRate);
    ~M4aEncoder();
    M4aEncoder(const M4aEncoder&) = delete;
    M4aEncoder& operator=(const M4aEncoder&) = delete;

    /** Frames per packet: 4096 for Apple Lossless, 1024 for AAC. */
    std::int64_t frameSize() const;
    /** Encodes `frames` more frames; the packets they complete are appended to `packets`. */
    void encode(const float* const* channels, std::int64_t frames, std::vector<Packet>& packets);
    /** Encodes the frames still gathered and the encoder's tail; the encoder is then used up. */
    void flush(std::vector<Packet>& packets);

    /** The stream's description, for the muxer. */
    const AVCodecContext& stream() const;

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace tolvane
