#include "Tilary/Studio/WorkspaceFormState.h"

#include "Tilary/TilaViewModel.h"

namespace tilary {

void WorkspaceFormState::capture(TilaViewModel& viewModel) {
    // The view model refuses a blank name; the field is emptied all the same.
    const std::string name = std::move(newProfileName);
    newProfileName.clear();
    viewModel.captureCurrentWorkspace(name);
}

std::optional<std::string> WorkspaceFormState::monitorSetupLine(const TilaViewModel& viewModel) {
    const std::string& signature = viewModel.currentDisplaySignature();
    if (signature.empty()) return std::nullopt;
    const std::string n = std::to_string(viewModel.displays().size());
    return viewModel.t("Active Monitor Setup: " + n + " display(s) · " + signature,
                       "Aktif Monitör Dizilimi: " + n + " ekran · " + signature);
}

} // namespace tilary
