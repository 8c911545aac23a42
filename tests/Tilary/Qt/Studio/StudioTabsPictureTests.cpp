// The three tabs drawn on the studio's ground at the content area's size, in both languages: the
// glass cards stand out from the ground and text is drawn. With TILARY_STUDIO_SHOTS set to a
// folder, the pictures are also saved there to be looked at.

#include "KelKit/Qt/KelGlassPainter.h"
#include "StudioTabsTestSupport.h"
#include "Tilary/Qt/Studio/RulesTabView.h"
#include "Tilary/Qt/Studio/SettingsTabView.h"
#include "Tilary/Qt/Studio/WorkspacesTabView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace tilary;
using namespace tilary::test;
using namespace tilary::qt;

namespace {

// Stands in for the studio's content area: the ground under a tab.
class GroundHost : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kel::qt::paintGroundBackground(painter, QRectF(rect()), kel::KelProductPalette::deepAbyss);
    }
};

class StudioTabsPictureTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        addApp(11, "org.example.mail", "Mail", {100, 100, 500, 400});
        addApp(10, "org.example.editor", "Editor");
    }
    QImage picture(const std::function<QWidget*(QWidget*)>& make, const std::string& name) {
        GroundHost host;
        host.resize(745, 900);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(make(&host));
        host.show();
        // Texts set after construction re-flow the cards through posted layout requests.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QImage image = host.grab().toImage();
        if (const char* folder = std::getenv("TILARY_STUDIO_SHOTS"))
            image.save(QString(folder) + "/" + name.c_str() + ".png");
        return image;
    }
    // Pixels that are neither the ground nor a card plate: drawn text and controls.
    static int brightPixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (qGray(image.pixel(x, y)) > 180) ++n;
        return n;
    }
};

TEST_F(StudioTabsPictureTest, EachTabDrawsCardsAndTextInBothLanguages) {
    auto& m = start();
    m.addOrUpdateAutoRule("org.example.mail", "Mail", WindowSnapPreset::leftHalf, 0);
    m.excludeAppFromTila("org.example.editor", "Editor");
    const std::vector<std::pair<std::string, std::function<QWidget*(QWidget*)>>> tabs = {
        {"rules", [&](QWidget* p) -> QWidget* { return new RulesTabView(m, p); }},
        {"workspaces", [&](QWidget* p) -> QWidget* { return new WorkspacesTabView(m, p); }},
        {"settings", [&](QWidget* p) -> QWidget* { return new SettingsTabView(m, p); }},
    };
    for (const kel::KelLanguage language :
         {kel::KelLanguage(kel::KelLanguage::en), kel::KelLanguage(kel::KelLanguage::tr)}) {
        m.setLanguage(language);
        for (const auto& [name, make] : tabs) {
            const QImage image = picture(make, name + "-" + std::string(language.code()));
            ASSERT_FALSE(image.isNull()) << name;
            // A card plate 30 px in from the top-left corner of the first card is lighter than
            // the ground beside the card.
            EXPECT_GT(qGray(image.pixel(40, 40)), qGray(image.pixel(8, 40))) << name;
            EXPECT_GT(brightPixels(image), 500) << name << ": text and controls are drawn";
        }
    }
}

} // namespace
