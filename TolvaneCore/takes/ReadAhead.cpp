/*
 * Runs a helper thread that fills two buffers in turn, 0, 1, 0, …, while next() hands them to the
 * consumer in the same order. The ready flags, frame counts, error_, stopping_ and consumed_ are
 * shared and only touched under mutex_. The helper refills a buffer only after the consumer hands
 * it back.
 */
#include "takes/ReadAhead.h"

namespace tolvane {

ReadAhead::ReadAhead(PcmReader& reader, std::int64_t chunkFrames)
    : reader_(reader), chunkFrames_(chunkFrames) {
    const auto channels = static_cast<std::size_t>(reader.facts().channels);
    for (auto& buffer : buffers_)
        buffer.channels.assign(channels, std::vector<float>(static_cast<std::size_t>(chunkFrames)));
    // Started last, once the buffers are sized, since run() writes into them straight away.
    thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::run() {
    std::vector<float*> channels;
    for (int turn = 0;; turn ^= 1) {
        auto& buffer = buffers_[turn];
        {
            std::unique_lock lock(mutex_);
            // Both buffers start not ready, so the helper can fill two chunks before the first
            // call to next().
            changed_.wait(lock, [&] { return stopping_ || !buffer.ready; });
            if (stopping_)
                return;
        }
        channels.clear();
        for (auto& channel : buffer.channels)
            channels.push_back(channel.data());
        std::int64_t frames = 0;
        std::exception_ptr error;
        // Read outside the lock so the consumer can take the other buffer meanwhile; an exception
        // is kept and rethrown by next().
        try {
            frames = reader_.read(channels.data(), chunkFrames_);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            buffer.frames = frames;
            buffer.ready = true;
            error_ = error;
        }
        changed_.notify_all();
        // Stopping here means the helper never reads past the end or after a failure.
        if (frames == 0 || error)
            return;
    }
}

std::int64_t ReadAhead::next(std::vector<const float*>& channels) {
    std::unique_lock lock(mutex_);
    // The buffer handed out last time goes back to the helper.
    if (consumed_ >= 0)
        buffers_[consumed_].ready = false;
    // The first call (consumed_ −1) takes buffer 0; later calls alternate, matching the helper's
    // order.
    const int turn = consumed_ < 0 ? 0 : consumed_ ^ 1;
    changed_.notify_all();
    changed_.wait(lock, [&] { return buffers_[turn].ready; });
    consumed_ = turn;
    auto& buffer = buffers_[turn];
    // A failed read leaves frames at 0, so this rethrows only for the chunk the failure stopped.
    if (buffer.frames == 0 && error_)
        std::rethrow_exception(error_);
    channels.clear();
    for (const auto& channel : buffer.channels)
        channels.push_back(channel.data());
    return buffer.frames;
}

} // namespace tolvane
