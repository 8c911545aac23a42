#pragma once
// The window switcher's panel: a search field that has the keyboard from the first key, the count
// of matching windows, one row per match (application icon, name, display pill, title and seven
// action buttons with tooltips), an empty state and a footer of key hints. Typing goes to the
// search field; Up, Down, Escape and Return go to the controller. Losing the activation hides it.

#include "KelKit/Qt/KeyPanelWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/WindowSwitcherController.h"

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tilary::qt {

class WindowSwitcherRow;

class WindowSwitcherView : public kel::qt::KeyPanelWindow {
public:
    // The controller must outlive the view.
    explicit WindowSwitcherView(WindowSwitcherController& controller);

    const WindowSwitcherUIState& state() const { return state_; }
    QLineEdit* searchField() const { return search_; }
    // The rows shown, in list order.
    std::vector<WindowSwitcherRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void apply(const WindowSwitcherUIState& state);
    void rebuildRows(const std::vector<ManagedWindowInfo>& filtered);
    std::string t(const char* en, const char* tr) const;

    WindowSwitcherController& controller_;
    WindowSwitcherUIState state_;
    // What the rows were built from: rebuilt only when it changes.
    std::vector<ManagedWindowInfo> shownWindows_;
    std::size_t shownDisplayCount_ = 0;
    kel::KelLanguage shownLanguage_ = kel::KelLanguage::en;
    bool rowsBuilt_ = false;

    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* footer_ = nullptr;
    std::vector<WindowSwitcherRow*> rows_;
    platform::Subscription changes_;
};

// One window's row.
class WindowSwitcherRow : public QWidget {
public:
    WindowSwitcherRow(WindowSwitcherController& controller, const WindowSwitcherUIState& state,
                      const ManagedWindowInfo& window, int index, QWidget* parent);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const ManagedWindowInfo& window() const { return window_; }
    // "Display 2", "Ekran 1", or "Ekran" for a display not in the list.
    static std::string displayPillText(const WindowSwitcherUIState& state, const ManagedWindowInfo& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    WindowSwitcherController& controller_;
    ManagedWindowInfo window_;
    int index_;
    bool selected_ = false;
};

} // namespace tilary::qt
