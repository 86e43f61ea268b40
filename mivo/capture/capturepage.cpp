#include "mivo/capture/capturepage.h"

#include "mivo/capture/capturewindow.h"
#include "mivo/frame/layout.h"
#include "platform/desktools.h"
#include "platform/files.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace mivo {

namespace {

// A radio button whose caption wraps onto a second line when the button is tall enough.
class WrappingRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        p.drawControl(QStyle::CE_RadioButton, option);
        const QRect textRect = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere, caption);
    }
};

const QString kGroup = QStringLiteral("选择处理方式");
const QStringList kModes = {QStringLiteral("全屏幕抓图"), QStringLiteral("自定区域抓图"),
                            QStringLiteral("特定窗口抓图")};
const QString kEdit = QStringLiteral("抓 图 后 编 辑");
const QString kSave = QStringLiteral("抓 图 后 保 存");
const QString kKeep = QStringLiteral("不操作、留在剪贴板[仅能一张]");
const QString kStart = QStringLiteral("开始抓图");
const QString kSaveTitle = QStringLiteral("请选择要保存的位置并输入文件名");
const QString kSaveFilter = QStringLiteral("*.BMP");
const QString kBmp = QStringLiteral("bmp");
const QString kGrabFailed = QStringLiteral("无法截取屏幕画面。");
const QString kNeedsX11 = QStringLiteral("屏幕抓图需要 X11 会话：请注销后在登录界面选择 X11（Xorg）会话。");
const QString kSaveFailed = QStringLiteral("无法保存文件：");

QByteArray bmpData(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return {};
    return data;
}

// A Wayland desktop does not let programs copy the screen.
bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

} // namespace

CapturePage::CapturePage(const platform::Seams &seams, QWidget *bar, QWidget *parent)
    : QWidget(parent), seams_(seams), bar_(bar)
{
    pointerPosition = [] { return std::optional<QPoint>(QCursor::pos()); };

    place<QGroupBox>(this, u"分组抓图框", onPage(8, 31, 128, 107), kGroup);
    auto *modes = place<QComboBox>(this, u"抓图方式框", onPage(24, 38, 104, 20));
    modes->addItems(kModes);
    modes->setEnabled(false); // only region selection exists; the list is never read
    // At its place it would lie over the group's caption and the first choice, and it does
    // nothing: kept as a control, not shown.
    modes->hide();
    edit_ = place<QRadioButton>(this, u"是否编辑框", onPage(18, 52, 112, 16), kEdit);
    save_ = place<QRadioButton>(this, u"是否保存框", onPage(18, 81, 112, 16), kSave);
    keep_ = place<WrappingRadio>(this, u"是否留在剪贴板框", onPage(18, 101, 112, 34), kKeep);
    keep_->setChecked(true);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {edit_, save_, keep_})
        group->addButton(b);
    pictureBox_ = place<QLabel>(this, u"图片框", onPage(8, 138, 40, 32));
    pictureBox_->hide();
    auto *start = place<QPushButton>(this, u"抓图确定按钮", onPage(75, 144, 60, 25), kStart);
    start->setFlat(true);
    connect(start, &QPushButton::clicked, this, &CapturePage::startCapture);
}

void CapturePage::startCapture()
{
    QWidget *tools = window();
    tools->showMinimized();
    if (bar_)
        bar_->showMinimized();
    // Minimised windows may still be on the screen while the window manager animates them:
    // hidden ones are gone from it before the copy.
    tools->hide();
    if (bar_)
        bar_->hide();
    QCoreApplication::processEvents();

    const std::optional<QPoint> pointer = pointerPosition ? pointerPosition() : std::nullopt;
    const QImage screen = seams_.screen->grab();
    const bool grabbed = CaptureWindow::isPicture(screen);
    bool captured = false;
    if (grabbed) {
        CaptureWindow capture(seams_, screen, pointer);
        seams_.dialogs->exec(&capture);
        captured = capture.captured();
    }
    if (captured) {
        const QImage image = seams_.screen->clipboardImage();
        picture_ = bmpData(image);
        pictureBox_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
    if (grabbed)
        afterCapture(captured);

    if (bar_)
        bar_->showNormal();
    tools->showNormal();

    if (!grabbed) {
        seams_.dialogs->warn(this, waylandSession() ? kGrabFailed + u'\n' + kNeedsX11 : kGrabFailed);
    }
}

void CapturePage::afterCapture(bool captured)
{
    if (save_->isChecked()) {
        // Only this capture's picture is saved: after a cancelled capture the previous one would
        // land under the new name.
        if (!captured || picture_.isEmpty())
            return;
        // The dialog adds the suffix, so its overwrite question is about the real file.
        // The dialog starts in the user's pictures folder (the home folder when there is none).
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        const QString name = seams_.dialogs->saveFileName(this, kSaveTitle, folder, kSaveFilter, kBmp);
        if (name.isEmpty())
            return;
        if (!platform::writeFileAtomic(name, picture_))
            seams_.dialogs->warn(this, kSaveFailed + QDir::toNativeSeparators(name));
    } else if (edit_->isChecked()) {
        seams_.shell->start(platform::deskToolProgram(platform::DeskTool::Paint), {});
    }
}

} // namespace mivo
