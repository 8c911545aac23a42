/*
 * Serves the scripting interface as a Qt D-Bus virtual object. Each incoming call is matched by
 * member name against a static method table, and its argument signature is compared with that
 * row's. Its arguments then go to a lambda that calls the matching TilaScriptService method with a
 * reply callback. The callback sends either the result string or an error named by
 * scriptErrorName. The same object turns the script service's events into bus signals once start
 * has registered the path and claimed the name. The method and signal tables also generate the
 * introspection XML, so what is advertised and what is dispatched come from the same data.
 */
#include "Tilary/Qt/Bus/TilaryBusService.h"

#include "Tilary/Cli/TilaCommandLine.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <array>
#include <functional>
#include <string_view>

namespace tilary::qt {

namespace {

// Builds the QString from the view's pointer and length, so the text need not be null-terminated;
// the bytes are read as UTF-8.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// Every "s" argument goes through here, and only after the message signature has been matched.
std::string str(const QVariant& v) {
    return v.toString().toStdString();
}

using Args = QList<QVariant>;
using Handler = std::function<void(TilaScriptService&, const Args&, TilaScriptReply)>;

// One row of the dispatch table. The signature holds one D-Bus type code per argument, and
// argNames gives each code its name by position, so a signature may be at most three characters
// long. Each method returns a single string named resultName.
struct Method {
    std::string_view name;
    std::string_view signature; // of the arguments
    std::array<std::string_view, 3> argNames;
    std::string_view resultName;
    Handler run;
};

// Built once on first use and only read afterwards. The lambdas index the arguments by position
// and convert them without checking. They rely on handleMessage having matched the signature
// first: for example, SnapWindow runs only on "tsi", so a[0] is a 64-bit window id, a[1] the
// preset and a[2] the display number.
const std::vector<Method>& methods() {
    using S = TilaScriptService;
    using R = TilaScriptReply;
    static const std::vector<Method> table = {
        {"SnapFront",
         "s",
         {"preset"},
         "message",
         [](S& s, const Args& a, R r) { s.snapFront(str(a[0]), r); }},
        {"SnapWindow",
         "tsi",
         {"window", "preset", "display"},
         "message",
         [](S& s, const Args& a, R r) { s.snapWindow(a[0].toULongLong(), str(a[1]), a[2].toInt(), r); }},
        {"Tile", "s", {"layout"}, "message", [](S& s, const Args& a, R r) { s.tile(str(a[0]), r); }},
        {"Swap", "", {}, "message", [](S& s, const Args&, R r) { s.swap(r); }},
        {"Undo", "", {}, "message", [](S& s, const Args&, R r) { s.undo(r); }},
        {"TogglePark",
         "s",
         {"edge"},
         "message",
         [](S& s, const Args& a, R r) { s.togglePark(str(a[0]), r); }},
        {"RestoreParked", "", {}, "message", [](S& s, const Args&, R r) { s.restoreParked(r); }},
        {"ListWindows", "", {}, "json", [](S& s, const Args&, R r) { s.listWindows(r); }},
        {"ListDisplays", "", {}, "json", [](S& s, const Args&, R r) { s.listDisplays(r); }},
        {"ListWorkspaces", "", {}, "json", [](S& s, const Args&, R r) { s.listWorkspaces(r); }},
        {"ApplyWorkspace",
         "s",
         {"nameOrId"},
         "message",
         [](S& s, const Args& a, R r) { s.applyWorkspace(str(a[0]), r); }},
        {"CaptureWorkspace",
         "s",
         {"name"},
         "message",
         [](S& s, const Args& a, R r) { s.captureWorkspace(str(a[0]), r); }},
        {"DeleteWorkspace",
         "s",
         {"nameOrId"},
         "message",
         [](S& s, const Args& a, R r) { s.deleteWorkspace(str(a[0]), r); }},
        {"ListRules", "", {}, "json", [](S& s, const Args&, R r) { s.listRules(r); }},
        {"AddRule",
         "ssi",
         {"applicationId", "preset", "display"},
         "message",
         [](S& s, const Args& a, R r) { s.addRule(str(a[0]), str(a[1]), a[2].toInt(), r); }},
        {"DeleteRule",
         "s",
         {"ruleOrApplicationId"},
         "message",
         [](S& s, const Args& a, R r) { s.deleteRule(str(a[0]), r); }},
        {"ToggleRule",
         "s",
         {"ruleOrApplicationId"},
         "message",
         [](S& s, const Args& a, R r) { s.toggleRule(str(a[0]), r); }},
        {"GetSettings", "", {}, "json", [](S& s, const Args&, R r) { s.getSettings(r); }},
        {"SetSetting",
         "ss",
         {"key", "value"},
         "message",
         [](S& s, const Args& a, R r) { s.setSetting(str(a[0]), str(a[1]), r); }},
        {"OpenStudio", "", {}, "message", [](S& s, const Args&, R r) { s.openStudio(r); }},
        {"ToggleSwitcher", "", {}, "message", [](S& s, const Args&, R r) { s.toggleSwitcher(r); }},
        {"ToggleWheel", "", {}, "message", [](S& s, const Args&, R r) { s.toggleWheel(r); }},
        {"ToggleQuickBar", "", {}, "message", [](S& s, const Args&, R r) { s.toggleQuickBar(r); }},
    };
    return table;
}

// Describes a signal for introspection only: argument names paired with type codes. The values
// actually sent are built by the event lambdas in the constructor, which must keep this order and
// these types.
struct Signal {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> args; // name, type
};

const std::vector<Signal>& signalTable() {
    static const std::vector<Signal> table = {
        {"WindowSnapped",
         {{"window", "t"}, {"preset", "s"}, {"x", "i"}, {"y", "i"}, {"width", "i"}, {"height", "i"}}},
        {"DisplaysChanged", {{"signature", "s"}}},
        {"WorkspaceApplied", {{"id", "s"}, {"name", "s"}, {"windows", "i"}}},
        {"SettingsChanged", {{"settings", "s"}}},
    };
    return table;
}

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. Values outside ±1e9, and NaN (which
// fails both comparisons), give 0, so the cast cannot overflow.
int rounded(double v) {
    if (!(v > -1e9 && v < 1e9)) return 0;
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

// The object on the bus. A virtual object: Qt hands it every message for its path, so argument
// types are checked here and no generated code is needed.
class TilaryBusService::Object final : public QDBusVirtualObject {
public:
    // Holds only a reference; the owning service builds the script service before this object and
    // resets it explicitly in its destructor.
    explicit Object(TilaScriptService& script) : script_(script) {}

    // The same interface element is returned whatever path Qt asks about.
    QString introspect(const QString&) const override { return qs(introspectionXml()); }

    // Returning false leaves the message to Qt's own handling; returning true means this object
    // has answered it or will answer it later.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        const auto interface = message.interface();
        // A call without an interface is still matched by member name; a call on any other
        // interface is left to Qt.
        if (!interface.isEmpty() && interface != qs(TilaCommandLine::interfaceName)) return false;
        const auto member = message.member().toStdString();
        const auto& table = methods();
        const auto it =
            std::find_if(table.begin(), table.end(), [&](const Method& m) { return m.name == member; });
        // A local copy, so the reply lambda below can keep the connection after this handler
        // returns.
        QDBusConnection bus(connection);
        if (it == table.end()) {
            // Without an interface the call may be meant for one of the standard ones Qt answers.
            if (interface.isEmpty()) return false;
            bus.send(message.createErrorReply(
                QDBusError::UnknownMethod, QStringLiteral("%1 has no method %2")
                                               .arg(qs(TilaCommandLine::interfaceName), message.member())));
            return true;
        }
        // Types are checked before any argument is read. For example, SnapWindow called with (s,
        // s, i) gets InvalidArgs naming "tsi" and "ssi", and its handler never runs.
        if (message.signature() != qs(it->signature)) {
            bus.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("%1 takes arguments (%2), not (%3)")
                                             .arg(qs(it->name), qs(it->signature), message.signature())));
            return true;
        }
        // The answer may come after this returns, so the connection and the message are captured
        // by value. Calls flagged as wanting no reply get nothing. Otherwise a TilaScriptFailure
        // becomes an error reply, and any other result must hold the std::string text.
        it->run(script_, message.arguments(), [bus, message](TilaScriptResult result) mutable {
            if (!message.isReplyRequired()) return;
            if (auto* failure = std::get_if<TilaScriptFailure>(&result))
                bus.send(message.createErrorReply(qs(scriptErrorName(failure->error)), qs(failure->message)));
            else
                bus.send(message.createReply(qs(std::get<std::string>(result))));
        });
        return true;
    }

    // Before a successful start there is no connection, so events raised then are dropped rather
    // than queued.
    void emitSignal(const char* name, const QList<QVariant>& args) {
        if (!connection_) return;
        auto signal = QDBusMessage::createSignal(
            qs(TilaCommandLine::objectPath), qs(TilaCommandLine::interfaceName), QString::fromLatin1(name));
        signal.setArguments(args);
        connection_->send(signal);
    }

    // Set only by a successful start; isRunning and the destructor test it.
    std::optional<QDBusConnection> connection_;

private:
    TilaScriptService& script_;
};

TilaryBusService::TilaryBusService(TilaViewModel& viewModel, platform::MainLoop& loop,
                                   TilaScriptService::Hooks hooks)
    : script_(std::make_unique<TilaScriptService>(viewModel, loop, std::move(hooks))),
      object_(std::make_unique<Object>(*script_)) {
    // Each event hook captures this raw pointer, which stays valid as long as this service owns
    // the object.
    Object* object = object_.get();
    script_->setEvents({
        .windowSnapped =
            [object](std::uint64_t window, WindowSnapPreset preset, const Rect& f) {
                // The arguments follow the WindowSnapped row of the signal table: a 64-bit window
                // id, the preset's raw text, then the frame rounded to whole pixels.
                object->emitSignal("WindowSnapped",
                                   {QVariant::fromValue<qulonglong>(window), qs(preset.rawValue()),
                                    rounded(f.x), rounded(f.y), rounded(f.width), rounded(f.height)});
            },
        .displaysChanged =
            [object](const std::string& signature) {
                object->emitSignal("DisplaysChanged", {qs(signature)});
            },
        .workspaceApplied =
            [object](const WorkspaceProfile& p, int windows) {
                // The profile id goes out as its UUID text, followed by the name and the window
                // count the hook was given.
                object->emitSignal("WorkspaceApplied", {qs(p.id.uuidString()), qs(p.name), windows});
            },
        .settingsChanged =
            [object](const std::string& json) { object->emitSignal("SettingsChanged", {qs(json)}); },
    });
}

TilaryBusService::~TilaryBusService() {
    // Only a started service has anything to give back: the object path and the well-known name
    // are released.
    if (object_ && object_->connection_) {
        object_->connection_->unregisterObject(qs(TilaCommandLine::objectPath));
        object_->connection_->unregisterService(qs(TilaCommandLine::busName));
    }
    // The script service answers waiting callers while the object can still send.
    script_.reset();
}

// The steps run in order, and each failure undoes the ones before it: connect, register the object
// path, then claim the name. A non-empty address opens a connection named tilary-bus to that bus
// instead of the session bus.
bool TilaryBusService::start(std::string* problem, const std::string& address) {
    QDBusConnection bus = address.empty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(qs(address), QStringLiteral("tilary-bus"));
    if (!bus.isConnected()) {
        if (problem) *problem = "no session bus (" + bus.lastError().message().toStdString() + ")";
        return false;
    }
    if (!bus.registerVirtualObject(qs(TilaCommandLine::objectPath), object_.get())) {
        if (problem) *problem = "the object path " + std::string(TilaCommandLine::objectPath) + " is taken";
        return false;
    }
    // Neither queueing nor later replacement is allowed, so a second instance is refused at once
    // instead of waiting for the name.
    const auto answer = bus.interface()->registerService(qs(TilaCommandLine::busName),
                                                         QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    // Any answer other than ServiceRegistered counts as failure. The path registered above is
    // released, so a later start can try again.
    if (!answer.isValid() || answer.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(qs(TilaCommandLine::objectPath));
        if (problem)
            *problem = "the name " + std::string(TilaCommandLine::busName) +
                       " is owned by another process (another Tilary in this session?)";
        return false;
    }
    // Only from here on can signals be sent.
    object_->connection_ = bus;
    return true;
}

bool TilaryBusService::isRunning() const {
    return object_ && object_->connection_.has_value();
}

// Each method lists one "in" argument per signature character, named from argNames by position,
// plus one "out" string. For SnapFront this gives an "in" argument preset of type s and an "out"
// argument message of type s. The signals then list their named, typed arguments.
std::string TilaryBusService::introspectionXml() {
    std::string xml = "  <interface name=\"" + std::string(TilaCommandLine::interfaceName) + "\">\n";
    for (const auto& m : methods()) {
        xml += "    <method name=\"" + std::string(m.name) + "\">\n";
        for (std::size_t i = 0; i < m.signature.size(); ++i)
            xml += "      <arg name=\"" + std::string(m.argNames[i]) + "\" type=\"" +
                   std::string(1, m.signature[i]) + "\" direction=\"in\"/>\n";
        xml += "      <arg name=\"" + std::string(m.resultName) + "\" type=\"s\" direction=\"out\"/>\n";
        xml += "    </method>\n";
    }
    for (const auto& s : signalTable()) {
        xml += "    <signal name=\"" + std::string(s.name) + "\">\n";
        for (const auto& [name, type] : s.args)
            xml += "      <arg name=\"" + std::string(name) + "\" type=\"" + std::string(type) + "\"/>\n";
        xml += "    </signal>\n";
    }
    xml += "  </interface>\n";
    return xml;
}

} // namespace tilary::qt
