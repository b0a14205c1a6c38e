/*
 * Carries Qt application events to the engine's ApplicationEvents. QtApplicationHook filters every
 * event the application delivers. It turns activation, minimize and restore, and the mouse, key
 * and move events of top-level windows into calls queued after delivery, and connects screen
 * signals to the display and work-area callbacks. Every callback reads m_events when it runs, so
 * nothing is reported before set_events. QtApplication wraps each delivery so a thrown exception
 * ends in report_exception, and watch_messages runs display_lost when a message arrives while the
 * X connection is broken.
 */
#include "platform/qt_application_hook.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <exception>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include "platform/qt_form.h"
#include "platform/qt_x11.h"

namespace rova::platform {

QtApplicationHook::QtApplicationHook() {
    // A filter on qApp sees the events of every object before their receivers do, which is how
    // input on any window reaches the engine.
    qApp->installEventFilter(this);
    // Screens present now are connected here; screens added later are connected in the screenAdded
    // handler.
    for (QScreen* screen : QGuiApplication::screens())
        watch_screen(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch_screen(screen);
        if (m_events) m_events->display_changed();
    });
    // A removed screen's own connections go with its QScreen object, so only the display change is
    // reported.
    QObject::connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) {
        if (m_events) m_events->display_changed();
    });
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (m_events) m_events->session_ending();
    });
#endif
}

void QtApplicationHook::watch_screen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, this, [this] {
        if (m_events) m_events->display_changed();
    });
    QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] {
        if (m_events) m_events->work_area_changed();
    });
}

void QtApplicationHook::report_exception(const char* what) {
    if (m_events) {
        m_events->exception_escaped(what);
        return;
    }
    // Without installed events the report still appears, on standard error with a fixed prefix.
    std::fprintf(stderr, "rovavudar: %s\n", what);
}

void QtApplicationHook::later(GlobalInput kind, int key) {
    QMetaObject::invokeMethod(
        this,
        [this, kind, key] {
            // m_events is read when the queued call runs, not when it is queued.
            if (m_events) m_events->global_input(kind, key);
        },
        Qt::QueuedConnection);
}

bool QtApplicationHook::eventFilter(QObject* watched, QEvent* event) {
    if (!m_events) return false;
    const QEvent::Type type = event->type();
    // For qApp itself only activation changes are reported; like every branch, this returns false
    // so the event still reaches its receiver.
    if (watched == qApp) {
        if (type == QEvent::ApplicationActivate || type == QEvent::ApplicationDeactivate) {
            const bool active = type == QEvent::ApplicationActivate;
            QMetaObject::invokeMethod(
                this,
                [this, active] {
                    if (m_events) m_events->active_changed(active);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    if (watched->isWidgetType()) {
        // Minimize and restore of the application: the first window minimised, the first restored.
        if (type == QEvent::WindowStateChange) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!widget->isWindow()) return false;
            const bool minimized = widget->isMinimized();
            // Only changes of the one shared flag are reported: with two windows, the first to
            // minimise reports minimized, and a second adds nothing until one is restored.
            if (minimized != m_minimized) {
                m_minimized = minimized;
                QMetaObject::invokeMethod(
                    this,
                    [this, minimized] {
                        if (!m_events) return;
                        if (minimized)
                            m_events->minimized();
                        else
                            m_events->restored();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
    // Native input reaches each top-level QWindow once, before the widgets see it.
    if (!watched->isWindowType()) return false;
    auto* window = static_cast<QWindow*>(watched);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool left = mouse->button() == Qt::LeftButton;
        const bool right = mouse->button() == Qt::RightButton;
        // A press on a window other than the focus window reports MouseActivate first, for any
        // button.
        if (type == QEvent::MouseButtonPress && window != QGuiApplication::focusWindow())
            later(GlobalInput::MouseActivate, 0);
        // Middle and other buttons stop here, after the activation check.
        if (!left && !right) break;
        // Mouse reports carry key 0.
        if (type == QEvent::MouseButtonPress) later(left ? GlobalInput::LeftDown : GlobalInput::RightDown, 0);
        if (type == QEvent::MouseButtonRelease) later(left ? GlobalInput::LeftUp : GlobalInput::RightUp, 0);
        if (type == QEvent::MouseButtonDblClick)
            later(left ? GlobalInput::LeftDoubleClick : GlobalInput::RightDoubleClick, 0);
        break;
    }
    case QEvent::MouseMove:
        later(GlobalInput::MouseMove, 0);
        break;
    case QEvent::KeyPress:
        later(GlobalInput::KeyDown, qt_virtual_key(*static_cast<QKeyEvent*>(event)));
        break;
    case QEvent::KeyRelease:
        later(GlobalInput::KeyUp, qt_virtual_key(*static_cast<QKeyEvent*>(event)));
        break;
    case QEvent::Move:
        later(GlobalInput::WindowMoved, 0);
        break;
    default:
        break;
    }
    // The engine only observes input; Qt always goes on to deliver it.
    return false;
}

void watch_messages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The cast gives null when the running application is not a QtApplication; the message then
    // goes straight to standard error, formatted by Qt.
    auto* application = dynamic_cast<QtApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
        return;
    }
    // Checked only on the application's thread, where display_lost must run; messages from other
    // threads are only passed on.
    if (application->display_lost && QThread::currentThread() == application->thread() &&
        x11_connection_broken())
        application->display_lost();
    if (application->previous_message_handler)
        application->previous_message_handler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        hook.report_exception(error.what());
    } catch (...) {
        hook.report_exception("unknown exception");
    }
    // An event whose handler threw counts as not handled.
    return false;
}

} // namespace rova::platform
