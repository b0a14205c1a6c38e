// The web engine module: page views on Qt WebEngine. Built as a module of its own and loaded on first
// use (see browser_module.h), so only an object that shows a page maps Qt WebEngine and Chromium.
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/browser_view.h"
#include "platform/platform.h"
#include "platform/qt_text.h"

namespace rova::platform {

namespace {

// A press counts as the person's own for a navigation that follows within this time.
constexpr qint64 kActivationWindowMs = 1000;

// The length comes from the byte array, so the UTF-8 text is copied whole, including any zero
// bytes.
std::string bytes_of(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

// Uses the URL's encoded form, so the text handed to the events is percent-encoded.
std::string url_text(const QUrl& url) {
    const QByteArray encoded = url.toEncoded();
    return {encoded.constData(), static_cast<std::size_t>(encoded.size())};
}

// Any engine navigation type not listed here is reported as Other.
NavigationKind kind_of(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return NavigationKind::Link;
    case QWebEnginePage::NavigationTypeTyped:
        return NavigationKind::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return NavigationKind::Form;
    case QWebEnginePage::NavigationTypeBackForward:
        return NavigationKind::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return NavigationKind::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return NavigationKind::Redirect;
    default:
        return NavigationKind::Other;
    }
}

// EnginePage keeps a reference to this class; its two overrides are defined after QtBrowserView is
// complete.
class QtBrowserView;

// The page: asks the engine before each navigation and each new window.
class EnginePage final : public QWebEnginePage {
  public:
    // m_owner decides navigations and new windows for this page, including pages shown in windows
    // that new_window opens.
    EnginePage(QWebEngineProfile* profile, QtBrowserView& owner, QObject* parent)
        : QWebEnginePage(profile, parent), m_owner(owner) {}

  protected:
    // Defined below; forwards to QtBrowserView::accept, whose answer lets the navigation go or
    // stops it.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // Page script messages and dialogs never reach the person: objects show their own.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    void javaScriptAlert(const QUrl&, const QString&) override {}
    // A confirm answers as Cancel and a prompt as if no value was entered.
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

  private:
    QtBrowserView& m_owner;
};

// The view, which opens its context menu only where the right-click mode allows.
class EngineView final : public QWebEngineView {
  public:
    // The mode function is held by reference, so a later change of the backend's function reaches
    // views that already exist.
    EngineView(QWidget* parent, std::function<int()>& mode) : QWebEngineView(parent), m_mode(mode) {}

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // An empty mode function counts as mode 0. Modes 0 and 1 show no menu, mode 2 shows one
        // only on editable content, and any other value shows the engine's default menu.
        const int mode = m_mode ? m_mode() : 0;
        if (mode == 0 || mode == 1) return;
        if (mode == 2) {
            // The request describes the click that raised this event.
            QWebEngineContextMenuRequest* request = lastContextMenuRequest();
            if (request == nullptr || !request->isContentEditable()) return;
        }
        QWebEngineView::contextMenuEvent(event);
    }

  private:
    std::function<int()>& m_mode;
};

class QtBrowserView : public BrowserView {
  public:
    // With no parent no widgets are made: has_view is false and every other method returns early
    // or a default value.
    QtBrowserView(QWidget* parent, BrowserViewEvents& events, QWebEngineProfile* profile,
                  std::function<int()>& right_click_mode)
        : m_events(events) {
        if (parent == nullptr) return;
        // The host is a child of the parent form and carries the view; its filled background is
        // what set_background colours.
        m_host = new QWidget(parent);
        m_host->setAutoFillBackground(true);
        m_view = new EngineView(m_host, right_click_mode);
        // The page is a child of the view, so it is deleted with it; every view shares the
        // backend's profile.
        m_page = new EnginePage(profile, *this, m_view);
        m_view->setPage(m_page);
        // `vop:` and `mailto:` links reach the engine's own check, which refuses every other scheme.
        m_page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
        // The view always fills its host; set_geometry keeps it so.
        m_view->setGeometry(0, 0, m_host->width(), m_host->height());
        // When the form deletes the host, on_host_gone clears this object's pointers; the
        // destructor disconnects this first.
        QObject::connect(m_host, &QObject::destroyed, [this] { on_host_gone(); });
        // Each page connection uses the page as its context, so it ends when the page is
        // destroyed.
        QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_page,
                         [this](const QWebEngineLoadingInfo& info) { on_loading(info); });
        QObject::connect(m_page, &QWebEnginePage::titleChanged, m_page,
                         [this](const QString& title) { m_events.title_changed(bytes_of(title)); });
        QObject::connect(m_page, &QWebEnginePage::linkHovered, m_page,
                         [this](const QString& url) { m_events.status_text(bytes_of(url)); });
        QObject::connect(m_page, &QWebEnginePage::geometryChangeRequested, m_page,
                         [this](const QRect&) { m_events.host_resize_requested(); });
        QObject::connect(m_page, &QWebEnginePage::loadProgress, m_page,
                         [this](int percent) { m_events.progress(percent); });
        QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, m_page,
                         [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                             // After the renderer is gone no document exists: ask_page refuses and
                             // any wait ends.
                             m_has_document = false;
                             end_wait();
                             m_events.renderer_gone();
                         });
        m_host->show();
    }

    // Disconnecting before the delete keeps on_host_gone from running on an object that is being
    // destroyed. The guarded pointer is already null when the form deleted the host first.
    ~QtBrowserView() override {
        if (m_host) {
            QObject::disconnect(m_host, &QObject::destroyed, nullptr, nullptr);
            delete m_host.data();
        }
    }

    // Which of the views a widget belongs to; for the application-wide input filter.
    bool owns(const QObject* object) const {
        // Walks up the parent chain, so the view and any object below it count as owned.
        for (; object != nullptr; object = object->parent())
            if (object == m_view) return true;
        return false;
    }
    EngineView* view() const { return m_view; }
    BrowserViewEvents& events() const { return m_events; }
    EnginePage* page() const { return m_page; }

    // Restarted by every press and key in this view, so the window is measured from the latest
    // one.
    void note_activation() { m_activation.start(); }
    bool recently_activated() const {
        // Invalid before the first press. With a press at time t, a link navigation at t + 800 ms
        // counts as the person's own; one at t + 1200 ms does not.
        return m_activation.isValid() && m_activation.elapsed() <= kActivationWindowMs;
    }

    bool accept(const QUrl& url, QWebEnginePage::NavigationType type, bool main_frame) {
        NavigationRequest request;
        request.url = url_text(url);
        request.kind = kind_of(type);
        request.main_frame = main_frame;
        // Only link clicks can count as the person's own, and only within the activation window.
        request.user_activated = type == QWebEnginePage::NavigationTypeLinkClicked && recently_activated();
        // The web engine names a server's redirect to another scheme after the navigation it ends: a
        // main-frame request that comes while the main frame's last navigation is under way is taken
        // for such a redirect.
        if (main_frame && m_main_pending) request.kind = NavigationKind::Redirect;
        const bool go_on = m_events.before_navigate(request);
        // Set only for a main-frame navigation that was let go; end_wait clears it.
        if (main_frame && go_on) m_main_pending = true;
        // A refused main-frame navigation brings no load, so a waiting wait_for_load is ended
        // here; a refused redirect does not end it here.
        if (!go_on && main_frame && type != QWebEnginePage::NavigationTypeRedirect) end_wait();
        return go_on;
    }

    QWebEnginePage* new_window(QWebEngineProfile* profile) {
        // The events decide; a null page tells the engine that no window opens.
        if (!m_events.new_window()) return nullptr;
        // A top-level window with no parent, deleted when closed; its page has the same owner and
        // profile, so its navigations pass through accept too.
        auto* window = new QWebEngineView();
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* page = new EnginePage(profile, *this, window);
        window->setPage(page);
        window->resize(800, 600);
        window->show();
        return page;
    }

    bool has_view() const override { return m_view != nullptr; }

    void set_geometry(int left, int top, int width, int height) override {
        if (!m_host) return;
        // Negative sizes become 0.
        m_host->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
        m_view->setGeometry(0, 0, m_host->width(), m_host->height());
    }

    void set_visible(bool visible) override {
        if (!m_host) return;
        m_host->setVisible(visible);
        // A repaint is asked for on showing, so the view does not keep stale content.
        if (visible) m_view->update();
    }

    void set_scroll_bars(bool visible) override {
        if (m_page) m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, visible);
    }

    bool covers(int screen_x, int screen_y) const override {
        if (!m_view || !m_view->isVisible()) return false;
        // widgetAt gives the topmost widget at the screen point; a hidden view never covers
        // anything.
        QWidget* under = QApplication::widgetAt(screen_x, screen_y);
        return under != nullptr && owns(under);
    }

    void set_background(std::uint32_t rgb) override {
        if (!m_host) return;
        QPalette palette = m_host->palette();
        // QColor::fromRgb reads the value as 0xRRGGBB and ignores the top byte. The host and the
        // page get the same colour, so the area before the page paints matches the page's
        // background.
        palette.setColor(QPalette::Window, QColor::fromRgb(rgb));
        m_host->setPalette(palette);
        m_page->setBackgroundColor(QColor::fromRgb(rgb));
    }

    void repaint() override {
        if (m_view) m_view->update();
    }

    void navigate(const std::string& url, const std::string& headers, bool no_cache) override {
        if (!m_page) return;
        const QString text = shown_text(url);
        // Text starting with '/' is a local file path; anything else is parsed strictly, with
        // tolerant parsing as the fallback when the strict parse is invalid.
        QWebEngineHttpRequest request(text.startsWith('/') ? QUrl::fromLocalFile(text)
                                                           : QUrl(text, QUrl::StrictMode));
        if (!request.url().isValid()) request.setUrl(QUrl(text));
        add_headers(request, headers);
        if (no_cache) {
            request.setHeader("Cache-Control", "no-cache");
            request.setHeader("Pragma", "no-cache");
        }
        // Cleared before the load starts, so a wait_for_load straight after this call waits for
        // this load.
        m_load_ended = false;
        m_page->load(request);
    }

    bool wait_for_load(int timeout_ms) override {
        // Returns true at once when no page exists or no load is running; otherwise the result
        // tells whether the load ended before the timeout.
        if (!m_page || m_load_ended) return true;
        return run_nested_loop(timeout_ms, [this] { return m_load_ended; });
    }

    bool is_loading() const override { return m_page && !m_load_ended; }
    std::string url() const override { return m_page ? url_text(m_page->url()) : std::string(); }

    void go_back() override {
        if (m_page) m_page->triggerAction(QWebEnginePage::Back);
    }
    void go_forward() override {
        if (m_page) m_page->triggerAction(QWebEnginePage::Forward);
    }
    // Goes through navigate, so it also resets the load state for wait_for_load.
    void go_home() override { navigate("about:blank", {}, false); }
    void stop() override {
        if (m_page) m_page->triggerAction(QWebEnginePage::Stop);
    }
    void reload(bool bypass_cache) override {
        if (m_page)
            m_page->triggerAction(bypass_cache ? QWebEnginePage::ReloadAndBypassCache
                                               : QWebEnginePage::Reload);
    }
    void set_zoom(double factor) override {
        if (m_page) m_page->setZoomFactor(factor);
    }
    // These three requests are accepted and do nothing.
    void set_offline(bool) override {}
    void print() override {}
    void save_as() override {}

    // Runs a function expression in the page and waits up to timeout_ms for its result as text. A
    // result of null or undefined, a non-string result and a timeout all give no value.
    // json_arguments is a JSON array whose items become the function's arguments.
    std::optional<std::string> ask_page(PageWorld world, std::string_view script,
                                        std::string_view json_arguments, int timeout_ms) override {
        // A document exists only from the first load start until the renderer or the host is gone.
        if (!m_page || !m_has_document) return std::nullopt;
        // The arguments travel as one JSON text inside a JSON string: the page's text is data, never code.
        const QString arguments =
            QString::fromUtf8(json_arguments.data(), static_cast<qsizetype>(json_arguments.size()));
        // Worked example: arguments [1,2] become the array ["[1,2]"], written as the JSON text
        // ["[1,2]"].
        QJsonArray holder{arguments};
        QByteArray quoted = QJsonDocument(holder).toJson(QJsonDocument::Compact);
        // Dropping the first and last byte leaves "[1,2]", a string literal that JSON.parse turns
        // back into [1,2] inside the page.
        quoted = quoted.mid(1, quoted.size() - 2); // the string literal alone
        const QString code = QStringLiteral("(function(){var f=(%1);var r=f.apply(null,JSON.parse(%2));"
                                            "return (r===undefined||r===null)?null:String(r);})()")
                                 .arg(QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size())),
                                      QString::fromUtf8(quoted));
        // The callback may run after this call has returned; the shared answer outlives the call,
        // and its abandoned flag makes such a late answer do nothing.
        auto answer = std::make_shared<Answer>();
        // The page world shares objects with the page's own scripts; any other world runs apart
        // from them.
        const quint32 id =
            world == PageWorld::Page ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
        m_page->runJavaScript(code, id, [this, answer](const QVariant& value) {
            if (answer->abandoned) return; // too late: never the answer of a later question
            answer->arrived = true;
            if (value.typeId() == QMetaType::QString) answer->text = bytes_of(value.toString());
            wake();
        });
        // The loop's result is not used; whether the answer arrived decides what is returned.
        run_nested_loop(timeout_ms, [answer] { return answer->arrived; });
        answer->abandoned = true;
        return answer->arrived ? answer->text : std::nullopt;
    }

    std::optional<ViewPicture> grab() override {
        if (!m_view) return std::nullopt;
        // The widget's picture converted to 32-bit RGB, one 4-byte word 0xffRRGGBB per pixel.
        const QImage image = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ViewPicture picture;
        picture.width = image.width();
        picture.height = image.height();
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
        // Copied row by row into a packed buffer of width * 4 bytes per row, whatever the image's
        // own row length.
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 4,
                        image.constScanLine(y), static_cast<std::size_t>(picture.width) * 4);
        return picture;
    }

    std::uint64_t handle() const override {
        // effectiveWinId is the native window of the view or of its nearest native ancestor; 0
        // without a view.
        return m_view ? static_cast<std::uint64_t>(m_view->effectiveWinId()) : 0;
    }

  private:
    // Set by the page's callback (arrived, text); abandoned is set once ask_page stops waiting.
    struct Answer {
        bool arrived = false;
        bool abandoned = false;
        std::optional<std::string> text;
    };

    // Takes one header per line as "Name: value". A carriage return before the newline and spaces
    // after the colon are dropped; lines without a colon, or starting with one, are skipped.
    // Example: "Accept: text/html\r\nX-A:1" sets Accept to "text/html" and X-A to "1".
    static void add_headers(QWebEngineHttpRequest& request, const std::string& headers) {
        std::size_t start = 0;
        while (start < headers.size()) {
            std::size_t end = headers.find('\n', start);
            if (end == std::string::npos) end = headers.size();
            std::string line = headers.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos && colon > 0) {
                std::size_t value = colon + 1;
                while (value < line.size() && line[value] == ' ')
                    ++value;
                request.setHeader(
                    QByteArray(line.data(), static_cast<qsizetype>(colon)),
                    QByteArray(line.data() + value, static_cast<qsizetype>(line.size() - value)));
            }
            start = end + 1;
        }
    }

    template <typename Done>
    bool run_nested_loop(int timeout_ms, Done done) {
        // Returns at once when the condition already holds, without entering a loop.
        if (done()) return true;
        QEventLoop loop;
        // Waits can nest, for example ask_page inside a wait_for_load: this wait saves the outer
        // wait's loop and condition and restores them after, so wake always reaches the innermost
        // one.
        QEventLoop* const outer_loop = m_wait_loop;
        std::function<bool()> outer_done = std::move(m_wait_done);
        m_wait_loop = &loop;
        m_wait_done = [done] { return done(); };
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The single-shot timer ends the wait after timeout_ms even when nothing arrives.
        limit.start(timeout_ms);
        // A wait with another one inside it learns that it is done from this check.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, done] {
            if (done()) loop.quit();
        });
        // The condition is checked every 20 ms.
        poll.start(20);
        loop.exec();
        m_wait_loop = outer_loop;
        m_wait_done = std::move(outer_done);
        // The condition is checked again, so a result that came together with the timeout still
        // counts.
        return done();
    }

    void end_wait() {
        // Marks the load as over and no main-frame navigation as pending, then lets a waiting loop
        // see it.
        m_load_ended = true;
        m_main_pending = false;
        wake();
    }

    // Ends the innermost wait when what it waits for has come; an outer wait sees it at its next check.
    void wake() {
        if (m_wait_loop != nullptr && m_wait_done && m_wait_done()) m_wait_loop->quit();
    }

    void on_loading(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_has_document = true;
            m_load_ended = false;
            m_events.load_started();
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            end_wait();
            m_events.load_finished(url_text(info.url()), true, false, 0);
            return;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            end_wait();
            m_events.load_finished(url_text(info.url()), false, true, 0);
            return;
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            end_wait();
            // HTTP failures report their status code as it is; other failures report their engine
            // code negated (for example 105 becomes -105), and a code of 0 becomes -1, so a
            // failure never reports 0.
            const bool http = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
            int status = info.errorCode();
            if (!http && status > 0) status = -status;
            if (status == 0) status = -1;
            m_events.load_finished(url_text(info.url()), false, false, status);
            return;
        }
        }
    }

    void on_host_gone() {
        // The parent form took the host and the view with it.
        m_host = nullptr;
        m_view = nullptr;
        m_page = nullptr;
        m_has_document = false;
        end_wait();
        m_events.view_gone();
    }

    BrowserViewEvents& m_events;
    QPointer<QWidget> m_host;
    QPointer<EngineView> m_view;
    QPointer<EnginePage> m_page;
    bool m_has_document = false;
    // True while no load is running; it starts true, so wait_for_load with no load returns at
    // once.
    bool m_load_ended = true;
    bool m_main_pending = false; // a main-frame navigation was let go and has not ended yet
    // The innermost running wait and its condition, or null and empty when none runs.
    QEventLoop* m_wait_loop = nullptr;
    std::function<bool()> m_wait_done;
    QElapsedTimer m_activation;
};

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) {
    // Forwards to the owner, whose answer the engine follows.
    return m_owner.accept(url, type, main_frame);
}

QWebEnginePage* EnginePage::createWindow(WebWindowType) {
    return m_owner.new_window(profile());
}

// Keys and clicks that would take the page out of the object's design never reach it.
class InputFilter final : public QObject {
  public:
    // Both are the backend's own members, held by reference, so views added or removed later and a
    // changed mode are seen here.
    InputFilter(std::vector<QtBrowserView*>& views, std::function<int()>& mode)
        : m_views(views), m_mode(mode) {}

    // Installed on the whole application, so it sees events for every object; returning true drops
    // the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return mouse(watched, static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
            return key(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

  private:
    // When several views own the object, the one registered last wins.
    QtBrowserView* view_of(QObject* object) const {
        QtBrowserView* found = nullptr;
        for (QtBrowserView* view : m_views)
            if (view->owns(object)) found = view; // the highest-numbered match
        return found;
    }

    bool mouse(QObject* watched, QMouseEvent* event) {
        QtBrowserView* view = view_of(watched);
        if (view == nullptr) return false;
        // Any press inside a view counts as activation, even one that is dropped below.
        if (event->type() == QEvent::MouseButtonPress) view->note_activation();
        if (event->button() == Qt::RightButton) {
            const int mode = m_mode ? m_mode() : 0;
            // The right button is dropped in modes 0 and 1, the same modes in which EngineView
            // shows no menu.
            return mode == 0 || mode == 1;
        }
        // No opening of links in new windows.
        return event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) &&
               event->type() != QEvent::MouseButtonDblClick;
    }

    static bool swallowed_key(int key, Qt::KeyboardModifiers modifiers) {
        const bool ctrl = modifiers & Qt::ControlModifier;
        const bool shift = modifiers & Qt::ShiftModifier;
        // F5 and F6 are dropped with any modifiers, Ctrl+N, Ctrl+F and Ctrl+P with Ctrl held, and
        // F10 with Shift.
        if (key == Qt::Key_F5 || key == Qt::Key_F6) return true;
        if (ctrl && (key == Qt::Key_N || key == Qt::Key_F || key == Qt::Key_P)) return true;
        return shift && key == Qt::Key_F10;
    }

    bool key(QObject* watched, QKeyEvent* event) {
        QtBrowserView* view = view_of(watched);
        if (view == nullptr) return false;
        if (event->type() == QEvent::KeyPress) view->note_activation();
        const int key = event->key();
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        if (swallowed_key(key, modifiers)) return true;
        if (event->type() != QEvent::KeyPress) return false;
        const bool ctrl = modifiers & Qt::ControlModifier;
        // Tab alone or with Shift, and Ctrl+R, take the Tab script; Ctrl+Z takes the undo script;
        // every other key passes.
        const bool tab =
            (key == Qt::Key_Tab && !(modifiers & ~Qt::ShiftModifier)) || (ctrl && key == Qt::Key_R);
        const bool undo = ctrl && key == Qt::Key_Z;
        if (!tab && !undo) return false;
        // Where the caret is only the page knows: the key is held, the page asked, and the key
        // replayed or its work done there.
        if (m_replaying) return false;
        // The target may be gone when the page answers; then nothing is replayed.
        QPointer<QObject> target(watched);
        const QString text = event->text();
        view->page()->runJavaScript(
            tab ? QStringLiteral("(function(){var e=document.activeElement;if(!e)return '';"
                                 "var t=e.tagName.toLowerCase();if(t==='textarea'){"
                                 "document.execCommand('insertText',false,'    ');return 'done';}"
                                 "return t==='input'?'field':'';})()")
                : QStringLiteral("(function(){var e=document.activeElement;if(!e)return '';"
                                 "var t=e.tagName.toLowerCase();"
                                 "return (t==='textarea'||t==='input')?'field':'';})()"),
            QWebEngineScript::ApplicationWorld, [this, target, key, modifiers, text](const QVariant& where) {
                // Only the answer 'field' replays the key. In a textarea the Tab script inserts
                // four spaces itself and answers 'done', so nothing is replayed.
                if (!target || where.toString() != QLatin1String("field")) return;
                m_replaying = true;
                QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
                QCoreApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
                QCoreApplication::sendEvent(target, &release);
                m_replaying = false;
            });
        // The original key is always dropped; whether it is replayed is decided by the page's
        // answer.
        return true;
    }

    std::vector<QtBrowserView*>& m_views;
    std::function<int()>& m_mode;
    bool m_replaying = false;
};

class QtBrowserBackend final : public BrowserBackend {
  public:
    // m_mode and m_views are declared before m_filter, so they exist when the filter takes
    // references to them.
    QtBrowserBackend() : m_filter(m_views, m_mode) {
        // One profile of the engine's own, kept in memory: pages leave nothing behind in the user's home.
        m_profile = new QWebEngineProfile(qApp);
        // Pages save nothing on the person's disk: a download is reported, then refused.
        QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                         [this](QWebEngineDownloadRequest* download) {
                             // Finds the view whose page asked. A page in a window opened by
                             // new_window belongs to no registered view, so its download is
                             // cancelled without events.
                             QtBrowserView* owner = nullptr;
                             for (QtBrowserView* view : m_views)
                                 if (view->page() != nullptr && view->page() == download->page())
                                     owner = view;
                             // Cancelled before any event and whether or not an owner was found.
                             download->cancel();
                             if (owner == nullptr) return;
                             owner->events().download_started();
                             owner->events().download_finished();
                         });
        qApp->installEventFilter(&m_filter);
    }

    ~QtBrowserBackend() override {
        // The application may already be gone when the backend is destroyed.
        if (qApp != nullptr) qApp->removeEventFilter(&m_filter);
    }

    std::unique_ptr<BrowserView> make_view(Form* parent, BrowserViewEvents& events) override {
        auto* widget = parent != nullptr ? static_cast<QWidget*>(parent->toolkit_widget()) : nullptr;
        // A null form gives a view without widgets; the Registered view adds itself to the list
        // used by the filter and by the download handler.
        auto view = std::make_unique<Registered>(widget, events, m_profile, m_mode, m_views);
        return view;
    }

    // Every view and the filter hold a reference to this member, so a new function takes effect
    // for all of them at once.
    void set_right_click_mode_source(std::function<int()> mode) override { m_mode = std::move(mode); }

  private:
    // A view that the input filter knows while it lives.
    class Registered final : public QtBrowserView {
      public:
        Registered(QWidget* parent, BrowserViewEvents& events, QWebEngineProfile* profile,
                   std::function<int()>& mode, std::vector<QtBrowserView*>& views)
            : QtBrowserView(parent, events, profile, mode), m_views(views) {
            m_views.push_back(this);
        }
        // Removes every entry of this view, so neither the filter nor the download handler reaches
        // it after its destruction.
        ~Registered() override { std::erase(m_views, static_cast<QtBrowserView*>(this)); }

      private:
        std::vector<QtBrowserView*>& m_views;
    };

    std::function<int()> m_mode;
    std::vector<QtBrowserView*> m_views;
    InputFilter m_filter;
    // The profile is a child of the application, so it is deleted with the application, not with
    // the backend.
    QWebEngineProfile* m_profile = nullptr;
};

} // namespace

} // namespace rova::platform

extern "C" __attribute__((visibility("default"))) rova::platform::BrowserBackend*
rova_make_browser_backend() {
    // Exported by name for the module loader; the caller takes ownership of the new backend.
    return new rova::platform::QtBrowserBackend();
}
