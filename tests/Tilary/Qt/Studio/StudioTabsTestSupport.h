#pragma once
// Shared by the studio tab widget tests: the view model on the simulated desktop and finders that
// fail the test with the object name when a widget is missing.

#include "Tilary/TilaTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace tilary::qt::test {

// The named child, or an exception naming it (so a missing widget fails the test, not the run).
template <class W> W* find(QWidget& root, const QString& name) {
    auto* w = root.findChild<W*>(name);
    if (!w) throw std::runtime_error("no widget named " + name.toStdString());
    return w;
}

// Every label text under `root`, for "does the tab say this" checks.
inline bool showsText(QWidget& root, const QString& text) {
    for (auto* label : root.findChildren<QLabel*>())
        if (label->text() == text) return true;
    for (auto* button : root.findChildren<QAbstractButton*>())
        if (button->text() == text) return true;
    return false;
}

} // namespace tilary::qt::test
