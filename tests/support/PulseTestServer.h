#pragma once

#include <filesystem>
#include <string>

namespace tolvane::test {

/**
    A private PulseAudio daemon for one test, started by scripts/pulse-test-server with two null
    sinks (test_sink_1, test_sink_2) and a null source (test_source). PULSE_SERVER points at it
    while the object lives. Tests call PULSE_TEST_SERVER_OR_SKIP first.
*/
class PulseTestServer {
public:
    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    static bool installed();
    const std::string& address() const { return address_; }

private:
    std::filesystem::path folder_;
    std::string address_;
};

} // namespace tolvane::test

#define PULSE_TEST_SERVER_OR_SKIP(name)                                                                      \
    if (!::tolvane::test::PulseTestServer::installed())                                                      \
        GTEST_SKIP() << "PulseAudio is not installed: this test needs a private pulseaudio daemon";          \
    ::tolvane::test::PulseTestServer name
