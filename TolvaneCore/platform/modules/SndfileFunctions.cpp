// The functions of libsndfile the program calls, forwarded to the library opened on the first
// call of any (SystemLibrary.h). A signature that differed from the library's own declaration
// would not compile.

#include "platform/modules/SystemLibrary.h"

#include <sndfile.h>

#define TOLVANE_SNDFILE_FUNCTIONS(X)                                                                         \
    X(int, sf_close, (SNDFILE * a0), (a0))                                                                   \
    X(int, sf_command, (SNDFILE * a0, int a1, void* a2, int a3), (a0, a1, a2, a3))                           \
    X(const char*, sf_error_number, (int a0), (a0))                                                          \
    X(SNDFILE*, sf_open_fd, (int a0, int a1, SF_INFO* a2, int a3), (a0, a1, a2, a3))                         \
    X(SNDFILE*, sf_open_virtual, (SF_VIRTUAL_IO * a0, int a1, SF_INFO* a2, void* a3), (a0, a1, a2, a3))      \
    X(sf_count_t, sf_readf_float, (SNDFILE * a0, float* a1, sf_count_t a2), (a0, a1, a2))                    \
    X(sf_count_t, sf_seek, (SNDFILE * a0, sf_count_t a1, int a2), (a0, a1, a2))                              \
    X(const char*, sf_strerror, (SNDFILE * a0), (a0))                                                        \
    X(sf_count_t, sf_write_raw, (SNDFILE * a0, const void* a1, sf_count_t a2), (a0, a1, a2))                 \
    X(sf_count_t, sf_writef_float, (SNDFILE * a0, const float* a1, sf_count_t a2), (a0, a1, a2))             \
    X(sf_count_t, sf_writef_short, (SNDFILE * a0, const short* a1, sf_count_t a2), (a0, a1, a2))

TOLVANE_FORWARD_TO(tolvane::SystemLibrary::sndfile, TOLVANE_SNDFILE_FUNCTIONS)
