#include "support/SystemRandom.h"

#include <sodium.h>

#include <stdexcept>

namespace tolvane {

SystemRandom::result_type SystemRandom::operator()() {
    // sodium_init() is safe to call from any thread and any number of times.
    if (sodium_init() < 0)
        throw std::runtime_error("the system's random source cannot be used");
    result_type value = 0;
    randombytes_buf(&value, sizeof value);
    return value;
}

} // namespace tolvane
