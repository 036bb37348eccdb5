#pragma once

#include "platform/files/TakeFormat.h"
#include "recorder/RecorderState.h"
#include "sources/SourceRef.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane {

/** Waits of RecorderClient's start() and stop(); the defaults are the application's. Tests shorten them. */
struct RecorderClientOptions {
    double pollInterval = 0.1; ///< between two looks at recorder.json or at the stopping recorder
    int polls = 1200;          ///< looks before start() gives up (about two minutes)
    /** The program to launch instead of toolURL()'s, for tests with a stand-in. */
    std::optional<std::filesystem::path> tool;
    /**
        start() launches PrivateToolCopy's copy of the tool (the tool itself where that fails), as
        an application run from an AppImage must: the image's mount ends when it quits.
    */
    bool privateToolCopy = false;
};

/**
    How the application finds, launches, watches and stops the recorder tool. The two programs
    share only the support folder's files (recorder.json, recorder.lock, recorder.log,
    last-take.json) and signals.

    start() and stop() block their thread in short sleeps (start up to about two minutes, stop up
    to its time-out): call them off the main thread. Stateless apart from the children start()
    launches, which a thread of their own reaps once they end, so a finished recorder never lingers
    as a zombie. Any thread may call.
*/
struct RecorderClient {
    using Options = RecorderClientOptions;

    /** The recorder tool of this build: toolURL(executable) for the running program. */
    static std::optional<std::filesystem::path> toolURL();
    /**
        The first executable file of: "tolvane" beside `executable`, "../libexec/tolvane/tolvane"
        from its folder (an installed build), and `executable` itself when it is named "tolvane".
    */
    static std::optional<std::filesystem::path> toolURL(const std::filesystem::path& executable);

    /**
        Launches the tool on `source` into `output` and returns the state it published once that
        is accepted: its recorder is alive, holds the lock and is the process launched. The
        accepted state goes to app-take.json too, as the application's take whose end-of-take
        work is still to do (RecorderStateStore::claimEndOfTake); a failure to write it is
        ignored. The tool runs in a session of its own with stdin from /dev/null and stdout and
        stderr into a new recorder.log, which replaces whatever had that name (a link or a pipe is
        neither followed nor waited on). Throws CaptureError "already recording: " with the running take's
        path, "the tolvane recorder tool is missing from this build", or, when no state is
        accepted before the tool exits or the polls run out (the tool then gets SIGTERM), the
        log's text trimmed, else "the recorder did not start". Folder, log and launch failures
        pass on as std::system_error or std::filesystem::filesystem_error.
    */
    static RecorderState start(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                               TakeFormat format, const std::optional<std::filesystem::path>& output,
                               const Options& options = {});

    /**
        Sends SIGINT to the running recorder (only ever to the process holding the lock), waits up to
       `timeout` seconds for it to end and returns its last-take.json when that names the same take file; none
       when it does not, or when no recorder runs (a stale recorder.json is then removed). Throws CaptureError
       "the recorder (pid N) is still finalizing " and the path when it outlives the time-out, and
        ProcessLiveness::signal()'s error when the signal cannot be sent.
    */
    static std::optional<RecorderState> stop(double timeout, const Options& options = {});
};

} // namespace tolvane
