// The private test daemon works and libpulse reaches it: the base every sound-server test stands on.

#include "fixtures/PulseTestServer.h"

#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>

#include <string>
#include <vector>

namespace {

// Owns the mainloop and context for one sink listing. The destructor disconnects and unreferences
// the context before it frees the loop that drives it. done and failed end the polling loop in the
// test.
struct SinkList {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = nullptr;
    std::vector<std::string> sinks;
    bool done = false;
    bool failed = false;

    ~SinkList() {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_mainloop_free(loop);
    }
};

// Called once for each sink, then once more with a nonzero eol that ends the list; info is read
// only when eol is 0.
void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* list = static_cast<SinkList*>(userdata);
    if (eol != 0) {
        list->done = true;
        return;
    }
    list->sinks.emplace_back(info->name);
}

// Starts the sink query only once the context is ready. The operation handle is dropped at once,
// because completion is reported through onSink setting done.
void onState(pa_context* context, void* userdata) {
    auto* list = static_cast<SinkList*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_operation_unref(pa_context_get_sink_info_list(context, onSink, list));
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        list->failed = true;
        break;
    default:
        break;
    }
}

} // namespace

TEST(PulseTestServer, ListsItsNullSinks) {
    PULSE_TEST_SERVER_OR_SKIP(server);

    SinkList list;
    list.context = pa_context_new(pa_mainloop_get_api(list.loop), "tolvane-tests");
    pa_context_set_state_callback(list.context, onState, &list);
    // NOAUTOSPAWN stops libpulse from starting a daemon of its own, so only the private server can
    // answer.
    ASSERT_EQ(pa_context_connect(list.context, server.address().c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr), 0);
    // The iteration count is capped at 10000, so the test ends even if neither flag is ever set.
    for (int i = 0; i < 10000 && !list.done && !list.failed; ++i)
        pa_mainloop_iterate(list.loop, 1, nullptr);

    ASSERT_FALSE(list.failed) << pa_strerror(pa_context_errno(list.context));
    // The order expected is the order in which the server lists its sinks.
    EXPECT_EQ(list.sinks, (std::vector<std::string>{"test_sink_1", "test_sink_2", "test_mixer_feed"}));
}
