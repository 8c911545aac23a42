#pragma once
// The command line's side of the bus: sends one parsed request to the running instance and prints
// its answer. Needs neither the view model nor an X connection, so that a key binding that runs
// `tilary snap left-half` costs a process start and one round trip.

#include "Tilary/Cli/TilaCommandLine.h"

namespace tilary::qt {

class TilaryBusClient {
public:
    // How long a call may take before the command gives up (a workspace applies in seconds).
    static constexpr int callTimeoutMs = 15000;

    // Runs the request (help, version, or a call); returns the exit status.
    static int run(int argc, char** argv, const TilaCliRequest& request, const TilaTranslate& t);
};

} // namespace tilary::qt
