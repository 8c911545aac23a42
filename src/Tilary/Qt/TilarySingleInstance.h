#pragma once
// Keeps one Tilary per user and X display. The first process holds an exclusive lock and listens
// on a local socket, both in a folder only the user can enter; a later process finds the lock
// taken, asks the running one to reopen its studio and leaves.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QTimer;

namespace tilary::qt {

class TilarySingleInstance {
public:
    enum class Role {
        primary,     // this process runs the application
        secondary,   // another process does; ask it to reopen and exit
        unprotected, // no private folder or lock: run, without single-instance protection
    };

    // The request a later process sends and the answer it expects.
    static constexpr const char* reopenRequest = "reopen\n";
    static constexpr const char* reopenAnswer = "ok\n";

    // Limits of the primary's listener: another program of the same user must not be able to use
    // it up with connections that never send a request.
    struct Limits {
        int requestTimeoutMs = 1000; // a connection without its request by then is closed
        int maxConnections = 16;     // more at once are refused
        int relistenMs = 2000;       // how often a listener that stopped is started again
    };

    // `display` is the X display name ($DISPLAY); `folder` overrides the runtime folder (tests).
    explicit TilarySingleInstance(std::string display, std::optional<std::string> folder = std::nullopt);
    TilarySingleInstance(std::string display, std::optional<std::string> folder, Limits limits);
    ~TilarySingleInstance();
    TilarySingleInstance(const TilarySingleInstance&) = delete;
    TilarySingleInstance& operator=(const TilarySingleInstance&) = delete;

    // Decides this process's role; a primary starts listening. `problem` receives why protection
    // is unavailable.
    Role claim(std::string* problem = nullptr);

    // Secondary: asks the running instance to reopen its studio. True once it has answered;
    // false when it could not be reached within `timeoutMs`.
    bool askPrimaryToReopen(int timeoutMs) const;

    // Primary: runs on the Qt loop for each reopen request from the same user.
    void setOnReopen(std::function<void()> onReopen) { onReopen_ = std::move(onReopen); }

    // $XDG_RUNTIME_DIR/tilary when that folder is the user's own, else /tmp/tilary-<uid>.
    static std::string defaultFolder();
    // The display name reduced to file-name characters (":1.0" -> "1.0").
    static std::string displayKey(const std::string& display);

    const std::string& folder() const { return folder_; }
    QString socketPath() const;
    std::string lockPath() const;

    // Primary: true while the socket accepts connections.
    bool isListening() const;
    // Connections accepted and not yet closed.
    int openConnections() const { return openConnections_; }
    // Primary: listens again when the listener stopped (Qt closes it for good when accepting
    // fails, for example when the process is out of descriptors). Runs every relistenMs; public
    // for tests. True when listening afterwards.
    bool ensureListening();
    // Tests: stops the listener the way a failed accept does.
    void stopListeningForTest();

private:
    void acceptConnections();
    bool listen(std::string* problem);

    std::string display_;
    std::string folder_;
    int lockFd_ = -1;
    Limits limits_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QTimer> relistenTimer_;
    int openConnections_ = 0;
    std::function<void()> onReopen_;
};

} // namespace tilary::qt
