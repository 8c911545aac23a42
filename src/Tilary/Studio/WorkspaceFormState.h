#pragma once
// The capture form of the "Workspaces" tab and its monitor-setup line. It lives as long as the
// tab's content.

#include "KelKit/KelLanguage.h"

#include <optional>
#include <string>

namespace tilary {

class TilaViewModel;

class WorkspaceFormState {
public:
    std::string newProfileName;

    // Captures the visible windows under the typed name (a blank name captures nothing) and
    // empties the field either way.
    void capture(TilaViewModel& viewModel);

    // "Active Monitor Setup: <n> display(s) · <signature>"; empty while the signature is empty.
    static std::optional<std::string> monitorSetupLine(const TilaViewModel& viewModel);
};

} // namespace tilary
