#pragma once
// The scripting interface on the session bus: name com.kelvanor.Tilary, object
// /com/kelvanor/Tilary, interface com.kelvanor.Tilary1. Messages are dispatched from one method
// table (which also writes the introspection data): the argument signature is checked before
// anything is read, every value then goes through the script service's checks, and each call is
// answered exactly once, with a string or a named error. The view model's events go out as signals.

#include "Tilary/Cli/TilaScriptService.h"

#include <memory>
#include <string>

namespace tilary::qt {

class TilaryBusService {
public:
    TilaryBusService(TilaViewModel& viewModel, platform::MainLoop& loop, TilaScriptService::Hooks hooks);
    ~TilaryBusService();
    TilaryBusService(const TilaryBusService&) = delete;
    TilaryBusService& operator=(const TilaryBusService&) = delete;

    // Registers the object and claims the name on the session bus (or the bus at `address` when it
    // is not empty). False, with the reason in `problem`, when there is no bus or the name is taken.
    bool start(std::string* problem, const std::string& address = {});
    bool isRunning() const;

    // The interface's introspection data (the <interface> element).
    static std::string introspectionXml();

private:
    class Object;
    std::unique_ptr<TilaScriptService> script_;
    std::unique_ptr<Object> object_;
};

} // namespace tilary::qt
