/*
 * Builds two start-up windows: a modal banner dialog that closes through its enter button, and a
 * settings window with a fixed layout. The banner lays two bold white see-through labels over a
 * pixmap, then resizes the credit label and lifts it so its bottom sits two pixels above the
 * stripe row. Both windows centre themselves on the primary screen when there is one. The settings
 * window deletes itself on close and closes on a bare Escape; its controls are only placed, and
 * nothing here reads or stores their state.
 */
#include "mivo/frame/splash.h"

#include "mivo/frame/layout.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>

namespace mivo {

namespace {

// The first row of the yellow stripe across the bottom of the banner picture.
constexpr int kBannerStripeTop = 92;

const QString kBanner = QStringLiteral("Mivo查手 V119版");
const QString kCredit = QStringLiteral("仓库\n出品");
const QString kEnter = QStringLiteral("进入查手");
const QString kSettingsTitle = QStringLiteral("请设置相关内容");
const QString kSystemPage = QStringLiteral("系统设置");
const QString kLookPage = QStringLiteral("外观设置");
const QString kStartGroup = QStringLiteral("启动方式");
const QString kWithSystem = QStringLiteral("随开机启动");
const QString kNotWithSystem = QStringLiteral("不随开机启动");

// Returns a label that shows bold white text at `points` size and lets the parent's picture show
// through behind it.
QLabel *transparentLabel(QWidget *parent, const char16_t *name, const QRect &r, const QString &text, int points)
{
    auto *label = place<QLabel>(parent, name, r, text);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont f = label->font();
    f.setPointSize(points);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

SplashWindow::SplashWindow(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(347, 160);
    setModal(true);

    auto *picture = place<QLabel>(this, u"图片框1", QRect(0, 0, 352, 136));
    picture->setPixmap(QPixmap(QStringLiteral(":/mivo/banner.png")));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    transparentLabel(picture, u"透明标签1", QRect(0, 4, 256, 32), kBanner, 14);
    // The credit sits right above the banner's stripe, as tall as its two lines need.
    QLabel *credit = transparentLabel(picture, u"透明标签2", QRect(284, 72, 36, 32), kCredit, 8);
    // The width grows to the size hint but never shrinks below the given 36; the height is exactly
    // the hint, which is enough for both lines.
    credit->resize(std::max(credit->width(), credit->sizeHint().width()), credit->sizeHint().height());
    // If the height were 30, y = 92 − 2 − 30 = 60, so the label ends two pixels above row 92.
    credit->move(credit->x(), kBannerStripeTop - 2 - credit->height());
    auto *enter = place<QPushButton>(this, u"按钮进入查手", QRect(261, 104, 80, 24), kEnter);
    // As the default button it also takes Enter, which accepts the dialog.
    enter->setDefault(true);
    connect(enter, &QPushButton::clicked, this, &QDialog::accept);

    // Centred on the full screen geometry; with no primary screen the dialog stays where Qt puts
    // it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

SettingsWindow::SettingsWindow(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(kSettingsTitle);
    setFixedSize(189, 224);
    // The window frees itself when closed, so a caller must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *tabs = place<QTabWidget>(this, u"选择夹1", QRect(0, 0, 184, 200));
    auto *systemPage = new QWidget;
    tabs->addTab(systemPage, kSystemPage);
    tabs->addTab(new QWidget, kLookPage);
    auto *group = place<QGroupBox>(systemPage, u"分组开机框", onPage(12, 31, 160, 65), kStartGroup);
    place<QRadioButton>(group, u"单选开机启动框", QRect(12, 18, 130, 18), kWithSystem);
    place<QRadioButton>(group, u"单开机不启动选框", QRect(12, 40, 130, 18), kNotWithSystem);
    place<QPushButton>(systemPage, u"按钮1", onPage(96, 152, 72, 24));

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape closes the window; Escape with a modifier goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mivo
