#pragma once

#include "platform/files/PcmReader.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvane {

/**
    Reads a take one chunk ahead of the code that consumes it, on a thread of its own, into two
    buffers that take turns: decoding the next chunk overlaps the encoding of this one, and the
    consumer's thread does nothing but encode.

    One consumer thread calls next(); the reader is the helper's alone until this ends. Ending it
    stops the helper after the read in hand. Not copyable.
*/
class ReadAhead {
public:
    ReadAhead(PcmReader& reader, std::int64_t chunkFrames);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    /**
        The next chunk, one buffer per channel in `channels`, valid until the next call; 0 frames at
        the end of the take, after which it must not be called again. Rethrows what the reader threw
        (AudioFileError).
    */
    std::int64_t next(std::vector<const float*>& channels);

private:
    struct Buffer {
        std::vector<std::vector<float>> channels;
        std::int64_t frames = 0;
        bool ready = false; ///< read and not yet handed back by the consumer
    };

    void run();

    PcmReader& reader_;
    std::int64_t chunkFrames_;
    Buffer buffers_[2];
    int consumed_ = -1;        ///< the buffer the consumer holds
    std::exception_ptr error_; ///< of the latest read
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

} // namespace tolvane
