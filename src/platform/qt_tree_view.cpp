// The tree view on QTreeWidget: one column, no header, single selection, the selected item being the
// current one. Items keep their text as bytes and show it decoded. Selection changes made by commands
// leave the layout and the scrolling to one pass once the loop is idle, so a script that adds items
// one after another pays the same for each.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <array>

#include "platform/qt_controls.h"
#include "platform/qt_form.h"
#include "platform/qt_x11.h"

namespace rova::platform {

namespace {

// Drags carry this type with the identity of the tree they started in.
constexpr const char* kItemDragType = "application/x-rovavudar-tree-item";

// An item whose text is the script's bytes, shown decoded.
class ByteItem final : public QTreeWidgetItem {
  public:
    // Every item is made editable; the edit triggers and m_read_only decide whether an editor
    // actually opens.
    explicit ByteItem(std::string_view bytes) : QTreeWidgetItem(UserType), m_bytes(bytes) {
        setFlags(flags() | Qt::ItemIsEditable);
    }

    const std::string& bytes() const { return m_bytes; }
    // emitDataChanged makes the model report the change, so the row repaints and the tree's
    // itemChanged signal fires for it.
    void set_bytes(std::string_view bytes) {
        m_bytes.assign(bytes);
        emitDataChanged();
    }

    // Column 0 shows decoded_text of the stored bytes for both display and editing; other roles
    // fall through to the base item.
    QVariant data(int column, int role) const override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) return decoded_text(m_bytes);
        return QTreeWidgetItem::data(column, role);
    }

    // The label editor hands back what the person typed.
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            // The edited string is re-encoded by encoded_text, told through is_legacy_text how the
            // old bytes were written. It is then stored as bytes, and the base class's own text is
            // never set.
            set_bytes(encoded_text(value.toString(), is_legacy_text(m_bytes)));
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    // Text order, letters of either case alike, then by case.
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* item = dynamic_cast<const ByteItem*>(&other);
        if (item == nullptr) return QTreeWidgetItem::operator<(other);
        const QString mine = decoded_text(m_bytes);
        const QString theirs = decoded_text(item->m_bytes);
        const int folded = mine.compare(theirs, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : mine < theirs;
    }

  private:
    std::string m_bytes;
};

// Top-level items have no parent, so their depth is 0.
int depth_of(const QTreeWidgetItem* item) {
    int depth = 0;
    for (const QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent())
        ++depth;
    return depth;
}

// True when `item` is `ancestor` or lies inside it.
bool is_within(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* at = item; at != nullptr; at = at->parent())
        if (at == ancestor) return true;
    return false;
}

class QtTreeView;

// Draws items with their depth's style while the window's level styles are on.
class LevelDelegate final : public QStyledItemDelegate {
  public:
    // The delegate is given the view as its QObject parent, so it is deleted with the view it
    // refers to.
    LevelDelegate(QtTreeView& view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    QtTreeView& m_view;
};

class QtTreeView final : public QtControl<QTreeWidget, TreeView> {
  public:
    QtTreeView(QWidget& parent, TreeViewEvents& events) : QtControl(parent), m_events(&events) {
        setColumnCount(1);
        setHeaderHidden(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        // Uniform row heights let the view lay rows out without measuring each item.
        setUniformRowHeights(true);
        setFrameShape(QFrame::NoFrame);
        setIndentation(19);
        setFocusPolicy(Qt::ClickFocus); // no tab stop
        // Scrolling to the current item happens once at idle, never inside a command.
        setAutoScroll(false);
        // An editor opens on a click on the already current item or on the platform's edit key.
        setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setMouseTracking(true);
        QFont font("Verdana");
        font.setPixelSize(13);
        setFont(font);
        QPalette colours = palette();
        // The inactive highlight copies the active one, so the selection looks the same when the
        // tree has no focus.
        colours.setColor(QPalette::Inactive, QPalette::Highlight,
                         colours.color(QPalette::Active, QPalette::Highlight));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         colours.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(colours);
        setItemDelegate(new LevelDelegate(*this, this));
        m_tidy.setSingleShot(true);
        // A single-shot timer with 0 ms runs once the event loop has no other events, which makes
        // it the idle pass.
        m_tidy.setInterval(0);
        QObject::connect(&m_tidy, &QTimer::timeout, this, [this] { tidy(); });
        // The change timer's interval is set on each start from m_change_delay.
        m_change_timer.setSingleShot(true);
        QObject::connect(&m_change_timer, &QTimer::timeout, this, [this] {
            if (m_events) m_events->selection_changed();
        });
        QObject::connect(
            this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { current_changed(now, before); });
        QObject::connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
            // A label the person edited: its item becomes the selected one.
            if (item != currentItem()) make_current(item);
        });
        hide();
    }

    ~QtTreeView() override {
        // Nothing is reported while the items go.
        m_events = nullptr;
        // Blocking signals keeps currentItemChanged and itemChanged from reaching the lambdas
        // while the base destructor deletes the items.
        blockSignals(true);
    }

    // TreeView.
    void detach_events() override {
        m_events = nullptr;
        // Stopping the timer drops a selection_changed that is still waiting; its lambda also
        // checks m_events.
        m_change_timer.stop();
    }

    // With no current item the new item goes to the end of the top level; otherwise it goes right
    // after the current item among that item's siblings. Either way it becomes current, and edit
    // opens its editor unless the view is read-only.
    void add_item(std::string_view text, bool edit) override {
        auto* item = new ByteItem(text);
        QTreeWidgetItem* selected = currentItem();
        if (selected == nullptr) {
            addTopLevelItem(item);
        } else {
            // The row from the model index: no search among the siblings.
            const int row = indexFromItem(selected).row();
            if (QTreeWidgetItem* parent = selected->parent())
                parent->insertChild(row + 1, item);
            else
                insertTopLevelItem(row + 1, item);
        }
        make_current(item);
        if (edit) open_editor(item);
    }

    // Returns false with no current item. Otherwise the new item becomes the current item's last
    // child, and every ancestor is expanded so that it can be seen.
    bool add_child(std::string_view text, bool edit) override {
        QTreeWidgetItem* selected = currentItem();
        if (selected == nullptr) return false;
        auto* item = new ByteItem(text);
        selected->addChild(item);
        for (QTreeWidgetItem* parent = selected; parent != nullptr; parent = parent->parent())
            parent->setExpanded(true);
        make_current(item);
        if (edit) open_editor(item);
        return true;
    }

    // Deleting the item also deletes its children. m_quiet holds back the view's own handling and
    // auto-expand while the current item moves elsewhere, but current_changed still reports the
    // change.
    bool delete_selected() override {
        QTreeWidgetItem* selected = currentItem();
        if (selected == nullptr) return false;
        m_quiet = true;
        delete selected;
        m_quiet = false;
        schedule_tidy();
        return true;
    }

    // Returns false when there is no current item or it is not a ByteItem.
    bool rename_selected(std::string_view text) override {
        auto* selected = dynamic_cast<ByteItem*>(currentItem());
        if (selected == nullptr) return false;
        m_quiet = true;
        selected->set_bytes(text);
        m_quiet = false;
        schedule_tidy();
        return true;
    }

    std::optional<std::string> selected_text() const override {
        const auto* selected = dynamic_cast<const ByteItem*>(currentItem());
        if (selected == nullptr) return std::nullopt;
        return selected->bytes();
    }

    // Walks depth first, parent before children, using an explicit stack. Children are pushed in
    // reverse so the first one pops first. For example, A with children B and C, followed by D,
    // gives (0, A), (1, B), (1, C), (0, D). Items that are not ByteItems give empty text.
    std::vector<TreeLine> lines() const override {
        std::vector<TreeLine> result;
        std::vector<std::pair<const QTreeWidgetItem*, int>> next; // item and its level, last first
        for (int i = topLevelItemCount() - 1; i >= 0; --i)
            next.emplace_back(topLevelItem(i), 0);
        while (!next.empty()) {
            const auto [item, level] = next.back();
            next.pop_back();
            const auto* bytes = dynamic_cast<const ByteItem*>(item);
            result.push_back({level, bytes ? bytes->bytes() : std::string()});
            for (int i = item->childCount() - 1; i >= 0; --i)
                next.emplace_back(item->child(i), level + 1);
        }
        return result;
    }

    // last_at_level[i] is the most recent item at level i, so a line may go at most one level
    // deeper than the line before it. For example, levels 0, 2 stop at the second line and drop it
    // and everything after; negative levels count as 0.
    void replace_lines(const std::vector<TreeLine>& lines) override {
        m_quiet = true;
        clear();
        // The tree is built apart and handed over in one piece.
        QList<QTreeWidgetItem*> top;
        std::vector<QTreeWidgetItem*> last_at_level;
        for (const TreeLine& line : lines) {
            const auto level = static_cast<std::size_t>(std::max(line.level, 0));
            if (level > last_at_level.size()) break; // not a tree: the caller checked it
            auto* item = new ByteItem(line.text);
            if (level == 0)
                top.append(item);
            else
                last_at_level[level - 1]->addChild(item);
            // Dropping the deeper entries makes a later, shallower line attach to the right
            // parent.
            last_at_level.resize(level);
            last_at_level.push_back(item);
        }
        addTopLevelItems(top);
        m_quiet = false;
        schedule_tidy();
    }

    void collapse_all() override { collapseAll(); }
    void expand_all() override { expandAll(); }

    void set_auto_expand(bool on) override { m_auto_expand = on; }
    void set_read_only(bool on) override {
        m_read_only = on;
        // open_editor checks m_read_only as well, so read-only blocks both the person's edits and
        // the edits that commands open.
        setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    }
    void set_hide_selection(bool on) override {
        QPalette colours = palette();
        const QPalette::ColorRole base = QPalette::Base;
        // When on, the inactive highlight takes the base and text colours, so the selection
        // vanishes while the tree has no focus; when off, the active colours are copied back.
        colours.setColor(QPalette::Inactive, QPalette::Highlight,
                         on ? colours.color(QPalette::Inactive, base)
                            : colours.color(QPalette::Active, QPalette::Highlight));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         on ? colours.color(QPalette::Inactive, QPalette::Text)
                            : colours.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(colours);
    }
    void set_hot_track(bool on) override {
        m_hot_track = on;
        // Hover on the viewport gives items State_MouseOver, which LevelDelegate reads for hot
        // tracking.
        viewport()->setAttribute(Qt::WA_Hover, on);
    }
    void set_show_buttons(bool on) override {
        m_show_buttons = on;
        // drawBranches reads m_show_buttons on the next repaint.
        viewport()->update();
    }
    void set_show_lines(bool on) override { m_show_lines = on; }
    void set_show_root(bool on) override { setRootIsDecorated(on); }
    void set_row_select(bool on) override {
        m_show_lines = false;
        setAllColumnsShowFocus(on);
    }
    void set_right_click_select(bool on) override { m_right_click_select = on; }
    // Text and Both sort by column 0 ascending, and sorting stays on so that later items keep
    // their places. Any other value turns sorting off and keeps the present order.
    void set_sort(TreeSort sort) override {
        const bool by_text = sort == TreeSort::Text || sort == TreeSort::Both;
        if (by_text) {
            header()->setSortIndicator(0, Qt::AscendingOrder);
            sortItems(0, Qt::AscendingOrder);
        }
        setSortingEnabled(by_text);
    }
    void set_cursor(CursorNumber cursor) override { apply_cursor_number(*this, cursor); }
    // A negative delay counts as 0, which means selection changes are reported at once.
    void set_change_delay(int milliseconds) override { m_change_delay = std::max(milliseconds, 0); }
    void set_indent(int pixels) override { setIndentation(std::max(pixels, 0)); }
    void set_bold(bool on) override {
        QFont changed = font();
        changed.setBold(on);
        setFont(changed);
    }
    void set_multistyle(bool on) override {
        m_multistyle = on;
        viewport()->update();
    }
    void set_level_style(int level, const TreeLevelStyle& style) override {
        // Levels outside the style table are ignored.
        if (level < 0 || level >= kTreeLevelStyles) return;
        m_styles[static_cast<std::size_t>(level)] = style;
        viewport()->update();
    }

    // What the delegate reads.
    bool multistyle() const { return m_multistyle; }
    bool hot_track() const { return m_hot_track; }
    // Depths past the table use its last style.
    const TreeLevelStyle& level_style(int level) const {
        return m_styles[static_cast<std::size_t>(std::clamp(level, 0, kTreeLevelStyles - 1))];
    }
    // An index with no item counts as depth 0.
    int depth_at(const QModelIndex& index) const {
        const QTreeWidgetItem* item = itemFromIndex(index);
        return item ? depth_of(item) : 0;
    }

  protected:
    // A command's selection change leaves the repaint and scrolling to the idle pass.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        // While m_quiet is set the base class's handling is skipped; the idle pass from
        // schedule_tidy does the repaint and scroll instead.
        if (m_quiet) return;
        QTreeWidget::currentChanged(current, previous);
    }
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        if (m_quiet) return;
        QTreeWidget::selectionChanged(selected, deselected);
    }

    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override {
        // With buttons off, the branch area is left unpainted, so the expand buttons and lines
        // disappear.
        if (m_show_buttons) QTreeWidget::drawBranches(painter, rect, index);
    }

    void mousePressEvent(QMouseEvent* event) override {
        // The press is reported before the base class handles it. A right-click select goes
        // through setCurrentItem, not make_current, so auto-expand applies to it.
        if (m_events) m_events->mouse_down(button_of(event->button()));
        if (event->button() == Qt::RightButton && m_right_click_select) {
            if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
        }
        QTreeWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_events) m_events->mouse_move();
        QTreeWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The base class finishes the release first; each left release then reports mouse_up
        // followed by click.
        QTreeWidget::mouseReleaseEvent(event);
        if (m_events) m_events->mouse_up(button_of(event->button()));
        if (event->button() == Qt::LeftButton && m_events) m_events->click();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (m_events) m_events->double_click();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (m_events) {
            m_events->key_down(qt_virtual_key(*event));
            // Only the first byte of the typed text in the local 8-bit encoding is reported; keys
            // that produce no text report only key_down.
            const QByteArray typed = event->text().toLocal8Bit();
            if (!typed.isEmpty()) m_events->key_press(typed[0]);
        }
        QTreeWidget::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        // Auto-repeat releases are skipped, so each physical release gives one key_up.
        if (!event->isAutoRepeat() && m_events) m_events->key_up(qt_virtual_key(*event));
        QTreeWidget::keyReleaseEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QTreeWidget::focusInEvent(event);
        if (m_events) m_events->focus_in();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTreeWidget::focusOutEvent(event);
        if (m_events) m_events->focus_out();
    }

    // Drags carry only which tree they came from: the item that moves is that tree's selected one.
    void startDrag(Qt::DropActions) override {
        if (currentItem() == nullptr) return;
        // The drag is parented to the tree, and exec runs until the drop or cancel. Only a move is
        // offered.
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(kItemDragType, identity());
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override { accept_tree_drag(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { accept_tree_drag(*event); }
    void dropEvent(QDropEvent* event) override {
        if (!event->mimeData()->hasFormat(kItemDragType)) {
            event->ignore();
            return;
        }
        // Drags from other trees are accepted so the pointer shows a move, but they change
        // nothing.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // Only a drop from this tree onto itself moves anything.
        if (event->mimeData()->data(kItemDragType) != identity()) return;
        drop_selected_at(drop_point(*event));
    }

  private:
    static MouseButton button_of(Qt::MouseButton button) {
        if (button == Qt::RightButton) return MouseButton::Right;
        if (button == Qt::MiddleButton) return MouseButton::Middle;
        // Any button other than right or middle counts as left.
        return MouseButton::Left;
    }

    QByteArray identity() const {
        // The process id plus the tree's address tells apart every tree alive in this process and
        // trees in other processes.
        return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
               QByteArray::number(reinterpret_cast<quintptr>(this));
    }

    template <typename Event>
    void accept_tree_drag(Event& event) {
        if (!event.mimeData()->hasFormat(kItemDragType)) {
            event.ignore();
            return;
        }
        event.setDropAction(Qt::MoveAction);
        event.accept();
    }

    // Qt maps a drop from the screen with the window position it keeps. Under a window manager that can
    // be stale (seen still at the screen's corner while the window had long been placed), and the drop
    // would land far from the pointer. The X server knows where the window really is.
    QPoint drop_point(const QDropEvent& event) {
        const QPoint at = event.position().toPoint();
        QWidget* top = window();
        if (top == nullptr || !top->testAttribute(Qt::WA_WState_Created)) return at;
        const auto origin = x11_window_origin(top->winId());
        if (!origin) return at;
        const QPoint believed = top->mapToGlobal(QPoint(0, 0));
        // Qt's local position is the global point minus the believed origin; adding that back and
        // subtracting the real one gives the true local point. For example, with the pointer at
        // screen (350, 260), a believed (0, 0) and a real (300, 200), the result is (50, 60). Qt's
        // position stands when the window is not yet created or X gives no origin.
        return at + believed - QPoint((*origin)[0], (*origin)[1]);
    }

    // The drop zones: on an item it becomes the item's last child, on its indent or button it goes
    // before the item, on empty space to the end of the top level. A drop onto the moving item or
    // inside it would make a cycle and does nothing.
    void drop_selected_at(QPoint at) {
        QTreeWidgetItem* moving = currentItem();
        if (moving == nullptr || !viewport()->rect().contains(at)) return;
        const QModelIndex index = indexAt(at);
        QTreeWidgetItem* target = itemFromIndex(index);
        if (target != nullptr && is_within(target, moving)) return;
        // before means the drop landed left of the item's text rectangle, in its indent or on its
        // button.
        const bool before = target != nullptr && at.x() < visualRect(index).left();
        // The item is taken out before the target's row is read, so the row already reflects the
        // removal when the moving item sat above the target among its siblings.
        take_out(moving);
        if (target == nullptr) {
            addTopLevelItem(moving);
        } else if (before) {
            const int row = indexFromItem(target).row();
            if (QTreeWidgetItem* parent = target->parent())
                parent->insertChild(row, moving);
            else
                insertTopLevelItem(row, moving);
        } else {
            target->addChild(moving);
        }
        make_current(moving);
    }

    // Taking an item out does not delete it, and it keeps its children for reinsertion.
    void take_out(QTreeWidgetItem* item) {
        const int row = indexFromItem(item).row();
        if (QTreeWidgetItem* parent = item->parent())
            parent->takeChild(row);
        else
            takeTopLevelItem(row);
    }

    void make_current(QTreeWidgetItem* item) {
        // Quiet, so auto-expand and the view's own handling wait for the idle pass, while
        // current_changed still reports the selection change.
        m_quiet = true;
        setCurrentItem(item);
        m_quiet = false;
        schedule_tidy();
    }

    void open_editor(QTreeWidgetItem* item) {
        if (!m_read_only) editItem(item, 0);
    }

    void schedule_tidy() {
        // Several commands before the loop goes idle share one pass.
        if (!m_tidy.isActive()) m_tidy.start();
    }

    // The one pass after commands: repaint, then show the selected item.
    void tidy() {
        viewport()->update();
        if (QTreeWidgetItem* item = currentItem()) scrollToItem(item);
    }

    void current_changed(QTreeWidgetItem* now, QTreeWidgetItem* before) {
        if (m_auto_expand && !m_quiet) {
            // Auto-expand collapses the old item unless the new one lies inside it, and it expands
            // the new one.
            if (before != nullptr && (now == nullptr || !is_within(now, before))) before->setExpanded(false);
            if (now != nullptr) now->setExpanded(true);
        }
        if (m_events == nullptr) return;
        if (m_change_delay <= 0) {
            m_events->selection_changed();
            return;
        }
        // For example, with a delay of 300 and three changes 100 ms apart, only one report
        // arrives, 300 ms after the last change.
        m_change_timer.start(m_change_delay); // a new change restarts the wait
    }

    TreeViewEvents* m_events; // none while the view goes
    QTimer m_tidy;
    QTimer m_change_timer;
    bool m_quiet = false; // a command changes the selection: no layout now
    bool m_auto_expand = false;
    bool m_read_only = false;
    bool m_hot_track = false;
    bool m_show_buttons = true;
    bool m_show_lines = true;
    bool m_right_click_select = false;
    bool m_multistyle = false;
    int m_change_delay = 0;
    // Each level starts from a default-initialised style.
    std::array<TreeLevelStyle, kTreeLevelStyles> m_styles{};
};

void LevelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Without multistyle, items paint the standard way.
    if (!m_view.multistyle()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const TreeLevelStyle& style = m_view.level_style(m_view.depth_at(index));
    QFont font = item.font;
    if (!style.font_name.empty()) font.setFamily(decoded_text(style.font_name));
    // A level style with no positive size uses 10 points.
    font.setPointSize(style.font_size > 0 ? style.font_size : 10);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    const QRect row = item.rect;
    QColor text = colour_of(style.text);
    const bool hot = m_view.hot_track() && (item.state & QStyle::State_MouseOver);
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    // Hot tracking fills the whole row and switches to the hot text colour.
    if (hot) {
        painter->fillRect(row, colour_of(style.hot_back));
        text = colour_of(style.hot_text);
    }
    if (selected) {
        QRect label = row;
        // Selection fills only the label, 4 pixels wider than the text and no wider than the row:
        // 60 pixels of text give a 64-pixel fill. Its text colour wins over the hot one.
        label.setWidth(std::min(row.width(), QFontMetrics(font).horizontalAdvance(item.text) + 4));
        painter->fillRect(label, colour_of(style.selected_back));
        text = colour_of(style.selected_text);
    } else if (!hot) {
        // A row that is neither hot nor selected gets its level's background.
        painter->fillRect(row, colour_of(style.back));
    }
    // Saving and restoring keeps this item's font and pen from reaching later items.
    painter->save();
    painter->setFont(font);
    painter->setPen(text);
    // The text sits 2 pixels in from the left and is centred vertically.
    painter->drawText(row.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item.text);
    painter->restore();
}

} // namespace

TreeView* make_qt_tree_view(QWidget& parent, TreeViewEvents& events) {
    return new QtTreeView(parent, events);
}

} // namespace rova::platform
