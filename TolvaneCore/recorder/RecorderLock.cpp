#include "recorder/RecorderLock.h"

#include <fcntl.h>
#include <sys/file.h>

namespace tolvane {

std::optional<RecorderLock> RecorderLock::take(const std::filesystem::path& file) {
    std::error_code ignored; // the open below decides
    std::filesystem::create_directories(file.parent_path(), ignored);
    UniqueFd descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!descriptor || ::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return RecorderLock(std::move(descriptor));
}

bool RecorderLock::isHeld(const std::filesystem::path& file) {
    return !take(file).has_value();
}

RecorderLock::~RecorderLock() {
    unlock();
}

RecorderLock& RecorderLock::operator=(RecorderLock&& other) noexcept {
    if (this != &other) {
        unlock();
        descriptor_ = std::move(other.descriptor_);
    }
    return *this;
}

void RecorderLock::unlock() noexcept {
    if (descriptor_)
        ::flock(descriptor_.get(), LOCK_UN);
    descriptor_.reset();
}

} // namespace tolvane
