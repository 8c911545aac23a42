#include "KelKit/KelBundle.h"
#include "KelKit/Localization/KelLanguagePreference.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "Tilary/Cli/TilaCommandLine.h"
#include "Tilary/Qt/Bus/TilaryBusClient.h"
#include "Tilary/Qt/TilaryApp.h"
#include "Tilary/TilaViewModel.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tilary;
    // Without arguments: the application. With them: a command for the running instance.
    if (argc <= 1) return qt::TilaryApp::run(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto& preference = kel::KelLanguagePreference::standard();
    const auto language = preference.current();
    const TilaTranslate t = [&preference, language](std::string_view en, std::string_view tr) {
        return preference.localizations().resolve(std::nullopt, en, tr, language);
    };
    const auto request = TilaCommandLine::parse(args, t);
    if (request.action == TilaCliRequest::Action::startApplication) return qt::TilaryApp::run(argc, argv);
    if (request.action == TilaCliRequest::Action::version) {
        const auto& bundle = kel::KelBundle::main();
        std::printf("%s %s (%s)\n", std::string(TilaViewModel::appName).c_str(),
                    bundle.shortVersion.value_or(std::string(TilaViewModel::fallbackVersion)).c_str(),
                    bundle.buildNumber.value_or(std::string(TilaViewModel::fallbackBuild)).c_str());
        return TilaCommandLine::exitDone;
    }
    const int status = qt::TilaryBusClient::run(argc, argv, request, t);
    // Qt's bus thread may still be winding down while static objects are destroyed, and then
    // prints warnings into the caller's output; a client has nothing left to clean up.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
