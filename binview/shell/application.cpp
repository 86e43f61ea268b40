#include "binview/shell/application.h"

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/settings.h"
#include "binview/map/bins.h"
#include "binview/map/bintexts.h"
#include "binview/map/colours.h"
#include "binview/map/overview.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/vectoricon.h"
#include "binview/users/accounts.h"
#include "binview/users/login.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace binview {

namespace {
const QString kStoreFile = QStringLiteral("库位数据.edb");
const QString kColourFile = QStringLiteral("clor.ini");
const QString kServerProblem =
    QStringLiteral("订单数据库服务器“%1”无法使用：%2。\n程序将显示空的库位图，新的订单无法保存；"
                   "连接成功后库位图会自动刷新。");
const QString kColourTableNotWritten = QStringLiteral("无法写入颜色表“%1”：%2。\n库位图显示的颜色可能不是最新的。");

// The rows (1-based) of the store whose bin text passes test. The test runs once per distinct
// text object: the store shares one text among the rows of a bin.
template <typename Test> std::vector<int> rowsWhere(OrderStore &store, Test test)
{
    std::vector<int> rows;
    PerBinText<char> verdicts;
    const std::vector<OrderRecord> &all = store.rows();
    for (size_t i = 0; i < all.size(); ++i) {
        if (verdicts(all[i].bin, [&](const QString &bin) { return static_cast<char>(test(bin)); }))
            rows.push_back(static_cast<int>(i) + 1);
    }
    return rows;
}

// Rows (1-based, ascending, as they were) after the rows gone (0-based positions then, ascending)
// went: each moves up by the number gone before it.
void dropGoneRows(std::vector<int> &rows, const std::vector<OrderStore::GoneRow> &gone)
{
    size_t before = 0;
    for (int &row : rows) {
        while (before < gone.size() && gone[before].position + 1 < row)
            ++before;
        row -= static_cast<int>(before);
    }
}

// The last n rows of view, as a view of their own.
QueryView lastRows(const QueryView &view, int n)
{
    std::vector<int> rows;
    const int count = view.rowCount();
    for (int row = count - n + 1; row <= count; ++row)
        rows.push_back(row);
    return view.subset(std::move(rows));
}

// The figures of rows rows, doubleRowCount of them in double bins, as overviewStats gives them.
OverviewStats overviewFigures(int rows, int doubleRowCount, const QString &dateText)
{
    OverviewStats s;
    s.rows = rows;
    s.doubleRowCount = doubleRowCount;
    s.used = rows + doubleRowCount;
    s.rate = static_cast<int>(std::floor(static_cast<double>(s.used) / kCapacity * 100));
    s.label = usageText(dateText, QString::number(s.used), QString::number(s.rate));
    return s;
}

// The interface is Chinese: its texts are set in a font made for Chinese when the system has a
// usual one, whatever the desktop's language. Otherwise every text is set in the desktop's Latin
// font and its Chinese characters come from a fallback font found text by text (about a
// millisecond for the first window alone).
void useChineseFont()
{
    static const QStringList preferred = {
        QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Source Han Sans SC"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Droid Sans Fallback"),
    };
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : preferred) {
        if (chinese.contains(family)) {
            QFont font = QGuiApplication::font();
            if (font.families() == QStringList{family})
                return; // set by an earlier application object: windows are not told again
            font.setFamilies({family});
            QGuiApplication::setFont(font);
            return;
        }
    }
}

} // namespace

Application::Application(const platform::Seams &seams, const QString &programDir, const QString &dataDir,
                         QObject *parent)
    : QObject(parent), seams_(seams), programDir_(QDir::cleanPath(programDir)),
      dataDir_(dataDir.isEmpty() ? programDir_ : QDir::cleanPath(dataDir)), queryView_(&store_)
{
    // The history names the user logged in at the time of each change.
    store_.setActor([this] { return state_.loggedInUser; });
    store_.setClock([this] { return seams_.clock ? seams_.clock->now() : QDateTime::currentDateTime(); });
    useChineseFont();
}

Application::~Application()
{
    delete mainWindow_.data();
}

MainWindow *Application::mainWindow() const
{
    return mainWindow_.data();
}

QWidget *Application::mainWindowWidget() const
{
    return mainWindow_.data();
}

OrderCommands *Application::orderCommands() const
{
    return mainWindow_ ? mainWindow_->orderCommands() : nullptr;
}

MaintenancePanel *Application::maintenancePanel() const
{
    return mainWindow_ ? mainWindow_->maintenancePanel() : nullptr;
}

bool Application::isInstalledEntry(const QString &relative)
{
    QString entry = QDir::cleanPath(QDir::fromNativeSeparators(relative));
    while (entry.startsWith(u'/'))
        entry.remove(0, 1);
    static const QStringList installed = {QStringLiteral("dat"), QStringLiteral("帮助文件.pdf"),
                                          QStringLiteral("pic/exl.jpg"), QStringLiteral("视频教程")};
    for (const QString &name : installed) {
        if (entry == name || entry.startsWith(name + u'/'))
            return true;
    }
    return false;
}

QString Application::path(const QString &relative) const
{
    return isInstalledEntry(relative) ? programPath(relative) : dataPath(relative);
}

QString Application::programPath(const QString &relative) const
{
    return programDir_ + u'/' + relative;
}

QString Application::dataPath(const QString &relative) const
{
    return dataDir_ + u'/' + relative;
}

QString Application::storePath() const
{
    return serverLocator_.isEmpty() ? dataPath(kStoreFile) : serverLocator_;
}

QString Application::colourTablePath() const
{
    return dataPath(kColourFile);
}

void Application::removeLeftovers()
{
    // Only the temporary names of the program's own files (a write, a snapshot, a restore or an
    // export killed mid-way), in the folders it writes: the data folder, its pictures and every
    // backup folder. A user's file of a similar name is left alone.
    const QStringList own{kStoreFile, kColourFile, kSettingsFile, accounts::kFileName};
    platform::removeTempFiles(dataDir_, [&own](const QString &name) {
        const QString target = platform::tempNameTarget(name);
        return own.contains(target) || target.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
               target.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    });
    platform::removeTempFiles(dataPath(QStringLiteral("pic")), [](const QString &name) {
        return platform::tempNameTarget(name) == QLatin1String("pic.jpeg");
    });
    removeBackupLeftovers(path(kBackupRoot));
}

void Application::layOutLiveFiles()
{
    removeLeftovers();
    // Live data is created from the templates only when it is absent; nothing here ever
    // replaces an existing file. A run folder's other folders come with the build or the
    // install; a data folder of its own is laid out here like one.
    if (dataDir_ != programDir_) {
        for (const QString &folder : {QStringLiteral("备份"), QStringLiteral("pic")})
            platform::makeFolder(dataPath(folder));
    }
    readStoreSettings();
    if (!storeOnServer() && !QFileInfo::exists(storePath())) {
        const QString storeTemplate = programPath(QStringLiteral("dat/") + kStoreFile);
        if (platform::fileExists(storeTemplate))
            platform::copyIfAbsent(storeTemplate, storePath());
        else
            OrderStore::createEmpty(storePath());
    }
    const QString colourTemplate = programPath(QStringLiteral("dat/") + kColourFile);
    if (!QFileInfo::exists(colourTablePath()) && platform::fileExists(colourTemplate))
        platform::copyIfAbsent(colourTemplate, colourTablePath());
}

void Application::startProgram()
{
    // Every window, the login first, carries the program's icon; the desktop entry names it.
    QGuiApplication::setWindowIcon(vectorIcon(QStringLiteral(":/binview/icons/binview.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brenmark.binview"));
    // The five profile lists start empty (they are members of the run state).
    layOutLiveFiles();
    showLoginWindow(*this, *this);
}

void Application::openMainWindow()
{
    if (mainWindow_)
        return;
    derived_ = {}; // the new window's zone texts and figures are still to be set
    readStoreSettings();
    queryView_.setProviderPath(storePath());
    // The window is built while the orders are read.
    store_.open(storePath(), [this] { mainWindow_ = new MainWindow(*this); });
    startServerWatch();
    greenBinsWithoutOrders();
    mainWindow_->showPage(10);
    mainWindow_->centreOnScreen();
    mainWindow_->show();
    showStoreProblem();
    orderListFill();
    mapRefresh();
    showStartupReminder(*this);
}

void Application::showStoreProblem()
{
    if (store_.isOpen())
        return;
    if (storeOnServer()) {
        seams_.dialogs->warn(mainWindow_, kServerProblem.arg(storePath(), store_.errorText()));
        return;
    }
    seams_.dialogs->warn(mainWindow_,
                         QStringLiteral("订单数据文件“%1”无法打开：%2。\n程序将显示空的库位图，新的订单无法保存。")
                             .arg(QDir::toNativeSeparators(storePath()), store_.errorText()));
}

void Application::mapRefresh()
{
    colourPass();
    for (QChar zone : kZoneLetters)
        paintZone(zone);
    overviewStatistics();
}

void Application::fullRefresh()
{
    // A list still showing every record, where records have only gone since, loses those rows:
    // the same list as emptying and filling it gives, without copying every record again.
    if (mainWindow_ && mainWindow_->orderList()->keepRowsOf(store_)) {
        mainWindow_->setListNote({});
    } else {
        if (mainWindow_)
            mainWindow_->clearOrderList();
        orderListFill();
    }
    mapRefresh();
}

int Application::orderListFill()
{
    if (!mainWindow_)
        return 0;
    return binview::orderListFill(store_, *mainWindow_->orderList());
}

void Application::colourPass()
{
    if (mainWindow_)
        state_.nowStamp = platform::dateFromDateTime(mainWindow_->todayValue());
    // The pass gives the table the words of the rows; with the same rows, the same moment and
    // the table as the last pass left it, it would change nothing. A bin's word comes from its
    // own rows only, so when some rows changed since, the pass over the rows of their bins
    // (the sections the table files them under) gives the table the whole pass would.
    const quint64 revision = queryView_.revision();
    QByteArray table;
    platform::readFile(colourTablePath(), &table);
    const bool sameBase =
        derived_.colourRevision && derived_.colourNow == state_.nowStamp && derived_.colourTable == table;
    if (sameBase && *derived_.colourRevision == revision && derived_.colourSet.isEmpty())
        return;
    // Bins whose word was set since the pass count as changed too.
    QueryView rows = queryView_;
    bool whole = true;
    if (sameBase && revision != 0 && *derived_.colourRevision != 0) {
        if (const auto changes = store_.changesSince(*derived_.colourRevision - 1)) {
            QStringList bins = derived_.colourSet;
            if (changes->touched(BinCode) || changes->touched(ShipDate))
                bins += changes->bins;
            QSet<QString> sections;
            for (const QString &bin : bins)
                sections.insert(platform::iniNameKey(bin));
            // Most rows in the sections (a clearing takes orders from every bin): the pass over
            // them all costs less than gathering them.
            if (std::optional<std::vector<int>> some = rowsOfSections(sections, revision)) {
                rows = queryView_.subset(std::move(*some));
                whole = false;
            }
        }
    }
    derived_.colourSet.clear();
    const ColourPassResult result = binview::colourPass(rows, state_.nowStamp, colourTablePath());
    if (!result.ok) {
        derived_.colourRevision.reset();
        colourTableNotWritten(result.error);
        return;
    }
    if (result.fileWritten)
        platform::readFile(colourTablePath(), &table);
    derived_.colourRevision = revision;
    derived_.colourNow = state_.nowStamp;
    derived_.colourTable = table;
    // After a pass over all rows (the rows read again, as after another program's write), the
    // rows of the sections are worked out with it, not in the next one-bin command.
    if (whole)
        updateSectionRows(revision);
}

void Application::updateSectionRows(quint64 revision)
{
    // The rows of each section are kept by revision: rows added after all others join their
    // sections, rows gone leave theirs and the rows after them move up, and writes that move no
    // row to another bin leave them as they are; anything else walks the rows again.
    SectionRows &index = derived_.sectionRows;
    if (revision == 0 || (index.revision && *index.revision == revision))
        return;
    std::optional<OrderStore::RowChanges> changes;
    if (index.revision && *index.revision != 0)
        changes = store_.changesSince(*index.revision - 1);
    const std::vector<OrderRecord> &all = store_.rows();
    bool done = false;
    if (changes && !changes->touched(BinCode)) {
        done = true;
    } else if (changes && changes->addedOnly) {
        for (size_t i = all.size() - static_cast<size_t>(changes->added); i < all.size(); ++i)
            index.rows[platform::iniNameKey(all[i].bin)].push_back(static_cast<int>(i) + 1);
        done = true;
    } else if (changes && changes->goneOnly) {
        done = true;
        for (const OrderStore::GoneRow &g : changes->gone) {
            const auto it = index.rows.find(platform::iniNameKey(g.record.bin));
            if (it == index.rows.end()) {
                done = false;
                break;
            }
            std::vector<int> &list = it->second;
            const auto at = std::lower_bound(list.begin(), list.end(), g.position + 1);
            if (at == list.end() || *at != g.position + 1) {
                done = false;
                break;
            }
            list.erase(at);
        }
        if (done) {
            for (auto &entry : index.rows)
                dropGoneRows(entry.second, changes->gone);
        }
    }
    if (!done) {
        index.rows.clear();
        PerBinText<std::vector<int> *> byText; // one look-up in the index per text object
        for (size_t i = 0; i < all.size(); ++i) {
            std::vector<int> *list =
                byText(all[i].bin, [&](const QString &bin) { return &index.rows[platform::iniNameKey(bin)]; });
            list->push_back(static_cast<int>(i) + 1);
        }
    }
    index.revision = revision;
}

std::optional<std::vector<int>> Application::rowsOfSections(const QSet<QString> &sections, quint64 revision)
{
    updateSectionRows(revision);
    const SectionRows &index = derived_.sectionRows;
    size_t count = 0;
    for (const QString &key : sections) {
        const auto it = index.rows.find(key);
        count += it != index.rows.end() ? it->second.size() : 0;
    }
    if (count * 2 > static_cast<size_t>(queryView_.rowCount()))
        return std::nullopt;
    std::vector<int> rows;
    rows.reserve(count);
    for (const QString &key : sections) {
        const auto it = index.rows.find(key);
        if (it != index.rows.end())
            rows.insert(rows.end(), it->second.begin(), it->second.end());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Application::setColourWord(const QString &bin, const QString &word)
{
    setColourWords({bin}, word);
}

void Application::setColourWords(const QStringList &bins, const QString &word)
{
    // Each bin once: a clearing names a bin once per order it took.
    QStringList each = bins;
    each.removeDuplicates();
    // The next colour pass takes these bins as changed, while the table is as it left it.
    QByteArray before;
    platform::readFile(colourTablePath(), &before);
    const bool tracked = derived_.colourRevision && derived_.colourTable == before;
    QString why;
    if (!binview::setColourWords(colourTablePath(), each, word, &why)) {
        derived_.colourRevision.reset();
        colourTableNotWritten(why);
        return;
    }
    if (tracked) {
        platform::readFile(colourTablePath(), &derived_.colourTable);
        derived_.colourSet += each;
    }
}

void Application::colourTableNotWritten(const QString &why)
{
    if (colourTableFailureShown_)
        return;
    colourTableFailureShown_ = true;
    seams_.dialogs->warn(mainWindow_, kColourTableNotWritten.arg(QDir::toNativeSeparators(colourTablePath()), why));
}

void Application::paintZone(QChar zone)
{
    if (!mainWindow_)
        return;
    // The table is read once per zone: every painting reflects the file as it is now.
    platform::IniDocument table;
    table.load(colourTablePath());
    for (const Bin &bin : bins()) {
        if (bin.zone != zone)
            continue;
        state_.paintBin = bin.code;
        lookupColour(table, state_.paintBin, state_.paintColour);
        mainWindow_->setBinColour(bin.code, state_.paintColour);
    }
}

QString Application::todayDateText() const
{
    return platform::dateToText(platform::datePart(platform::dateFromDateTime(mainWindow_->todayValue())));
}

void Application::overviewStatistics()
{
    if (!mainWindow_)
        return;
    // The counts walk every row: worked out again only when the rows' bins changed, and for
    // rows added after all others, only over those.
    const QString dateText = todayDateText();
    const quint64 revision = queryView_.revision();
    if (!derived_.statsRevision || *derived_.statsRevision != revision) {
        std::optional<OrderStore::RowChanges> changes;
        if (derived_.statsRevision && *derived_.statsRevision != 0 && revision != 0)
            changes = store_.changesSince(*derived_.statsRevision - 1);
        if (changes && !changes->touched(BinCode)) {
            if (derived_.statsDate != dateText)
                derived_.stats = overviewFigures(derived_.stats.rows, derived_.stats.doubleRowCount, dateText);
        } else if (changes && changes->addedOnly) {
            const OverviewStats more = binview::overviewStats(lastRows(queryView_, changes->added), dateText);
            derived_.stats = overviewFigures(derived_.stats.rows + more.rows,
                                             derived_.stats.doubleRowCount + more.doubleRowCount, dateText);
        } else if (changes && changes->goneOnly) {
            int doubleRows = 0;
            for (const OrderStore::GoneRow &g : changes->gone)
                doubleRows += doubleRowWeight(g.record.bin);
            derived_.stats = overviewFigures(derived_.stats.rows - static_cast<int>(changes->gone.size()),
                                             derived_.stats.doubleRowCount - doubleRows, dateText);
        } else {
            derived_.stats = binview::overviewStats(queryView_, dateText);
        }
        derived_.statsRevision = revision;
        derived_.statsDate = dateText;
    } else if (derived_.statsDate != dateText) {
        derived_.stats = overviewFigures(derived_.stats.rows, derived_.stats.doubleRowCount, dateText);
        derived_.statsDate = dateText;
    }
    const OverviewStats &stats = derived_.stats;
    state_.doubleRowCount = stats.doubleRowCount;
    mainWindow_->showUsage(stats);
    mainWindow_->setTodayInfo(stats.label);
    zoneOrderTexts();
}

void Application::zoneOrderTexts()
{
    if (!mainWindow_)
        return;
    // The boxes make their texts from the zones' entries, a part at a time. After some rows
    // changed, only the zones those rows' bins name are made again; rows added after all
    // others only add their entries at the ends, and rows gone only take theirs out.
    const quint64 revision = queryView_.revision();
    if (derived_.zoneTextRevision && *derived_.zoneTextRevision == revision)
        return;
    std::optional<OrderStore::RowChanges> changes;
    if (derived_.zoneTextRevision && *derived_.zoneTextRevision != 0 && revision != 0)
        changes = store_.changesSince(*derived_.zoneTextRevision - 1);
    std::array<ZoneEntries, 5> &entries = derived_.zoneEntries;
    std::array<bool, 5> changed{};
    if (!changes) {
        entries = {}; // the old entries go before the new ones are made
        entries = binview::zoneEntries(queryView_);
        changed.fill(true);
    } else if (!changes->touched(BinCode) && !changes->touched(OrderNo)) {
        // The texts show only these two; no row came or went (that touches every field).
    } else if (changes->addedOnly) {
        const int before = queryView_.rowCount() - changes->added;
        const std::array<ZoneEntries, 5> added = binview::zoneEntries(lastRows(queryView_, changes->added));
        for (size_t z = 0; z < entries.size(); ++z) {
            const int offset = static_cast<int>(entries[z].length());
            for (size_t k = 0; k < added[z].rows.size(); ++k) {
                entries[z].rows.push_back(before + added[z].rows[k]);
                entries[z].ends.push_back(offset + added[z].ends[k]);
            }
            changed[z] = !added[z].rows.empty();
        }
    } else if (changes->goneOnly) {
        changed = removeZoneEntries(changes->gone);
    } else {
        for (qsizetype z = 0; z < kZoneLetters.size(); ++z) {
            const QChar letter = kZoneLetters[z];
            const auto names = [letter](const QString &bin) { return bin.contains(letter, Qt::CaseInsensitive); };
            // Where rows moved, every zone's entries name other rows now.
            changed[static_cast<size_t>(z)] =
                changes->rowsMoved || std::any_of(changes->bins.begin(), changes->bins.end(), names);
        }
        if (std::count(changed.begin(), changed.end(), true) > 1) {
            // One walk over the rows for them all costs less than one per zone.
            for (size_t z = 0; z < entries.size(); ++z) {
                if (changed[z])
                    entries[z] = {}; // the old entries go before the new ones are made
            }
            std::array<ZoneEntries, 5> made = binview::zoneEntries(queryView_);
            for (size_t z = 0; z < entries.size(); ++z) {
                if (changed[z])
                    entries[z] = std::move(made[z]);
            }
        } else {
            for (size_t z = 0; z < entries.size(); ++z) {
                if (changed[z])
                    remakeZoneEntries(z);
            }
        }
    }
    derived_.zoneTextRevision = revision;
    derived_.zoneGeneration = store_.generation();
    for (size_t z = 0; z < entries.size(); ++z) {
        if (changed[z])
            mainWindow_->setZoneText(static_cast<int>(z), entries[z].length(),
                                     [this, z](qsizetype from, qsizetype count) { return zoneTextPart(z, from, count); });
    }
}

QString Application::zoneTextPart(size_t z, qsizetype from, qsizetype count)
{
    // The entries name rows as they were when made: once the rows changed, they are made again
    // first (soon, not from within the box asking).
    if (store_.generation() != derived_.zoneGeneration) {
        QTimer::singleShot(0, this, [this] { zoneOrderTexts(); });
        return {};
    }
    return binview::zoneTextPart(queryView_, derived_.zoneEntries[z], from, count);
}

void Application::remakeZoneEntries(size_t z)
{
    // Every row of the zone names its letter; rows of another zone among them stay out.
    const QChar letter = kZoneLetters[static_cast<qsizetype>(z)];
    const std::vector<int> rows =
        rowsWhere(store_, [letter](const QString &bin) { return bin.contains(letter, Qt::CaseInsensitive); });
    std::array<ZoneEntries, 5> made = binview::zoneEntries(queryView_.subset(rows));
    ZoneEntries &entries = derived_.zoneEntries[z];
    entries.rows.clear();
    entries.ends = std::move(made[z].ends);
    entries.rows.reserve(made[z].rows.size());
    for (const int row : made[z].rows)
        entries.rows.push_back(rows[static_cast<size_t>(row - 1)]);
}

std::array<bool, 5> Application::removeZoneEntries(const std::vector<OrderStore::GoneRow> &gone)
{
    std::array<ZoneEntries, 5> &entries = derived_.zoneEntries;
    std::array<std::vector<size_t>, 5> cut; // the entries of the rows gone, by zone, in order
    std::array<bool, 5> remake{};
    for (const OrderStore::GoneRow &g : gone) {
        const int zone = zoneOfBin(g.record.bin);
        if (zone < 0)
            continue;
        const auto z = static_cast<size_t>(zone);
        const std::vector<int> &rows = entries[z].rows;
        const auto at = std::lower_bound(rows.begin(), rows.end(), g.position + 1);
        if (at == rows.end() || *at != g.position + 1) {
            remake[z] = true; // not where it was: the zone is made again
            continue;
        }
        cut[z].push_back(static_cast<size_t>(at - rows.begin()));
    }
    std::array<bool, 5> changed{};
    for (size_t z = 0; z < entries.size(); ++z) {
        if (remake[z]) {
            remakeZoneEntries(z);
            changed[z] = true;
            continue;
        }
        ZoneEntries &e = entries[z];
        if (!cut[z].empty()) {
            // Without those entries; the entries after them move up.
            size_t next = 0;
            size_t out = 0;
            int start = 0; // where entry k begins
            int removed = 0;
            for (size_t k = 0; k < e.rows.size(); ++k) {
                const int end = e.ends[k];
                if (next < cut[z].size() && cut[z][next] == k) {
                    ++next;
                    removed += end - start;
                } else {
                    e.rows[out] = e.rows[k];
                    e.ends[out] = end - removed;
                    ++out;
                }
                start = end;
            }
            e.rows.resize(out);
            e.ends.resize(out);
            changed[z] = true;
        }
        // The rows left move up by the rows gone before them; their texts stay as they were.
        dropGoneRows(e.rows, gone);
    }
    return changed;
}

void Application::shortTermFill()
{
    if (!mainWindow_)
        return;
    mainWindow_->setTodayInfo(shortTermText(todayDateText(), queryView_.rowCount(), state_.doubleRowCount));
}

void Application::showStatus(const QString &text)
{
    if (mainWindow_)
        mainWindow_->showStatus(text);
}

void Application::bringToFront()
{
    if (mainWindow_ && (mainWindow_->isMinimized() || mainWindow_->isHidden()))
        mainWindow_->showNormal();
    // A modal dialog is the window that takes input; before the main window, the login does.
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = mainWindow_;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!window && w->isVisible() && qobject_cast<QDialog *>(w))
            window = w;
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void Application::confirmAndExit()
{
    const platform::Answer a = seams_.dialogs->message(mainWindow_, QStringLiteral("是否决定退出系统?"),
                                                       QStringLiteral("欢迎使用仓库管理软件!"),
                                                       platform::Icon::None, platform::Buttons::OkCancel);
    if (a != platform::Answer::Ok)
        return;
    colourPass();
    if (mainWindow_) {
        mainWindow_->hide();
        mainWindow_->deleteLater();
        mainWindow_.clear();
    }
    seams_.quitter->quit(0);
}

} // namespace binview
