/*
 * Decides whether this process is the only one for its user and X display, and serves reopen
 * requests when it is. claim first secures the private folder, then tries a non-blocking exclusive
 * flock on the lock file. The holder becomes primary, listens on a user-only QLocalServer and
 * restarts the listener on a timer. A process that cannot take the lock becomes secondary and
 * calls askPrimaryToReopen over the same socket path. Each accepted connection is checked for the
 * same uid, counted, timed out and allowed one request line.
 */
#include "Tilary/Qt/TilarySingleInstance.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilary::qt {

namespace {

// This bounds a request line a primary will buffer and the answer a secondary will read.
constexpr qint64 maxRequestBytes = 64;

// Creates `path` if needed and accepts it only as a real folder of this user that nobody else may
// enter; a folder of ours with loose permissions is tightened.
bool ensurePrivateFolder(const std::string& path, std::string* problem) {
    // EEXIST is accepted because the checks below decide whether an existing path will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (problem) *problem = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link placed at the path fails the folder test
    // and is refused.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        if (problem) *problem = path + " is not a folder of this user";
        return false;
    }
    // For example, mode 0755 has 055 in the group and other bits and is tightened to 0700, while
    // 0700 passes untouched.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        if (problem) *problem = path + " is open to other users and cannot be made private";
        return false;
    }
    return true;
}

bool peerIsThisUser(qintptr fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the uid of the process at the other end of the Unix socket; an invalid
    // descriptor or a failed query counts as another user.
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

} // namespace

TilarySingleInstance::TilarySingleInstance(std::string display, std::optional<std::string> folder)
    : TilarySingleInstance(std::move(display), std::move(folder), Limits{}) {}

TilarySingleInstance::TilarySingleInstance(std::string display, std::optional<std::string> folder, Limits limits)
    : display_(std::move(display)), folder_(folder ? std::move(*folder) : defaultFolder()), limits_(limits) {}

TilarySingleInstance::~TilarySingleInstance() {
    // The timer is stopped first, so its callback can no longer reach server_ while the server is
    // torn down.
    relistenTimer_.reset();
    if (server_) {
        server_->close(); // removes the socket file
        // Its connections go with it, and tell openConnections_ while every member still lives.
        server_.reset();
    }
    // Closing the descriptor releases the flock, so the next start can become primary.
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::string TilarySingleInstance::defaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path owned by this user is used; otherwise the code falls back to a folder
    // in /tmp named by uid, which ensurePrivateFolder vets in claim.
    if (runtime && *runtime == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return std::string(runtime) + "/tilary";
    }
    return "/tmp/tilary-" + std::to_string(::getuid());
}

std::string TilarySingleInstance::displayKey(const std::string& display) {
    std::string key;
    for (char c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        // For example, ":1.0" drops the leading colon while key is still empty and gives "1.0",
        // "host:0" gives "host_0", and "/tmp/x:1" gives "_tmp_x_1".
        if (plain)
            key += c;
        else if (c != ':' || !key.empty())
            key += '_';
    }
    // An empty or all-colon display name gets a fixed key, so the paths stay well formed.
    return key.empty() ? "default" : key;
}

QString TilarySingleInstance::socketPath() const {
    return QString::fromStdString(folder_ + "/tilary-" + displayKey(display_) + ".sock");
}

std::string TilarySingleInstance::lockPath() const {
    return folder_ + "/tilary-" + displayKey(display_) + ".lock";
}

TilarySingleInstance::Role TilarySingleInstance::claim(std::string* problem) {
    if (!ensurePrivateFolder(folder_, problem)) return Role::unprotected;
    // O_NOFOLLOW refuses a symbolic link at the lock path; only the file's lock is used, never its
    // contents.
    lockFd_ = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        if (problem) *problem = "cannot open " + lockPath() + ": " + std::strerror(errno);
        return Role::unprotected;
    }
    // The lock lasts as long as lockFd_ stays open, and the kernel drops it when the process
    // exits, so a crashed primary does not block a new start.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        // EWOULDBLOCK means another process holds the lock, and that process is the primary.
        if (err == EWOULDBLOCK) return Role::secondary;
        if (problem) *problem = "cannot lock " + lockPath() + ": " + std::strerror(err);
        return Role::unprotected;
    }

    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket file to its owner, in addition to the private folder.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { acceptConnections(); });
    // Still the only instance when this fails (the lock says so); later starts cannot reach us
    // until the listener comes back.
    listen(problem);
    // The timer runs even while the server is listening; ensureListening returns at once in that
    // case.
    relistenTimer_ = std::make_unique<QTimer>();
    relistenTimer_->setInterval(limits_.relistenMs);
    QObject::connect(relistenTimer_.get(), &QTimer::timeout, relistenTimer_.get(), [this] { ensureListening(); });
    relistenTimer_->start();
    return Role::primary;
}

bool TilarySingleInstance::listen(std::string* problem) {
    // Holding the lock, any socket file left here belongs to this process's old listener or to a
    // process that is gone.
    QLocalServer::removeServer(socketPath());
    if (server_->listen(socketPath())) return true;
    if (problem)
        *problem =
            "cannot listen on " + socketPath().toStdString() + ": " + server_->errorString().toStdString();
    return false;
}

bool TilarySingleInstance::isListening() const {
    return server_ && server_->isListening();
}

bool TilarySingleInstance::ensureListening() {
    if (!server_) return false;
    if (server_->isListening()) return true;
    return listen(nullptr);
}

void TilarySingleInstance::stopListeningForTest() {
    if (server_) server_->close();
}

void TilarySingleInstance::acceptConnections() {
    // One newConnection signal may cover several pending sockets, so all of them are taken.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Refused sockets are never counted, so the decrement below is attached only to sockets
        // that were counted.
        if (openConnections_ >= limits_.maxConnections || !peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++openConnections_;
        // Disconnect, timeout and server teardown all destroy the socket, and destruction frees
        // its slot.
        QObject::connect(socket, &QObject::destroyed, server_.get(), [this] { --openConnections_; });
        // A connection that does not send its request in time is closed, so idle ones cannot pile up.
        QTimer::singleShot(limits_.requestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                // A partial line longer than the bound cannot be a request, so the connection is
                // cut instead of buffering more.
                if (socket->bytesAvailable() > maxRequestBytes) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(maxRequestBytes + 1);
            // The line must match exactly, newline included; any other line is disconnected
            // without an answer.
            if (line == reopenRequest) {
                socket->write(reopenAnswer);
                socket->flush();
                // The answer is flushed before the callback runs, so the secondary is not kept
                // waiting while the studio opens.
                if (onReopen_) onReopen_();
            }
            socket->disconnectFromServer();
        });
    }
}

bool TilarySingleInstance::askPrimaryToReopen(int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    // One budget covers the whole exchange: each wait gets only what is left, so all the waits
    // together stay within timeoutMs.
    auto remaining = [&] { return std::max(0, timeoutMs - static_cast<int>(clock.elapsed())); };

    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(remaining())) break;
        socket.abort();
        // The running instance may hold the lock but not listen yet: try again shortly.
        if (remaining() == 0) return false;
        QEventLoop pause;
        // For example, with 60 ms left the pause is 25 ms, and with 10 ms left it is 10 ms.
        QTimer::singleShot(std::min(25, remaining()), &pause, &QEventLoop::quit);
        pause.exec();
    }
    // No request is sent when the listening process runs under another uid.
    if (!peerIsThisUser(socket.socketDescriptor())) return false;
    socket.write(reopenRequest);
    if (!socket.waitForBytesWritten(remaining())) return false;
    QByteArray answer;
    // Reading stops at a newline, at more than maxRequestBytes, or at a timeout; only an answer
    // that starts with "ok\n" counts.
    while (!answer.contains('\n') && answer.size() <= maxRequestBytes) {
        if (!socket.waitForReadyRead(remaining())) break;
        answer += socket.readAll();
    }
    return answer.startsWith(reopenAnswer);
}

} // namespace tilary::qt
