// The functions of libpulse the program calls, forwarded to the library opened on the first
// call of any (SystemLibrary.h). A signature that differed from the library's own declaration
// would not compile.

#include "platform/modules/SystemLibrary.h"

#include <pulse/pulseaudio.h>
#include <pulse/thread-mainloop.h>

// Each entry gives X a return type, a function name, a parameter list whose parameters are named
// a0, a1 and so on, and an argument list passing those names on in the same order. The macro
// itself expands nothing; TOLVANE_FORWARD_TO supplies X. A function with no parameters gets empty
// lists for both, as pa_proplist_new and pa_threaded_mainloop_new show. The entries are kept in
// alphabetical order, and every line but the last ends in a backslash, since a missing one would
// end the macro early.
#define TOLVANE_PULSE_FUNCTIONS(X)                                                                           \
    X(pa_usec_t, pa_bytes_to_usec, (uint64_t a0, const pa_sample_spec* a1), (a0, a1))                        \
    X(pa_channel_map*, pa_channel_map_init_extend,                                                           \
      (pa_channel_map * a0, unsigned a1, pa_channel_map_def_t a2), (a0, a1, a2))                             \
    X(int, pa_context_connect,                                                                               \
      (pa_context * a0, const char* a1, pa_context_flags_t a2, const pa_spawn_api* a3), (a0, a1, a2, a3))    \
    X(void, pa_context_disconnect, (pa_context * a0), (a0))                                                  \
    X(int, pa_context_errno, (const pa_context* a0), (a0))                                                   \
    X(pa_operation*, pa_context_get_client_info,                                                             \
      (pa_context * a0, uint32_t a1, pa_client_info_cb_t a2, void* a3), (a0, a1, a2, a3))                    \
    X(pa_operation*, pa_context_get_client_info_list, (pa_context * a0, pa_client_info_cb_t a1, void* a2),   \
      (a0, a1, a2))                                                                                          \
    X(pa_operation*, pa_context_get_server_info, (pa_context * a0, pa_server_info_cb_t a1, void* a2),        \
      (a0, a1, a2))                                                                                          \
    X(pa_operation*, pa_context_get_sink_info_by_index,                                                      \
      (pa_context * a0, uint32_t a1, pa_sink_info_cb_t a2, void* a3), (a0, a1, a2, a3))                      \
    X(pa_operation*, pa_context_get_sink_info_list, (pa_context * a0, pa_sink_info_cb_t a1, void* a2),       \
      (a0, a1, a2))                                                                                          \
    X(pa_operation*, pa_context_get_sink_input_info,                                                         \
      (pa_context * a0, uint32_t a1, pa_sink_input_info_cb_t a2, void* a3), (a0, a1, a2, a3))                \
    X(pa_operation*, pa_context_get_sink_input_info_list,                                                    \
      (pa_context * a0, pa_sink_input_info_cb_t a1, void* a2), (a0, a1, a2))                                 \
    X(pa_operation*, pa_context_get_source_info_by_index,                                                    \
      (pa_context * a0, uint32_t a1, pa_source_info_cb_t a2, void* a3), (a0, a1, a2, a3))                    \
    X(pa_operation*, pa_context_get_source_info_list, (pa_context * a0, pa_source_info_cb_t a1, void* a2),   \
      (a0, a1, a2))                                                                                          \
    X(pa_context_state_t, pa_context_get_state, (const pa_context* a0), (a0))                                \
    X(pa_context*, pa_context_new_with_proplist,                                                             \
      (pa_mainloop_api * a0, const char* a1, const pa_proplist* a2), (a0, a1, a2))                           \
    X(void, pa_context_set_state_callback, (pa_context * a0, pa_context_notify_cb_t a1, void* a2),           \
      (a0, a1, a2))                                                                                          \
    X(void, pa_context_set_subscribe_callback, (pa_context * a0, pa_context_subscribe_cb_t a1, void* a2),    \
      (a0, a1, a2))                                                                                          \
    X(pa_operation*, pa_context_subscribe,                                                                   \
      (pa_context * a0, pa_subscription_mask_t a1, pa_context_success_cb_t a2, void* a3), (a0, a1, a2, a3))  \
    X(void, pa_context_unref, (pa_context * a0), (a0))                                                       \
    X(struct timeval*, pa_gettimeofday, (struct timeval * a0), (a0))                                         \
    X(void, pa_operation_cancel, (pa_operation * a0), (a0))                                                  \
    X(void, pa_operation_unref, (pa_operation * a0), (a0))                                                   \
    X(void, pa_proplist_free, (pa_proplist * a0), (a0))                                                      \
    X(const char*, pa_proplist_gets, (const pa_proplist* a0, const char* a1), (a0, a1))                      \
    X(pa_proplist*, pa_proplist_new, (), ())                                                                 \
    X(int, pa_proplist_sets, (pa_proplist * a0, const char* a1, const char* a2), (a0, a1, a2))               \
    X(int, pa_sample_spec_valid, (const pa_sample_spec* a0), (a0))                                           \
    X(int, pa_stream_begin_write, (pa_stream * a0, void** a1, size_t* a2), (a0, a1, a2))                     \
    X(int, pa_stream_cancel_write, (pa_stream * a0), (a0))                                                   \
    X(int, pa_stream_connect_playback,                                                                       \
      (pa_stream * a0, const char* a1, const pa_buffer_attr* a2, pa_stream_flags_t a3, const pa_cvolume* a4, \
       pa_stream* a5),                                                                                       \
      (a0, a1, a2, a3, a4, a5))                                                                              \
    X(int, pa_stream_connect_record,                                                                         \
      (pa_stream * a0, const char* a1, const pa_buffer_attr* a2, pa_stream_flags_t a3), (a0, a1, a2, a3))    \
    X(pa_operation*, pa_stream_cork, (pa_stream * a0, int a1, pa_stream_success_cb_t a2, void* a3),          \
      (a0, a1, a2, a3))                                                                                      \
    X(int, pa_stream_disconnect, (pa_stream * a0), (a0))                                                     \
    X(pa_operation*, pa_stream_drain, (pa_stream * a0, pa_stream_success_cb_t a1, void* a2), (a0, a1, a2))   \
    X(int, pa_stream_drop, (pa_stream * a0), (a0))                                                           \
    X(uint32_t, pa_stream_get_device_index, (const pa_stream* a0), (a0))                                     \
    X(const char*, pa_stream_get_device_name, (const pa_stream* a0), (a0))                                   \
    X(const pa_sample_spec*, pa_stream_get_sample_spec, (pa_stream * a0), (a0))                              \
    X(pa_stream_state_t, pa_stream_get_state, (const pa_stream* a0), (a0))                                   \
    X(const pa_timing_info*, pa_stream_get_timing_info, (pa_stream * a0), (a0))                              \
    X(int, pa_stream_is_suspended, (const pa_stream* a0), (a0))                                              \
    X(pa_stream*, pa_stream_new,                                                                             \
      (pa_context * a0, const char* a1, const pa_sample_spec* a2, const pa_channel_map* a3),                 \
      (a0, a1, a2, a3))                                                                                      \
    X(pa_stream*, pa_stream_new_with_proplist,                                                               \
      (pa_context * a0, const char* a1, const pa_sample_spec* a2, const pa_channel_map* a3,                  \
       pa_proplist* a4),                                                                                     \
      (a0, a1, a2, a3, a4))                                                                                  \
    X(int, pa_stream_peek, (pa_stream * a0, const void** a1, size_t* a2), (a0, a1, a2))                      \
    X(int, pa_stream_set_monitor_stream, (pa_stream * a0, uint32_t a1), (a0, a1))                            \
    X(void, pa_stream_set_moved_callback, (pa_stream * a0, pa_stream_notify_cb_t a1, void* a2),              \
      (a0, a1, a2))                                                                                          \
    X(void, pa_stream_set_read_callback, (pa_stream * a0, pa_stream_request_cb_t a1, void* a2),              \
      (a0, a1, a2))                                                                                          \
    X(void, pa_stream_set_state_callback, (pa_stream * a0, pa_stream_notify_cb_t a1, void* a2),              \
      (a0, a1, a2))                                                                                          \
    X(void, pa_stream_set_suspended_callback, (pa_stream * a0, pa_stream_notify_cb_t a1, void* a2),          \
      (a0, a1, a2))                                                                                          \
    X(void, pa_stream_set_write_callback, (pa_stream * a0, pa_stream_request_cb_t a1, void* a2),             \
      (a0, a1, a2))                                                                                          \
    X(void, pa_stream_unref, (pa_stream * a0), (a0))                                                         \
    X(pa_operation*, pa_stream_update_timing_info, (pa_stream * a0, pa_stream_success_cb_t a1, void* a2),    \
      (a0, a1, a2))                                                                                          \
    X(size_t, pa_stream_writable_size, (const pa_stream* a0), (a0))                                          \
    X(int, pa_stream_write,                                                                                  \
      (pa_stream * a0, const void* a1, size_t a2, pa_free_cb_t a3, int64_t a4, pa_seek_mode_t a5),           \
      (a0, a1, a2, a3, a4, a5))                                                                              \
    X(void, pa_threaded_mainloop_free, (pa_threaded_mainloop * a0), (a0))                                    \
    X(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * a0), (a0))                     \
    X(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * a0), (a0))                                    \
    X(pa_threaded_mainloop*, pa_threaded_mainloop_new, (), ())                                               \
    X(void, pa_threaded_mainloop_set_name, (pa_threaded_mainloop * a0, const char* a1), (a0, a1))            \
    X(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * a0, int a1), (a0, a1))                      \
    X(int, pa_threaded_mainloop_start, (pa_threaded_mainloop * a0), (a0))                                    \
    X(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * a0), (a0))                                    \
    X(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * a0), (a0))                                  \
    X(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * a0), (a0))                                    \
    X(struct timeval*, pa_timeval_add, (struct timeval * a0, pa_usec_t a1), (a0, a1))                        \
    X(pa_usec_t, pa_timeval_age, (const struct timeval* a0), (a0))                                           \
    X(size_t, pa_usec_to_bytes, (pa_usec_t a0, const pa_sample_spec* a1), (a0, a1))

// The first argument names the library that these functions are forwarded to. The list is passed
// by its name, without arguments, so that the forwarding macro expands every entry with its own X.
TOLVANE_FORWARD_TO(tolvane::SystemLibrary::pulse, TOLVANE_PULSE_FUNCTIONS)
