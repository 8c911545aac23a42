/*
 * Paints the title-bar badge, a small gradient circle with a grid glyph, and its layout popover.
 * The popover's geometry comes from a TitlebarPopoverLayout. The UI state decides the title,
 * language, hovered preset, lit grid cells, the reset link and the open auto-rule menu. Preset and
 * menu rows are read by index in step with the controller's static lists. Both painters save the
 * painter on entry and restore it on exit, so the caller's pen, brush, transform and hints are
 * kept.
 */
#include "Tilary/Qt/Overlays/TitlebarBadgePainter.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tilary::qt {

namespace {

using Controller = WindowTitlebarBadgeController;
using kel::KelGlassTokens;
using kel::qt::kelSystemFont;
using kel::qt::toQColor;

// Converts the model's Rect to a QRectF field by field.
QRectF q(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Replaces the colour's alpha with `a` (0..1) and keeps its RGB.
QColor alpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// One of the two given strings, chosen by kelText for the state's language.
QString text(const TitlebarBadgeUIState& state, const char* en, const char* tr) {
    return QString::fromStdString(kel::kelText(en, tr, state.language));
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// Strokes inside r: the rectangle is inset by half the pen width and the radius reduced by the
// same, which keeps the curve concentric. A 1-pixel border gives an inset of 0.5.
void strokeRounded(QPainter& p, const QRectF& r, double radius, const QColor& color, double width = 1) {
    QPen pen(color);
    pen.setWidthF(width);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

void drawText(QPainter& p, const QRectF& r, const QString& s, const QFont& font, const QColor& color,
              Qt::Alignment align) {
    p.setFont(font);
    p.setPen(color);
    // Drawn on a single line and cut with an ellipsis at the right when wider than r.
    const QString elided = QFontMetricsF(font).elidedText(s, Qt::ElideRight, r.width());
    p.drawText(r, static_cast<int>(align | Qt::TextSingleLine), elided);
}

// The dark 2 x 2 grid of filled squares, centred on c, `size` wide.
void drawGridGlyph(QPainter& p, QPointF c, double size, const QColor& color) {
    // The gap is 16% of size and the two cells share the rest: a size of 7 gives a gap of 1.12 and
    // cells of 2.94. i % 2 picks the column and i / 2 the row.
    const double gap = size * 0.16, cell = (size - gap) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < 4; ++i) {
        const double x = c.x() - size / 2 + (i % 2) * (cell + gap),
                     y = c.y() - size / 2 + (i / 2) * (cell + gap);
        p.drawRoundedRect(QRectF(x, y, cell, cell), cell * 0.25, cell * 0.25);
    }
}

// Small line icons for the header and actions, drawn in an 9 x 9 box centred on c.
enum class Symbol { close, displays, undo, pin, hide };

// Every symbol is drawn with 1.3-pixel round-capped strokes and no fill. h is half of the nominal
// box.
void drawSymbol(QPainter& p, Symbol symbol, QPointF c, const QColor& color) {
    QPen pen(color);
    pen.setWidthF(1.3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double h = 4.5;
    switch (symbol) {
    case Symbol::close:
        p.drawLine(QPointF(c.x() - 3.5, c.y() - 3.5), QPointF(c.x() + 3.5, c.y() + 3.5));
        p.drawLine(QPointF(c.x() + 3.5, c.y() - 3.5), QPointF(c.x() - 3.5, c.y() + 3.5));
        break;
    case Symbol::displays:
        p.drawRoundedRect(QRectF(c.x() - h, c.y() - h + 1, 5.5, 4.5), 1, 1);
        p.drawRoundedRect(QRectF(c.x() - 0.5, c.y() - h + 3, 5.5, 4.5), 1, 1);
        break;
    case Symbol::undo: {
        QPainterPath path;
        path.moveTo(c.x() - 3, c.y() - 1.5);
        path.lineTo(c.x() + 1.5, c.y() - 1.5);
        // A half circle running clockwise from the top of its rectangle through the right side to
        // the bottom, forming the hook of the undo arrow.
        path.arcTo(QRectF(c.x() - 1, c.y() - 1.5, 5, 5.5), 90, -180);
        path.lineTo(c.x() - 1, c.y() + 4);
        p.drawPath(path);
        p.drawLine(QPointF(c.x() - 3, c.y() - 1.5), QPointF(c.x() - 1, c.y() - 3.5));
        p.drawLine(QPointF(c.x() - 3, c.y() - 1.5), QPointF(c.x() - 1, c.y() + 0.5));
        break;
    }
    case Symbol::pin:
        p.drawEllipse(QPointF(c.x(), c.y() - 1.8), 2.4, 2.4);
        p.drawLine(QPointF(c.x(), c.y() + 0.6), QPointF(c.x(), c.y() + h));
        break;
    case Symbol::hide:
        p.drawEllipse(QPointF(c.x(), c.y()), h, 2.8);
        p.drawEllipse(QPointF(c.x(), c.y()), 1.2, 1.2);
        p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
        break;
    }
}

// A glass button with an optional symbol before its label.
void drawActionButton(QPainter& p, const QRectF& r, std::optional<Symbol> symbol, const QString& label,
                      bool active) {
    // surface3 when active, surface2 otherwise.
    fillRounded(p, r, 7, toQColor(active ? KelGlassTokens::surface3 : KelGlassTokens::surface2));
    strokeRounded(p, r, 7, toQColor(KelGlassTokens::borderSubtle));
    const QColor fg = toQColor(KelGlassTokens::textPrimary);
    const QFont font = kelSystemFont(10, QFont::DemiBold, p.device());
    const double labelWidth = label.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(label);
    const double iconWidth = symbol ? 10 : 0;
    const double gap = symbol && !label.isEmpty() ? 4 : 0;
    // Icon, gap and label together, capped at the button width less 8, are centred. A 10-pixel
    // symbol, a 4-pixel gap and a 40-pixel label give 54, starting 27 left of centre.
    const double total = std::min(iconWidth + gap + labelWidth, r.width() - 8);
    double x = r.center().x() - total / 2;
    if (symbol) {
        drawSymbol(p, *symbol, QPointF(x + iconWidth / 2, r.center().y()), fg);
        x += iconWidth + gap;
    }
    // The label runs from x to 4 pixels short of the right edge and is elided to fit.
    if (!label.isEmpty())
        drawText(p, QRectF(x, r.y(), r.right() - 4 - x, r.height()), label, font, fg,
                 Qt::AlignLeft | Qt::AlignVCenter);
}

// The application emblem: a rounded square in the accent with the grid glyph.
void drawEmblem(QPainter& p, const QRectF& r, const QColor& accent) {
    // A diagonal gradient from a lighter to a darker shade of the accent.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, accent.lighter(115));
    g.setColorAt(1, accent.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
    drawGridGlyph(p, r.center(), r.width() * 0.5, QColor(6, 35, 46));
}

} // namespace

// Active colours are opaque; inactive ones are dimmer and partly transparent.
QColor TitlebarBadgeLook::gradientTop(bool active) {
    return active ? QColor(76, 226, 255) : alpha(QColor(54, 181, 206), 0.88);
}
QColor TitlebarBadgeLook::gradientBottom(bool active) {
    return active ? QColor(26, 156, 184) : alpha(QColor(30, 126, 150), 0.92);
}
QColor TitlebarBadgeLook::ring(bool active) {
    return alpha(Qt::white, active ? 0.5 : 0.22);
}
QColor TitlebarBadgeLook::glyph(bool active) {
    return alpha(QColor(6, 35, 46), active ? 1.0 : 0.65);
}

void paintTitlebarBadgePill(QPainter& painter, const QRectF& bounds, bool active, double scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The diameter scales with `scale`, and the circle is centred in bounds whatever their size.
    const double d = TitlebarBadgeLook::circleDiameter * scale;
    const QRectF circle(bounds.center().x() - d / 2, bounds.center().y() - d / 2, d, d);
    QLinearGradient gradient(circle.topLeft(), circle.bottomLeft());
    gradient.setColorAt(0, TitlebarBadgeLook::gradientTop(active));
    gradient.setColorAt(1, TitlebarBadgeLook::gradientBottom(active));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    QPen ring(TitlebarBadgeLook::ring(active));
    const double w = TitlebarBadgeLook::ringWidth * scale;
    ring.setWidthF(w);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The ring is inset by half its width so the stroke stays within the circle.
    painter.drawEllipse(circle.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    drawGridGlyph(painter, circle.center(), 7 * scale, TitlebarBadgeLook::glyph(active));
    painter.restore();
}

void paintTitlebarLayoutPopover(QPainter& painter, const QRectF& bounds, const TitlebarBadgeUIState& state,
                                const TitlebarPopoverLayout& layout, kel::KelProductPalette palette,
                                std::optional<int> hoveredMenuItem) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Layout coordinates are relative to the popover, so the origin moves to the corner of bounds.
    painter.translate(bounds.topLeft());
    const QRectF card = q(layout.bounds);
    const QColor accent = toQColor(palette.accentColor());
    const QColor textPrimary = toQColor(KelGlassTokens::textPrimary);
    const QColor textSecondary = toQColor(KelGlassTokens::textSecondary);
    const QColor borderSubtle = toQColor(KelGlassTokens::borderSubtle);
    const double r = TitlebarBadgeLook::popoverRadius;

    // The card: ground clipped to a rounded rectangle, bordered inside.
    {
        QPainterPath clip;
        clip.addRoundedRect(card, r, r);
        painter.save();
        // The ground is clipped to the card's rounded shape. Restoring before the border keeps the
        // stroke unclipped.
        painter.setClipPath(clip);
        kel::qt::paintGroundBackground(painter, card, palette);
        painter.restore();
        strokeRounded(painter, card, r, toQColor(KelGlassTokens::borderStrong));
    }

    // Header.
    drawEmblem(painter, q(layout.emblem), accent);
    const double textX = layout.emblem.maxX() + 8;
    // The title runs from 8 past the emblem to 8 short of the close button and is 15 high. The
    // subtitle is the same rectangle moved 16 down and made 4 shorter.
    const QRectF titleRect(textX, layout.header.y, layout.closeButton.x - 8 - textX, 15);
    // Without a target snapshot the title falls back to a fixed string.
    const QString title = state.targetSnapshot ? QString::fromStdString(state.targetSnapshot->appName)
                                               : QStringLiteral("Tilary");
    drawText(painter, titleRect, title, kelSystemFont(12.5, QFont::Bold, painter.device()), textPrimary,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(
        painter, titleRect.translated(0, 16).adjusted(0, 0, 0, -4),
        text(state, "Click any layout or paint 4×3 custom cells", "Yerleşim seç veya 4×3 özel ızgara boya"),
        kelSystemFont(10, QFont::Normal, painter.device()), textSecondary, Qt::AlignLeft | Qt::AlignVCenter);
    // The close button is a symbol with no label and is never shown active.
    drawActionButton(painter, q(layout.closeButton), Symbol::close, {}, false);

    // Mini presets.
    const auto& presets = Controller::miniPresets();
    // presets and layout.presets are read with the same index, so the layout needs a rectangle for
    // each mini preset.
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const auto& preset = presets[i];
        // The hovered preset gets a surface3 backing and an accent outline, fill and bold title.
        const bool lit = state.hoveredPreset == preset.preset;
        const QRectF button = q(layout.presets[i]);
        if (lit)
            fillRounded(painter, button, TitlebarBadgeLook::presetRadius, toQColor(KelGlassTokens::surface3));
        const Rect screen = TitlebarPopoverLayout::miniScreen(layout.presets[i]);
        fillRounded(painter, q(screen), TitlebarBadgeLook::miniScreenRadius,
                    toQColor(KelGlassTokens::surface1));
        strokeRounded(painter, q(screen), TitlebarBadgeLook::miniScreenRadius, lit ? accent : borderSubtle);
        fillRounded(painter, q(TitlebarPopoverLayout::miniFill(screen, preset)),
                    TitlebarBadgeLook::miniFillRadius,
                    lit ? accent : alpha(Qt::white, TitlebarBadgeLook::miniFillIdleOpacity));
        // The title area runs from 4 below the mini screen to the button's bottom, inset 2 on each
        // side.
        const QRectF label(button.x() + 2, screen.maxY() + 4, button.width() - 4,
                           button.bottom() - screen.maxY() - 4);
        drawText(painter, label, QString::fromStdString(preset.preset.title(state.language)),
                 kelSystemFont(TitlebarBadgeLook::presetTitleSize, lit ? QFont::Bold : QFont::Medium,
                               painter.device()),
                 lit ? accent : textSecondary, Qt::AlignHCenter | Qt::AlignTop);
    }

    painter.fillRect(q(layout.firstDivider), borderSubtle);

    // Grid.
    drawText(
        painter, q(layout.caption),
        text(state, "Custom 4×3 Grid (Click Start → End Cell)", "Özel 4×3 Izgara (Başlangıç → Bitiş Tıkla)"),
        kelSystemFont(10, QFont::Bold, painter.device()), textSecondary, Qt::AlignLeft | Qt::AlignVCenter);
    // The reset link appears only once a grid start cell has been picked.
    if (state.gridStartCell)
        drawText(painter, q(layout.resetButton), text(state, "Reset", "Sıfırla"),
                 kelSystemFont(10, QFont::Bold, painter.device()), accent, Qt::AlignRight | Qt::AlignVCenter);
    // Three rows of four cells. cellRect and isGridCellHighlighted take the column first, then the
    // row.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            const QRectF cell = q(layout.cellRect({col, row}));
            const bool lit = state.isGridCellHighlighted({col, row});
            fillRounded(painter, cell, TitlebarBadgeLook::cellRadius,
                        lit ? alpha(accent, TitlebarBadgeLook::cellHighlightOpacity)
                            : toQColor(KelGlassTokens::surface2));
            strokeRounded(painter, cell, TitlebarBadgeLook::cellRadius, lit ? accent : borderSubtle);
        }

    painter.fillRect(q(layout.secondDivider), borderSubtle);

    // Actions.
    if (layout.nextScreenButton)
        drawActionButton(painter, q(*layout.nextScreenButton), Symbol::displays,
                         text(state, "Next Screen", "Diğer Ekran"), false);
    drawActionButton(painter, q(layout.undoButton), Symbol::undo, text(state, "Undo", "Geri Al"), false);
    // Auto-Rule is drawn active while its menu is open.
    drawActionButton(painter, q(layout.autoRuleButton), Symbol::pin,
                     text(state, "Auto-Rule", "Otomatik Kural"), state.isAutoRuleMenuOpen);
    drawActionButton(painter, q(layout.hideButton), Symbol::hide, {}, false);

    // The menu is drawn last so it covers whatever lies beneath it.
    if (state.isAutoRuleMenuOpen) {
        const QRectF menu = q(layout.menu);
        fillRounded(painter, menu, 8, QColor(16, 30, 40, 245));
        strokeRounded(painter, menu, 8, toQColor(KelGlassTokens::borderStrong));
        const auto& items = Controller::autoRulePresets();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // With no hovered item the optional never equals an index, so nothing is highlighted.
            if (hoveredMenuItem == static_cast<int>(i))
                fillRounded(painter, q(layout.menuItems[i]), 5, alpha(accent, 0.35));
            drawText(painter, q(layout.menuItems[i]).adjusted(8, 0, -8, 0),
                     QString::fromStdString(items[i].title(state.language)),
                     kelSystemFont(11, QFont::Medium, painter.device()), textPrimary,
                     Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Undoes the translation and hints set on entry.
    painter.restore();
}

} // namespace tilary::qt
