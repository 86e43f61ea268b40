/*
 * Sends the keys of a keyboard-wedge scanner into this line edit and acts on the code they spell.
 * An application-wide event filter catches printable keys aimed at other non-editing widgets of
 * the main window. It moves focus here and resends a copy of each key, so the code builds up in
 * the field. Enter then runs find() through returnPressed. find() asks matchScan what the code is,
 * then either lists an order on the overview page or opens a bin's zone page with its balloon, and
 * flashes the matching tiles. The flash timer toggles each tile's outline, and stopFlashing() puts
 * every outline back as it was.
 */
#include "binview/shell/scanfield.h"

#include "binview/map/bins.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderops.h"
#include "binview/orders/scanfind.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/shellhost.h"
#include "platform/seams.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace binview {

namespace {
const QString kPlaceholder = QStringLiteral("扫码查找");
const QString kToolTip = QStringLiteral("扫描或输入库位号、订单号，按回车查找（Ctrl+F）");
const QString kOrderFound = QStringLiteral("订单 %1：%2 个订单，在库位 %3");
const QString kBinFound = QStringLiteral("库位 %1：%2 个订单");
const QString kBinFree = QStringLiteral("库位 %1：空库位");
const QString kFreeBalloon = QStringLiteral("区域号：%1\r\n空库位");
const QString kUnknown = QStringLiteral("“%1”不是库位号，也不是在库的订单号。");
constexpr int kFlashMilliseconds = 250;
// Twelve toggles at 250 ms each: an even count, so the last toggle leaves each outline as it
// started.
constexpr int kFlashes = 12; // three seconds, ending as it began

// Keys typed into these stay there: the clerk is writing.
bool isEditor(const QWidget *w)
{
    if (!w)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

bool isTyping(const QKeyEvent *key)
{
    // Keys with Ctrl, Alt or Meta are shortcuts, not scanned characters, and are left to their
    // widget.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // Arrows, Tab and other keys without printable text are not taken.
    return !text.isEmpty() && text.front().isPrint();
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

ScanField::ScanField(ShellHost &app, MainWindow &window, QWidget *parent)
    : QLineEdit(parent), app_(app), window_(window)
{
    setObjectName(QStringLiteral("编辑框扫描"));
    setPlaceholderText(kPlaceholder);
    setToolTip(kToolTip);
    setClearButtonEnabled(true);
    // Bound to the window rather than the field, so Ctrl+F works from any control; selecting all
    // lets the next code replace the old one.
    auto *focus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window);
    connect(focus, &QShortcut::activated, this, [this] {
        setFocus(Qt::ShortcutFocusReason);
        selectAll();
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        find(text());
        // Selecting the code just found lets the next scan's first key overwrite it.
        selectAll();
    });
    flashTimer_.setInterval(kFlashMilliseconds);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        for (auto &[tile, before] : flashed_) {
            // The QPointer is null once a tile was deleted during the flashing; such tiles are
            // skipped.
            if (tile)
                tile->setOutlined(!tile->outlined());
        }
        if (--flashesLeft_ <= 0)
            stopFlashing();
    });
    // Installed on the application, so it sees key presses for every widget before they arrive.
    qApp->installEventFilter(this);
}

bool ScanField::eventFilter(QObject *watched, QEvent *event)
{
    // Keys already meant for the field, and the copy being resent (forwarding_), go their normal
    // way; without the forwarding_ check the copy would be caught again.
    if (event->type() != QEvent::KeyPress || watched == this || forwarding_ || !watched->isWidgetType())
        return QLineEdit::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // Keys in other windows and in edit boxes stay with their widget, and a hidden field takes
    // nothing.
    if (widget->window() != &window_ || isEditor(widget) || !isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A scanner's keys sent to another control of the window: the field takes them, Enter too
    // once it has taken the code's first key.
    const bool typing = isTyping(key);
    // A lone Enter on a button still works; Enter is only taken when the field already holds the
    // scan's first keys.
    if (!typing && !(isEnter(key) && hasFocus()))
        return false;
    if (typing && !hasFocus()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    forwarding_ = true;
    QCoreApplication::sendEvent(this, &copy);
    forwarding_ = false;
    // Returning true swallows the original key, so the widget it was aimed at never sees it.
    return true;
}

void ScanField::find(const QString &code)
{
    const ScanMatch match = matchScan(app_.queryView(), code);
    if (match.kind == ScanMatch::Unknown) {
        // An empty code, such as Enter on a blank field, is not reported.
        if (!match.code.isEmpty())
            window_.showStatus(kUnknown.arg(match.code));
        return;
    }
    if (match.kind == ScanMatch::Order) {
        listScannedOrder(app_, match.code);
        // listScannedOrder runs before the page switch, and flashing covers both zone and mini-map
        // tiles.
        window_.showPage(Page::Overview); // the mini-map shows every bin of the order
        flash(match.bins);
        window_.showStatus(kOrderFound.arg(match.code).arg(match.records).arg(match.bins.join(QStringLiteral("、"))));
        return;
    }
    // What an earlier scan or search outlined ends here, as at any command.
    if (OrderCommands *commands = app_.orderCommands())
        commands->clearHighlights();
    const Bin *bin = findBin(match.code);
    window_.showPage(zonePage(bin->zone));
    flash(match.bins);
    QString balloon = binBalloonText(app_.queryView(), match.code);
    // A bin with no orders has no balloon text of its own, so the free-bin text names it.
    if (balloon.isEmpty())
        balloon = kFreeBalloon.arg(match.code);
    BinTile *tile = window_.zoneTile(match.code);
    // Without a tile on the zone page the balloon is skipped, but the status line is still shown.
    if (OrderCommands *commands = app_.orderCommands(); commands && tile)
        commands->showBalloon(tile->mapToGlobal(tile->rect().center()), balloon);
    window_.showStatus(match.records > 0 ? kBinFound.arg(match.code).arg(match.records) : kBinFree.arg(match.code));
}

QList<BinTile *> ScanField::tilesOf(const QStringList &bins) const
{
    QList<BinTile *> tiles;
    for (const QString &code : bins) {
        // One bin can have two tiles, on its zone page and on the mini-map; both flash, and
        // missing ones are left out.
        for (BinTile *tile : {window_.zoneTile(code), window_.miniTile(code)}) {
            if (tile)
                tiles << tile;
        }
    }
    return tiles;
}

void ScanField::flash(const QStringList &bins)
{
    // Stopped first so a flash under way restores its outlines; otherwise "before" would record an
    // outline that is only half-way through a flash.
    stopFlashing();
    for (BinTile *tile : tilesOf(bins))
        flashed_.append({tile, tile->outlined()});
    flashing_ = bins;
    flashesLeft_ = kFlashes;
    // The first toggle comes one interval after the start.
    flashTimer_.start();
}

void ScanField::stopFlashing()
{
    flashTimer_.stop();
    for (auto &[tile, before] : flashed_) {
        if (tile)
            tile->setOutlined(before);
    }
    flashed_.clear();
    flashing_.clear();
}

} // namespace binview
