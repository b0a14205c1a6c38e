#include "platform/qt_platform.h"
#include "platform/qt_desktop.h"
#include "platform/qt_surface_painter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/child_processes.h"
#include "platform/qt_application_hook.h"
#include "platform/qt_controls.h"
#include "platform/qt_external_windows.h"
#include "platform/qt_form.h"
#include "platform/qt_io_watch.h"
#include "platform/qt_menu.h"
#include "platform/qt_screen.h"
#include "platform/qt_text.h"
#include "platform/qt_x11.h"
#include "platform/stop_signals.h"

// Qt's application-wide shared drawing context (exported by Qt GUI, declared only in its private
// headers): what Qt would make at start-up when asked to share contexts, made here on demand.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace rova::platform {

namespace {

void print_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The buttons of each dialog kind, in order, as answers.
std::vector<BoxAnswer> buttons_of(int kind) {
    switch (kind) {
    case 1:
        return {BoxAnswer::Ok, BoxAnswer::Cancel};
    case 2:
        return {BoxAnswer::Abort, BoxAnswer::Retry, BoxAnswer::Ignore};
    case 3:
        return {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Cancel};
    case 4:
        return {BoxAnswer::Yes, BoxAnswer::No};
    case 5:
        return {BoxAnswer::Retry, BoxAnswer::Cancel};
    default:
        return {BoxAnswer::Ok};
    }
}

QMessageBox::StandardButton standard_button(BoxAnswer answer) {
    switch (answer) {
    case BoxAnswer::Cancel:
        return QMessageBox::Cancel;
    case BoxAnswer::Abort:
        return QMessageBox::Abort;
    case BoxAnswer::Retry:
        return QMessageBox::Retry;
    case BoxAnswer::Ignore:
        return QMessageBox::Ignore;
    case BoxAnswer::Yes:
        return QMessageBox::Yes;
    case BoxAnswer::No:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

class QtPlatform final : public Platform {
  public:
    QtPlatform(int& argc, char** argv, bool headless) : m_headless(headless) {
        if (headless)
            setenv("QT_QPA_PLATFORM", "offscreen", 0); // an explicit platform wins: tests run headless on X11
        m_app = std::make_unique<QtApplication>(argc, argv);
        m_app->setQuitOnLastWindowClosed(false);
        m_app->display_lost = [this] { on_display_lost(); };
        m_app->previous_message_handler = qInstallMessageHandler(watch_messages);
        // A stop signal with nobody to tell (a fatal box is up, or no object runs yet): whatever loop
        // runs ends, so the process can end. The check waits for the loop's thread, which sets hooks.
        m_stop_signals = std::make_unique<StopSignalWatcher>([this] {
            post([this] {
                if (!m_stop_signals->has_receiver()) QCoreApplication::exit(0);
            });
        });
        m_wake = std::make_unique<QTimer>();
        m_wake->setSingleShot(true);
        QObject::connect(m_wake.get(), &QTimer::timeout, [] {}); // waking the loop is all it does
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [this] { run_idle(); });
    }

    ~QtPlatform() override {
        m_stop_signals.reset(); // posts nothing more
        qInstallMessageHandler(m_app->previous_message_handler);
    }

    void set_idle_hook(std::function<long()> idle) override { m_idle = std::move(idle); }

    void run_loop() override {
        if (m_quit_requested || m_display_lost) return;
        m_app->exec();
    }

    void quit_loop() override {
        m_quit_requested = true;
        m_app->quit();
    }

    void end_every_loop() override {
        m_quit_requested = true;
        QCoreApplication::exit(0); // unlike quit(), also before the application's loop has started
    }

    void post(std::function<void()> work) override {
        QMetaObject::invokeMethod(m_app.get(), std::move(work), Qt::QueuedConnection);
    }

    void process_events() override {
        if (!m_display_lost) QApplication::processEvents();
    }

    void set_stop_request_hook(std::function<void()> request) override {
        m_stop_signals->set_receiver(std::move(request));
    }
    void set_display_lost_hook(std::function<void()> ending) override {
        m_display_lost_hook = std::move(ending);
    }

    std::unique_ptr<Form> create_form(FormEvents& events) override {
        return std::make_unique<QtForm>(events, m_engine_number);
    }

    TreeView* create_tree_view(Form& form, TreeViewEvents& events) override {
        auto* widget = dynamic_cast<QWidget*>(&form);
        return widget ? make_qt_tree_view(*widget, events) : nullptr;
    }
    InputBox* create_input_box(Form& form, InputBoxEvents& events) override {
        auto* widget = dynamic_cast<QWidget*>(&form);
        return widget ? make_qt_input_box(*widget, events) : nullptr;
    }

    std::unique_ptr<IoWatch> create_io_watch() override { return make_qt_io_watch(); }

    std::unique_ptr<Menu> create_menu(MenuEvents& events) override {
        // A pop-up nobody can see returns at once. A headless run on a real display still shows
        // its menus: a person (or a test driving the pointer) can use them there.
        const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
        return make_qt_menu(events, m_display_lost || offscreen);
    }

    Desktop& desktop() override { return m_desktop; }
    SurfacePainter* painter() override { return &m_painter; }

    void set_application_events(ApplicationEvents* events) override { m_app->hook.set_events(events); }

    void retire_form(std::unique_ptr<Form> form) override {
        if (!form) return;
        form->detach_events();
        form->hide();
        // The form may be inside one of its own handlers (a right click that closes it): it goes once
        // the loop has left them.
        if (auto* widget = dynamic_cast<QWidget*>(form.get())) {
            form.release();
            widget->deleteLater();
        }
    }

    std::uint64_t top_level_at(int x, int y) const override {
        QWidget* widget = QApplication::topLevelAt(QPoint(x, y));
        if (auto* form = dynamic_cast<Form*>(widget)) return form->native_handle();
        return widget && widget->windowHandle() ? static_cast<std::uint64_t>(widget->windowHandle()->winId())
                                                : 0;
    }

    std::uint64_t find_window_by_title(std::string_view title) const override {
        const QString wanted = shown_text(title);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == wanted && widget->windowHandle())
                return static_cast<std::uint64_t>(widget->windowHandle()->winId());
        }
        return x11_find_window_by_title(title);
    }

    std::optional<bool> key_down_now(int virtual_key) const override { return x11_key_down(virtual_key); }
    std::optional<bool> key_toggled(int virtual_key) const override { return x11_key_toggled(virtual_key); }

    void message_box(std::string_view text) override {
        if (m_headless || m_display_lost) {
            print_line(text);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, shown_text(m_title), shown_text(text), QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }

    BoxAnswer dialog(const DialogRequest& request) override {
        const std::vector<BoxAnswer> buttons = buttons_of(request.buttons);
        const int chosen =
            request.default_button >= 1 && request.default_button <= static_cast<int>(buttons.size())
                ? request.default_button - 1
                : 0;
        if (m_headless || m_display_lost) {
            print_line(request.text);
            return buttons[static_cast<std::size_t>(chosen)];
        }
        QMessageBox box(QMessageBox::NoIcon, shown_text(request.caption), shown_text(request.text));
        for (BoxAnswer answer : buttons)
            box.addButton(standard_button(answer));
        box.setDefaultButton(standard_button(buttons[static_cast<std::size_t>(chosen)]));
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        const int pressed = box.exec();
        for (BoxAnswer answer : buttons) {
            if (pressed == standard_button(answer)) return answer;
        }
        return BoxAnswer::Cancel;
    }

    void set_window_class(std::string_view name) override {
        // Qt names each native window after these when it makes it: instance and class alike.
        const QString shown = shown_text(name);
        QCoreApplication::setApplicationName(shown);
        qputenv("RESOURCE_NAME", shown.toLocal8Bit());
    }

    void set_application_title(std::string_view title) override {
        m_title.assign(title);
        QApplication::setApplicationDisplayName(shown_text(title));
    }
    std::string application_title() const override { return m_title; }

    bool set_application_icon(const std::string& file) override {
        QIcon icon(QString::fromLocal8Bit(file.c_str()));
        if (icon.isNull()) return false;
        QApplication::setWindowIcon(icon);
        return true;
    }

    void minimize_all() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible()) widget->showMinimized();
    }
    void restore_all() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isMinimized()) widget->showNormal();
    }

    int screen_width() const override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().width() : 0;
    }
    int screen_height() const override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().height() : 0;
    }
    bool compositor_running() const override {
        return QGuiApplication::platformName() == QLatin1String("xcb") && x11_compositor_running();
    }

    ScreenAccess* screen() override {
        if (!m_screen) m_screen = make_qt_screen();
        return m_screen.get();
    }

    ExternalWindows* external_windows() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
        if (!m_external_windows) m_external_windows = make_x11_external_windows();
        return m_external_windows.get();
    }

    void watch_readable(int fd, std::function<void()> ready) override {
        auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated,
                         [ready = std::move(ready)] { ready(); });
        m_watched[fd] = std::move(notifier);
    }

    void stop_watching(int fd) override { m_watched.erase(fd); }

    bool prepare_shared_drawing() override {
        if (qt_gl_global_share_context() != nullptr) return true;
        // As Qt does at start-up: the context is shared even when it cannot be made (the offscreen
        // platform has no GL; the web engine then draws in software).
        auto* context = new QOpenGLContext(m_app.get());
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        qt_gl_set_global_share_context(context);
        return true;
    }

    long start_process(const std::string& program, const std::vector<std::string>& arguments) override {
        SpawnRequest request{program, {program}, {}};
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
        const int pid = m_children.start_detached(request);
        return pid > 0 ? pid : -1;
    }

  private:
    // Inside Qt's own handling of the broken connection, which ends the process once this returns: no
    // loop may run again (Qt would end the process in the middle of the engine's shutdown).
    void on_display_lost() {
        if (m_display_lost) return;
        m_display_lost = true;
        if (m_display_lost_hook) m_display_lost_hook();
    }

    // Runs when the loop is about to wait. A nested loop (a modal box opened by a handler) does not run
    // the engine's idle work again: its events wait in the pending list until the outer loop idles.
    void run_idle() {
        m_children.reap_finished(); // the programs this platform started; nobody else's children
        if (m_in_idle || !m_idle) return;
        m_in_idle = true;
        long wait = 0;
        try {
            wait = m_idle();
        } catch (const std::exception& error) {
            m_app->hook.report_exception(error.what());
        } catch (...) {
            m_app->hook.report_exception("unknown exception");
        }
        m_in_idle = false;
        if (wait >= 0) {
            m_wake->start(static_cast<int>(std::min<long>(wait, 1'000'000)));
        } else {
            m_wake->stop();
        }
    }

    bool m_headless;
    QtDesktop m_desktop{*this, m_headless};
    QtSurfacePainter m_painter;
    EngineNumber m_engine_number;
    bool m_quit_requested = false;
    bool m_in_idle = false;
    std::unique_ptr<QtApplication> m_app;
    std::unique_ptr<QTimer> m_wake;                    // after the application: it goes first
    std::unique_ptr<StopSignalWatcher> m_stop_signals; // posts to the application: goes before it
    std::function<void()> m_display_lost_hook;
    bool m_display_lost = false;
    std::function<long()> m_idle;
    std::string m_title;
    ChildProcesses m_children;                           // started by start_process, followed by nobody
    std::unique_ptr<ScreenAccess> m_screen;              // made on first use
    std::unique_ptr<ExternalWindows> m_external_windows; // made on first use
    std::map<int, std::unique_ptr<QSocketNotifier>> m_watched;
};

} // namespace

std::string display_problem(bool headless) {
    if (headless) return {};
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty() && !chosen.startsWith("xcb")) return {}; // offscreen, wayland...: Qt's own word
    if (chosen.isEmpty() && !qgetenv("WAYLAND_DISPLAY").isEmpty()) return {};
    const QByteArray x_display = qgetenv("DISPLAY");
    if (x_display.isEmpty()) return "no display: use --headless";
    if (!x11_display_opens()) return "cannot open display '" + x_display.toStdString() + "': use --headless";
    return {};
}

std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv, bool headless) {
    return std::make_unique<QtPlatform>(argc, argv, headless);
}

} // namespace rova::platform
