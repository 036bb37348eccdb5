/*
 * Writes encoded packets into a new file through FFmpeg's `ipod` muxer, with the file's descriptor
 * wrapped in AvFileIo as the muxer's I/O. The constructor creates the file, copies the encoder's
 * stream description into the muxer's single stream and writes the header. write() copies each
 * packet into one reused AVPacket, rescales its times and hands it to the muxer. finish() writes
 * the trailer, then flushes, syncs and closes the file. Every failure becomes an AudioWriteError
 * naming its step, preferring the system's errno when AvFileIo saw one.
 */
#include "platform/media/module/FfmpegMuxer.h"

#include "platform/media/module/AvFileIo.h"
#include "platform/media/module/Ffmpeg.h"
#include "support/ErrnoText.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace tolvane {
namespace {

using Step = AudioWriteError::Step;

} // namespace

FfmpegMuxer::FfmpegMuxer(const std::filesystem::path& path, const AVCodecContext& stream) {
    Ffmpeg::quietLog();
    // O_EXCL makes the open fail with EEXIST when the file already exists, so an existing file is
    // never overwritten.
    fd_.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd_)
        throw AudioWriteError(Step::create, errnoText(errno));
    io_ = std::make_unique<AvFileIo>(fd_.get(), AvFileIo::Mode::write);
    // No file name is passed, so the muxer is chosen by the name "ipod" alone; on failure format_
    // stays null, which the destructor checks.
    if (const int status = avformat_alloc_output_context2(&format_, nullptr, "ipod", nullptr); status < 0)
        fail(Step::format, status);
    format_->pb = io_->context();
    // The flag tells libavformat that pb belongs to the caller, so it does not close it.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVStream* out = avformat_new_stream(format_, nullptr);
    if (out == nullptr)
        throw std::bad_alloc();
    if (const int status = avcodec_parameters_from_context(out->codecpar, &stream); status < 0)
        fail(Step::format, status);
    out->time_base = stream.time_base;
    // Packet times arrive in units of 1/den of the encoder's time base; for example, at 44100 Hz a
    // pts of 1024 is 1024/44100 s.
    timeBaseRate_ = stream.time_base.den;
    // Writing the header may change the stream's time_base, which is why write() rescales to the
    // stream's value rather than reusing the encoder's.
    if (const int status = avformat_write_header(format_, nullptr); status < 0)
        fail(Step::create, status);
    packet_ = av_packet_alloc();
    if (packet_ == nullptr)
        throw std::bad_alloc();
}

FfmpegMuxer::~FfmpegMuxer() {
    av_packet_free(&packet_);
    if (format_ != nullptr) {
        format_->pb = nullptr; // ours, freed with io_
        avformat_free_context(format_);
    }
}

void FfmpegMuxer::fail(Step step, int status) const {
    // The system's own errno says more than the code FFmpeg made of it.
    const std::string why = io_ && io_->error() != 0 ? errnoText(io_->error()) : Ffmpeg::errorText(status);
    throw AudioWriteError(step, why);
}

void FfmpegMuxer::write(const M4aEncoder::Packet& packet) {
    // av_new_packet allocates a fresh buffer without releasing the old one, so the previous
    // payload is released first.
    av_packet_unref(packet_);
    if (const int status = av_new_packet(packet_, static_cast<int>(packet.data.size())); status < 0)
        fail(Step::write, status);
    std::memcpy(packet_->data, packet.data.data(), packet.data.size());
    packet_->pts = packet.pts;
    // No reordering is done here, so dts equals pts.
    packet_->dts = packet.pts;
    packet_->duration = packet.duration;
    packet_->flags = packet.key ? AV_PKT_FLAG_KEY : 0;
    packet_->stream_index = 0;
    av_packet_rescale_ts(packet_, AVRational{1, timeBaseRate_}, format_->streams[0]->time_base);
    if (const int status = av_write_frame(format_, packet_); status < 0)
        fail(Step::write, status);
}

void FfmpegMuxer::finish() {
    if (const int status = av_write_trailer(format_); status < 0)
        fail(Step::finish, status);
    // The flush pushes the buffered bytes through AvFileIo, so write errors show in pb->error only
    // after it.
    avio_flush(format_->pb);
    if (format_->pb->error < 0)
        fail(Step::finish, format_->pb->error);
    // fsync comes before close so that the data has reached the disk when finish() returns.
    if (::fsync(fd_.get()) != 0)
        throw AudioWriteError(Step::finish, errnoText(errno));
    // A close that fails can mean lost data (NFS reports write errors there).
    if (::close(fd_.release()) != 0)
        throw AudioWriteError(Step::finish, errnoText(errno));
}

} // namespace tolvane
