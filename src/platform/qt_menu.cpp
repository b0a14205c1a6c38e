#include "platform/qt_menu.h"

#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "platform/platform.h"
#include "platform/qt_text.h"

namespace rova::platform {

namespace {

// Keeps a bar as wide as its form, along the form's top edge.
class BarFitter final : public QObject {
  public:
    BarFitter(QMenuBar& bar, QWidget& form) : QObject(&bar), m_bar(bar) {
        form.installEventFilter(this);
        fit(form);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A hidden form hears of a new size only once it is shown.
        const bool sized = event->type() == QEvent::Resize || event->type() == QEvent::Show;
        if (sized && watched == m_bar.parentWidget()) fit(*m_bar.parentWidget());
        return false;
    }

  private:
    void fit(QWidget& form) {
        m_bar.setGeometry(0, 0, form.width(), m_bar.sizeHint().height());
        m_bar.raise();
    }
    QMenuBar& m_bar;
};

// The pop-up's top-left corner for a point and the alignments.
QPoint placed_corner(int x, int y, MenuAlign horizontal, MenuAlign vertical, QSize size) {
    auto shift = [](int at, MenuAlign align, int extent) {
        if (align == MenuAlign::Center) return at - extent / 2;
        if (align == MenuAlign::End) return at - extent;
        return at;
    };
    return {shift(x, horizontal, size.width()), shift(y, vertical, size.height())};
}

class QtMenu final : public Menu {
  public:
    QtMenu(MenuEvents& events, bool headless) : m_menu(new QMenu), m_events(events), m_headless(headless) {}

    ~QtMenu() override {
        for (QAction* action : m_menu->actions())
            QObject::disconnect(action, nullptr, nullptr, nullptr);
        for (const QPointer<QMenuBar>& bar : m_bars)
            delete bar.data();
        // A menu that is open (a handler destroys it while the user looks at it) goes once its loop ends.
        if (m_menu->isVisible()) {
            m_menu->hide();
            m_menu->deleteLater();
        } else {
            delete m_menu.data();
        }
    }

    void add_text(std::string_view caption) override {
        auto* action = new QAction(shown_text(caption), m_menu);
        QObject::connect(action, &QAction::triggered, action, [this, action] {
            const int position = static_cast<int>(m_menu->actions().indexOf(action));
            if (position >= 0) m_events.chosen(position);
        });
        append(action);
    }

    void add_separator() override {
        auto* action = new QAction(m_menu);
        action->setSeparator(true);
        append(action);
    }

    void add_submenu(std::string_view caption, Menu& submenu) override {
        auto* action = new QAction(shown_text(caption), m_menu);
        action->setMenu(static_cast<QtMenu&>(submenu).m_menu.data());
        append(action);
    }

    void remove(int position) override {
        if (QAction* action = action_at(position)) delete action; // leaves every widget that shows it
    }

    void set_mark(int position, bool marked, bool radio) override {
        QAction* action = action_at(position);
        if (!action) return;
        // Each radio item is a group of its own: the group only makes the style draw a radio mark; the
        // engine decides which items share a choice.
        if (radio && !action->actionGroup()) {
            auto* group = new QActionGroup(action);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            group->addAction(action);
        } else if (!radio && action->actionGroup()) {
            QActionGroup* group = action->actionGroup();
            group->removeAction(action);
            delete group;
        }
        action->setCheckable(marked);
        action->setChecked(marked);
    }

    void set_greyed(int position, bool greyed) override {
        if (QAction* action = action_at(position)) action->setEnabled(!greyed);
    }

    void show_as_bar(Form& form) override {
        auto* widget = dynamic_cast<QWidget*>(&form);
        if (!widget) return;
        for (const QPointer<QMenuBar>& bar : m_bars)
            if (bar && bar->parentWidget() == widget) return;
        auto* bar = new QMenuBar(widget);
        bar->setNativeMenuBar(false);
        bar->addActions(m_menu->actions());
        new BarFitter(*bar, *widget);
        bar->show();
        m_bars.emplace_back(bar);
    }

    void remove_bar(Form& form) override {
        auto* widget = dynamic_cast<QWidget*>(&form);
        for (QPointer<QMenuBar>& bar : m_bars) {
            if (bar && bar->parentWidget() == widget) delete bar.data(); // its fitter goes with it
        }
        std::erase_if(m_bars, [](const QPointer<QMenuBar>& bar) { return bar.isNull(); });
    }

    void pop_up(int x, int y, MenuAlign horizontal, MenuAlign vertical, Form* owner) override {
        if (m_headless) return;
        if (owner) owner->activate(); // so the menu closes when the user clicks elsewhere
        QPointer<QMenu> menu = m_menu;
        menu->ensurePolished();
        const QPoint corner = placed_corner(x, y, horizontal, vertical, menu->sizeHint());
        // Runs its own loop: handlers may run meanwhile and even destroy this object; nothing of it
        // is touched afterwards.
        menu->exec(corner);
    }

  private:
    QAction* action_at(int position) const {
        const QList<QAction*> actions = m_menu->actions();
        return position >= 0 && position < actions.size() ? actions[position] : nullptr;
    }

    void append(QAction* action) {
        m_menu->addAction(action);
        for (const QPointer<QMenuBar>& bar : m_bars)
            if (bar) bar->addAction(action);
    }

    QPointer<QMenu> m_menu;
    MenuEvents& m_events;
    bool m_headless;
    std::vector<QPointer<QMenuBar>> m_bars; // one for each form that shows this menu as its bar
};

} // namespace

std::unique_ptr<Menu> make_qt_menu(MenuEvents& events, bool headless) {
    return std::make_unique<QtMenu>(events, headless);
}

} // namespace rova::platform
