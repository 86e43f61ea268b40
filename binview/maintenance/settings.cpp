#include "binview/maintenance/settings.h"

#include "binview/maintenance/labels.h"
#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace binview {

namespace {

const QString kOn = QStringLiteral("真");
const QString kOff = QStringLiteral("假");
const QString kStored = QStringLiteral("设置成功");
const QString kReminderTitle = QStringLiteral("Halvex提醒");
const QString kNotStored = QStringLiteral("设置未保存：无法写入“%1”（%2）。");
const QString kAutostartFailed = QStringLiteral("无法设置开机自动启动：%1");
const QString kGeneralGroup = QStringLiteral("常规选项");
const QString kAutostartText = QStringLiteral("随开机自动启动");
const QString kReminderGroup = QStringLiteral("启动提醒");
const QString kReminderBoxText = QStringLiteral("启用提示");
const QString kSetText = QStringLiteral("设置");
const QString kEntryName = QStringLiteral("binview.desktop");

QString &autostartFolderOverride()
{
    static QString folder;
    return folder;
}

QString autostartFolder()
{
    if (!autostartFolderOverride().isEmpty())
        return autostartFolderOverride();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

// A desktop entry's string values escape backslashes, line breaks, tabs and blanks at the
// ends (a reader trims them).
QString entryString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && (i == 0 || i == value.size() - 1))
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

// Exec holds the program as one quoted argument: inside the quotes '"', '`', '$' and '\' are
// escaped with a backslash, "%" is doubled (it starts field codes), and the result is then
// escaped as any string value, so a backslash in the path ends up as four.
QString execArgument(const QString &program)
{
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return entryString(u'"' + quoted + u'"');
}

} // namespace

QString desktopEntry(const QString &program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=仓库库位管理系统\n"
                          "Exec=%1\n"
                          "Path=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program), entryString(QFileInfo(program).absolutePath()));
}

namespace {

// What the edit box can hold of text: its first 100 characters, a character outside the basic
// plane kept whole or not at all. A longer text (set.ini edited by hand) is never laid out whole:
// a million characters on one line would hold the window for a minute.
QString reminderPart(const QString &text)
{
    if (text.size() <= kReminderMaxLength)
        return text;
    qsizetype length = kReminderMaxLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// The edit box holds at most 100 characters, typed or pasted.
void limitLength(QPlainTextEdit *edit)
{
    const QString text = edit->toPlainText();
    if (text.size() <= kReminderMaxLength)
        return;
    QTextCursor cursor = edit->textCursor();
    const int position = std::min<int>(cursor.position(), kReminderMaxLength);
    const QSignalBlocker block(edit);
    edit->setPlainText(reminderPart(text));
    cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
}

} // namespace

void setAutostartFolder(const QString &folder)
{
    autostartFolderOverride() = folder;
}

QString autostartEntryPath()
{
    return autostartFolder() + u'/' + kEntryName;
}

bool autostartRegistered()
{
    return QFileInfo(autostartEntryPath()).isFile();
}

bool setAutostart(bool on, const QString &program, QString *error)
{
    const QString entry = autostartEntryPath();
    if (!on) {
        if (!QFileInfo::exists(entry) || QFile::remove(entry))
            return true;
        if (error)
            *error = QDir::toNativeSeparators(entry);
        return false;
    }
    if (!platform::makeFolder(autostartFolder())) {
        if (error)
            *error = QDir::toNativeSeparators(autostartFolder());
        return false;
    }
    QString why;
    if (platform::writeFileAtomic(entry, desktopEntry(program).toUtf8(), &why))
        return true;
    if (error)
        *error = QDir::toNativeSeparators(entry) + (why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why));
    return false;
}

void storeSettings(MaintenanceHost &host)
{
    MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    QWidget *window = panel->controls.window;
    const QString file = host.path(kSettingsFile);
    // Both values in one replacement of the file. The reminder is stored quoted and escaped, as
    // it always has been: its line breaks, blanks and quotes come back whole.
    platform::IniDocument doc;
    doc.load(file);
    doc.setValue(kReminderSection, kReminderOnKey, panel->reminderBox->isChecked() ? kOn : kOff);
    doc.setValue(kReminderSection, kReminderTextKey, panel->reminderText->toPlainText(), platform::IniQuote::Always);
    QString why;
    const bool stored = doc.save(file, &why);
    const bool wantAutostart = panel->autostartBox->isChecked();
    if (wantAutostart != autostartRegistered()) {
        QString reason;
        if (!setAutostart(wantAutostart, QCoreApplication::applicationFilePath(), &reason))
            host.seams().dialogs->warn(window, kAutostartFailed.arg(reason));
    }
    if (stored)
        host.seams().dialogs->note(window, kStored);
    else
        host.seams().dialogs->warn(window, kNotStored.arg(QDir::toNativeSeparators(file), why));
}

void showStartupReminder(MaintenanceHost &host)
{
    const QString file = host.path(kSettingsFile);
    if (platform::readProfileString(file, kReminderSection, kReminderOnKey) != kOn)
        return;
    const QString text = reminderPart(platform::readProfileString(file, kReminderSection, kReminderTextKey));
    host.seams().dialogs->note(maintenanceWindow(host), text, kReminderTitle);
}

void buildSettingsPage(MaintenanceHost &host, MaintenancePanel &panel)
{
    QWidget *page = panel.controls.tabs->widget(static_cast<int>(Page::Settings));
    auto *pageBox = new QGroupBox(page);
    pageBox->setObjectName(QStringLiteral("分组框系统设置"));
    pageBox->setGeometry(0, 0, 768, 513);

    auto *general = new QGroupBox(kGeneralGroup, pageBox);
    general->setObjectName(QStringLiteral("分组框常规选项"));
    general->setGeometry(9, 22, 750, 63);
    panel.autostartBox = new QCheckBox(kAutostartText, general);
    panel.autostartBox->setObjectName(QStringLiteral("选择框1"));
    panel.autostartBox->setGeometry(48, 23, 167, 16);
    // The box shows whether the entry is there, so pressing "设置" never drops it unasked.
    panel.autostartBox->setChecked(autostartRegistered());

    auto *reminder = new QGroupBox(kReminderGroup, pageBox);
    reminder->setObjectName(QStringLiteral("分组框启动提醒"));
    reminder->setGeometry(8, 104, 750, 189);
    panel.reminderBox = new QCheckBox(kReminderBoxText, reminder);
    panel.reminderBox->setObjectName(QStringLiteral("选择框提醒"));
    panel.reminderBox->setGeometry(48, 16, 167, 16);
    // The page shows what is saved, so that "设置" pressed again keeps it; the defaults only
    // until something is saved.
    platform::IniDocument saved;
    saved.load(host.path(kSettingsFile));
    const bool hasSwitch = saved.hasKey(kReminderSection, kReminderOnKey);
    panel.reminderBox->setChecked(!hasSwitch || saved.value(kReminderSection, kReminderOnKey) == kOn);
    const QString text = saved.hasKey(kReminderSection, kReminderTextKey)
                             ? reminderPart(saved.value(kReminderSection, kReminderTextKey))
                             : kReminderInitialText;
    panel.reminderText = new QPlainTextEdit(text, reminder);
    panel.reminderText->setObjectName(QStringLiteral("编辑框提醒"));
    panel.reminderText->setGeometry(24, 35, 704, 130);
    QPlainTextEdit *edit = panel.reminderText;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { limitLength(edit); });

    panel.settingsButton = new QPushButton(kSetText, pageBox);
    panel.settingsButton->setObjectName(QStringLiteral("按钮2"));
    panel.settingsButton->setGeometry(648, 453, 104, 40);
    QObject::connect(panel.settingsButton, &QPushButton::clicked, &panel, [&host] { storeSettings(host); });

    auto *labels = new QPushButton(kBinLabelsText, pageBox);
    labels->setObjectName(QStringLiteral("按钮打印库位标签"));
    labels->setGeometry(9, 453, 120, 40);
    QObject::connect(labels, &QPushButton::clicked, &panel, [&host] { binLabelsCommand(host); });
}

} // namespace binview
