/*
 * Command-line side of the bus: sends one parsed request to the running Tilary instance over the
 * session D-Bus and prints the reply. run() settles usage and help locally, then makes one
 * blocking call on a private connection. A reply's first argument goes through show(), which
 * prints it as plain text, pretty JSON, a single setting or a table depending on the request. Bus
 * errors become exit codes, with "not running" and "timed out" told apart from other failures.
 */
#include "Tilary/Qt/Bus/TilaryBusClient.h"

#include "Tilary/Cli/TilaScriptJson.h"
#include "Tilary/Cli/TilaSettingsFields.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tilary::qt {

namespace {

// Converts with an explicit length, so a view with no terminating NUL converts correctly.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void printOut(const std::string& text) {
    // Empty text prints nothing, not even a blank line; otherwise exactly one trailing newline is
    // ensured.
    if (text.empty()) return;
    std::fputs(text.c_str(), stdout);
    if (text.back() != '\n') std::fputc('\n', stdout);
}

int fail(const std::string& text, int status) {
    // Message goes to stderr with a prefix; the status comes back so callers can return fail(...)
    // directly.
    std::fprintf(stderr, "tilary: %s\n", text.c_str());
    return status;
}

std::string pretty(const std::string& jsonText) {
    // Parsed without exceptions: text that is not JSON is printed unchanged.
    const auto value = nlohmann::json::parse(jsonText, nullptr, false);
    if (value.is_discarded()) return jsonText;
    // Indented two spaces; invalid UTF-8 is replaced, not thrown on.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The answer of a call as the user asked to see it; false with a message when it cannot be shown.
int show(const TilaCliRequest& request, const std::string& answer, const TilaTranslate& t) {
    switch (request.output) {
    case TilaCliOutput::message:
        if (request.json)
            printOut(nlohmann::json{{"message", answer}}.dump(-1, ' ', false,
                                                              nlohmann::json::error_handler_t::replace));
        else
            printOut(answer);
        return TilaCommandLine::exitDone;
    case TilaCliOutput::settings: {
        // With no key, the whole settings object is printed.
        if (request.settingKey.empty()) {
            printOut(pretty(answer));
            return TilaCommandLine::exitDone;
        }
        // The user's key is mapped to the name used in the reply; an unknown key, or a reply that
        // is not an object holding it, is reported as an unknown setting.
        const auto name = TilaSettingsFields::canonicalName(request.settingKey);
        const auto value = nlohmann::json::parse(answer, nullptr, false);
        if (!name || !value.is_object() || !value.contains(*name))
            return fail(t("unknown setting '" + request.settingKey + "'",
                          "bilinmeyen ayar '" + request.settingKey + "'"),
                        TilaCommandLine::exitFailed);
        const auto& field = value[*name];
        // A string setting prints as bare text for people and quoted as JSON under the JSON
        // option; other values print as compact JSON either way.
        printOut(field.is_string() && !request.json
                     ? field.get<std::string>()
                     : field.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return TilaCommandLine::exitDone;
    }
    case TilaCliOutput::windows:
    case TilaCliOutput::displays:
    case TilaCliOutput::workspaces:
    case TilaCliOutput::rules: {
        if (request.json) {
            printOut(pretty(answer));
            return TilaCommandLine::exitDone;
        }
        // The table kind is chosen by the output type; anything not matched earlier in the chain
        // is "rules".
        const char* kind = request.output == TilaCliOutput::windows      ? "windows"
                           : request.output == TilaCliOutput::displays   ? "displays"
                           : request.output == TilaCliOutput::workspaces ? "workspaces"
                                                                         : "rules";
        std::fputs(TilaScriptJson::table(kind, answer).c_str(), stdout);
        return TilaCommandLine::exitDone;
    }
    }
    // Reached only by an output value outside the listed cases.
    return TilaCommandLine::exitDone;
}

// One call on a connection of its own, closed again before the application object goes: Qt's
// shared session connection outlives it and complains at exit. Nothing when there is no bus.
std::optional<QDBusMessage> callInstance(const TilaBusCall& request) {
    // A named private connection, so disconnectFromBus below can close exactly this one.
    const QString name = QStringLiteral("tilary-cli");
    std::optional<QDBusMessage> answer;
    {
        // Scoped so the connection object is gone before disconnecting by name.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected()) {
            auto call =
                QDBusMessage::createMethodCall(qs(TilaCommandLine::busName), qs(TilaCommandLine::objectPath),
                                               qs(TilaCommandLine::interfaceName), qs(request.method));
            // No bus activation: a key binding must not start a second copy behind the user's back.
            call.setAutoStartService(false);
            QList<QVariant> arguments;
            // Each argument becomes the matching D-Bus type: text as a string, int32 as int, and
            // uint64 as unsigned 64-bit.
            for (const auto& a : request.arguments) {
                if (const auto* text = std::get_if<std::string>(&a))
                    arguments << qs(*text);
                else if (const auto* index = std::get_if<std::int32_t>(&a))
                    arguments << *index;
                else
                    arguments << QVariant::fromValue<qulonglong>(std::get<std::uint64_t>(a));
            }
            call.setArguments(arguments);
            // Blocks until a reply, an error or the client's timeout.
            answer = bus.call(call, QDBus::Block, TilaryBusClient::callTimeoutMs);
        }
    }
    // Runs even when the connection failed; answer then stays empty and the caller reports no bus.
    QDBusConnection::disconnectFromBus(name);
    return answer;
}

} // namespace

int TilaryBusClient::run(int argc, char** argv, const TilaCliRequest& request, const TilaTranslate& t) {
    using Action = TilaCliRequest::Action;
    if (request.action == Action::usageError) return fail(request.message, TilaCommandLine::exitUsage);
    if (request.action == Action::help) {
        std::fputs(TilaCommandLine::helpText(t).c_str(), stdout);
        return TilaCommandLine::exitDone;
    }
    // Any other action is not a bus call and counts as a usage error.
    if (request.action != Action::call) return TilaCommandLine::exitUsage;

    // Qt's bus connection expects an application object; the core one opens no display.
    QCoreApplication app(argc, argv);
    const auto answer = callInstance(request.call);
    if (!answer) {
        return fail(t("Tilary is not running (no session bus)", "Tilary çalışmıyor (oturum veri yolu yok)"),
                    TilaCommandLine::exitNotRunning);
    }
    if (answer->type() == QDBusMessage::ReplyMessage) {
        const auto values = answer->arguments();
        // A reply with no arguments is shown as empty text.
        return show(request, values.isEmpty() ? std::string() : values.first().toString().toStdString(), t);
    }
    const auto name = answer->errorName();
    // No owner for the bus name means no instance is running; this is the same exit code as having
    // no bus at all.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return fail(t("Tilary is not running", "Tilary çalışmıyor"), TilaCommandLine::exitNotRunning);
    // An instance that holds the name but does not answer is a failure, not "not running".
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return fail(t("Tilary did not answer in time", "Tilary zamanında yanıt vermedi"),
                    TilaCommandLine::exitFailed);
    std::string message = answer->errorMessage().toStdString();
    // An error with no text falls back to its D-Bus name.
    if (message.empty()) message = name.toStdString();
    // JSON mode also puts a machine-readable error object on stdout; the plain message still goes
    // to stderr.
    if (request.json) {
        std::fputs((nlohmann::json{{"error", name.toStdString()}, {"message", message}}.dump(
                        -1, ' ', false, nlohmann::json::error_handler_t::replace) +
                    "\n")
                       .c_str(),
                   stdout);
    }
    return fail(message, TilaCommandLine::exitFailed);
}

} // namespace tilary::qt
