/*
 * Builds the quick glass bar's panel and keeps it in step with the controller's state. The
 * constructor connects the panel's dismiss callback and a change subscription to apply, then
 * applies the current state once. apply copies the state and then either hides the panel or shows
 * it with makeContent as the content factory; makeContent reads that stored copy. The first time
 * the panel widget exists, a PanelKeyboardHold is attached to it. Each button in the content calls
 * back into the controller, and the resulting state change reaches apply again.
 */
#include "Tilary/Qt/Overlays/QuickGlassBarView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/Qt/KelGlassButton.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Overlays/PanelKeyboardHold.h"
#include "Tilary/Qt/Overlays/SymbolButton.h"
#include "Tilary/Qt/Overlays/TilaSymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tilary::qt {

namespace {

// One palette for the bar's ground and the brand mark's accent, so both draw from the same colour
// set.
constexpr kel::KelProductPalette kPalette{kel::KelProductPalette::deepAbyss};
// Corner radius of the bar's outline, used for both the clip and the border stroke so the ground
// never shows past the drawn edge.
constexpr double kRadius = 16;

// The bar's ground inside its rounded outline.
class QuickGlassBarContent : public QWidget {
public:
    QuickGlassBarContent() { setObjectName("quickGlassBar"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // Inset by half a pixel, so the 1-pixel stroke centred on the path covers whole pixels
        // inside the widget instead of half falling outside it.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        painter.setClipPath(outline);
        kel::qt::paintGroundBackground(painter, QRectF(rect()), kPalette);
        // Clipping is turned off before the stroke: stroked along the clip path itself, the border
        // would lose its outer half.
        painter.setClipping(false);
        painter.setPen(QPen(kel::qt::toQColor(kel::KelGlassTokens::borderStrong), 1));
        painter.drawPath(outline);
    }
};

// A fixed 18 x 18 widget painting the named symbol in the palette's accent colour.
class BrandMark : public QWidget {
public:
    explicit BrandMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintTilaSymbol(painter, QRectF(rect()), "rectangle.split.2x2.fill",
                        kel::qt::toQColor(kPalette.accentColor()));
    }
};

} // namespace

QuickGlassBarView::QuickGlassBarView(QuickGlassBarController& controller)
    : controller_(controller),
      panel_(QSize(int(QuickGlassBarController::panelWidth), int(QuickGlassBarController::panelHeight)),
             true) {
    // Closed by the panel itself (Escape, another window took the keyboard): the state follows.
    panel_.setOnDismiss([this] { controller_.hide(); });
    // Held in changes_ for the view's lifetime; every later state change runs apply.
    changes_ = controller_.onChange([this](const QuickGlassBarUIState& s) { apply(s); });
    // Applied once directly so the panel matches the state the controller already holds before any
    // change arrives.
    apply(controller_.state());
}

QuickGlassBarView::~QuickGlassBarView() {
    // Cleared first, so the panel can no longer call the captured `this` once the view's
    // destruction has begun.
    panel_.setOnDismiss({});
}

void QuickGlassBarView::apply(const QuickGlassBarUIState& state) {
    // Stored before showing because makeContent reads the language and profiles from state_, not
    // from the argument.
    state_ = state;
    if (!state_.visible) {
        panel_.hide();
        return;
    }
    panel_.show(true, std::nullopt, [this] { return makeContent(); });
    // The panel widget is checked for null before use; the flag ensures only one hold is ever
    // attached, and that hold is owned by the panel, so no pointer to it is kept here.
    if (!holdAttached_ && panel_.panel()) {
        panel_.panel()->setObjectName("quickGlassBarPanel");
        new PanelKeyboardHold(panel_.panel());
        holdAttached_ = true;
    }
}

QWidget* QuickGlassBarView::makeContent() {
    const auto lang = state_.language;
    // Picks the English or Turkish string for the state's language.
    auto tr = [lang](std::string_view en, std::string_view turkish) {
        return QString::fromStdString(kel::kelText(en, turkish, lang));
    };
    auto* content = new QuickGlassBarContent;
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new BrandMark(content));
    auto* headline = new QLabel(tr("Tilary Quick Bar", "Tilary Hızlı Çubuk"), content);
    headline->setObjectName("quickBarHeadline");
    headline->setFont(kel::qt::kelSystemFont(15, QFont::Bold));
    headline->setStyleSheet("color: white;");
    header->addWidget(headline);
    header->addStretch(1);
    auto* close = new SymbolButton("xmark", QString(), content);
    close->setObjectName("quickBarClose");
    // The content widget is the connection's context, so the connection ends when that widget is
    // destroyed.
    QObject::connect(close, &QAbstractButton::clicked, content, [this] { controller_.hide(); });
    header->addWidget(close);
    root->addLayout(header);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (const auto preset : QuickGlassBarController::presets) {
        auto* b = SymbolButton::titled(std::string(preset.symbolName()),
                                       QString::fromStdString(preset.title(lang)), content);
        // The object name is built from the raw value's data and size, because the raw value is a
        // string_view that may not be null-terminated.
        b->setObjectName(QString::fromUtf8(preset.rawValue().data(), qsizetype(preset.rawValue().size())));
        // The preset is captured by value, so each button snaps to its own preset.
        QObject::connect(b, &QAbstractButton::clicked, content, [this, preset] { controller_.snap(preset); });
        presets->addWidget(b);
    }
    presets->addStretch(1);
    root->addLayout(presets);

    auto* layouts = new QHBoxLayout;
    layouts->setSpacing(8);
    // Same pattern as the presets, with one button per smart tile layout.
    for (const auto layout : SmartTileLayout::allCases()) {
        auto* b = SymbolButton::titled(std::string(layout.symbolName()),
                                       QString::fromStdString(layout.title(lang)), content);
        b->setObjectName(QString::fromUtf8(layout.rawValue().data(), qsizetype(layout.rawValue().size())));
        QObject::connect(b, &QAbstractButton::clicked, content,
                         [this, layout] { controller_.smartTile(layout); });
        layouts->addWidget(b);
    }
    layouts->addStretch(1);
    root->addLayout(layouts);

    auto* caption = new QLabel(tr("Workspaces", "Çalışma Alanları"), content);
    caption->setFont(kel::qt::kelSystemFont(12, QFont::Bold));
    caption->setStyleSheet("color: white;");
    root->addWidget(caption);

    auto* scroll = new QScrollArea(content);
    scroll->setObjectName("quickBarWorkspaces");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Both scroll bars are hidden and the area takes no keyboard focus of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* strip = new QWidget;
    strip->setObjectName("quickBarWorkspaceStrip");
    // The area, its viewport and the strip are all made transparent so the painted ground shows
    // behind the workspace buttons.
    scroll->setStyleSheet(
        "QScrollArea, QScrollArea > QWidget, #quickBarWorkspaceStrip { background: transparent; }");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Each profile is captured by copy, so a click still applies that profile after state_ has
    // been replaced.
    for (const auto& profile : state_.profiles) {
        auto* b = new kel::qt::KelGlassButton(QString::fromStdString(profile.name),
                                              kel::qt::KelGlassButton::Style::primary, strip);
        b->setObjectName("workspace");
        QObject::connect(b, &QAbstractButton::clicked, content,
                         [this, profile] { controller_.applyProfile(profile); });
        row->addWidget(b);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    // Stretch factor 1 gives the workspace row whatever height is left below the fixed rows.
    root->addWidget(scroll, 1);
    return content;
}

} // namespace tilary::qt
