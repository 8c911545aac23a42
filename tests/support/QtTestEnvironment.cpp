// One QApplication per Qt test program (the kit's widgets, the shell, the tray, the overlays), on
// Qt's offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform reports every raise and window mask it cannot carry out; what only a real
// X server can show is for the tests that run on one.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previousHandler) previousHandler(type, context, message);
}

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        previousHandler = qInstallMessageHandler(quietMessages);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        app_.reset();
        qInstallMessageHandler(previousHandler);
    }

private:
    int argc_ = 1;
    char name_[16] = "tilary-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const qtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
