/*
 * Sets up and checks the user accounts kept in an encrypted profile file. profileStartUp() must
 * run first: it records the profile path the other functions open through profileStore(). It then
 * reads the class names and user sections, and writes the default classes and administrator when
 * no user exists yet. A file that cannot be opened is reported as damaged and never overwritten.
 * Rights come from the logged-in user's class and that class's flag in the class section.
 */
#include "binview/users/accounts.h"

#include "binview/users/useraccounts.h"
#include "binview/users/userhost.h"
#include "platform/seams.h"

#include "platform/text.h"

#include <QCryptographicHash>
#include <QDir>

namespace binview::accounts {

namespace {

// The default content, each list one text whose items end with the separator.
const QString kSeparator = QStringLiteral("★§☆");
// Each item ends with the separator, so splitting with SkipEmptyParts yields the items without an
// empty last one.
const QString kDefaultClassNames = QStringLiteral("仓库管理员★§☆其他人员★§☆");
const QString kDefaultClassFlags = QStringLiteral("真★§☆假★§☆");
const QString kDefaultUserClasses = QStringLiteral("仓库管理员★§☆");

const QString kNoFolderText = QStringLiteral("创建配置文件路径失败。");

QStringList splitList(const QString &text)
{
    return text.split(kSeparator, Qt::SkipEmptyParts);
}

} // namespace

QString passwordDigest(const QString &password)
{
    // MD5 of the password's code-page bytes, as lower-case hexadecimal.
    return QString::fromLatin1(
        QCryptographicHash::hash(platform::toCodePage(password), QCryptographicHash::Md5).toHex());
}

QString defaultDigest()
{
    return passwordDigest(kDefaultPassword);
}

ProfileStore profileStore(UserHost &app)
{
    // Uses the path profileStartUp() recorded; before it runs, the path is whatever UserAccounts
    // held.
    return ProfileStore(app.userAccounts().profilePath, kFilePassword);
}

StartUp profileStartUp(UserHost &app, QWidget *parent)
{
    UserAccounts &users = app.userAccounts();
    users.profilePath = QDir::cleanPath(app.path(kFileName)); // collapses doubled separators
    const ProfileStore store = profileStore(app);

    const qsizetype slash = users.profilePath.lastIndexOf(u'/');
    // No slash, or only a leading one, means there is no folder to make.
    const QString folder = slash > 0 ? users.profilePath.left(slash) : QString();
    if (!folder.isEmpty() && !ProfileStore::makeFolderPath(folder)) {
        app.seams().dialogs->alarm(parent, kNoFolderText);
        return StartUp::Ended;
    }

    store.listKeys(kClassSection, users.classNames);
    users.userNames.clear();
    store.listSections(users.userNames);
    // The class section is read as a section too, and is no user.
    users.userNames.removeOne(kClassSection);

    // A file that does not open must not be mistaken for an empty one: writing the default
    // content over it would lose every account and hand out the default administrator.
    if (store.isUnopenable()) {
        users.userNames.clear();
        return StartUp::Damaged;
    }

    // Only an empty user list gets the defaults; existing accounts are left alone.
    if (users.userNames.isEmpty()) {
        users.classNames = splitList(kDefaultClassNames);
        users.classFlags = splitList(kDefaultClassFlags);
        users.userClasses = splitList(kDefaultUserClasses);
        // The separator is appended so the split gives the one name.
        users.userNames = splitList(kDefaultAdmin + kSeparator);
        users.userDigests = splitList(defaultDigest() + kSeparator);
        // value(i) gives an empty text for a class with no flag at that index.
        for (qsizetype i = 0; i < users.classNames.size(); ++i)
            store.writeValue(kClassSection, users.classNames[i], users.classFlags.value(i));
        for (qsizetype i = 0; i < users.userNames.size(); ++i) {
            store.writeValue(users.userNames[i], kPasswordKey, users.userDigests.value(i));
            store.writeValue(users.userNames[i], kClassKey, users.userClasses.value(i));
        }
    }
    return StartUp::Ready;
}

bool hasAdministrationRight(UserHost &app)
{
    const ProfileStore store = profileStore(app);
    // A user without a class entry reads as the empty class.
    const QString userClass = store.readValue(app.userAccounts().loggedInUser(), kClassKey, {});
    // A class missing from the class section reads as kFalse, so it has no right.
    return store.readValue(kClassSection, userClass, kFalse) == kTrue;
}

bool administrationCheck(UserHost &app, QWidget *parent)
{
    if (hasAdministrationRight(app))
        return true;
    // Read again to name the user's class in the refusal text.
    const QString userClass = profileStore(app).readValue(app.userAccounts().loggedInUser(), kClassKey, {});
    app.seams().dialogs->inform(
        parent, QStringLiteral("    你所属的分类(级别)是“") + userClass +
                    QStringLiteral("”，无执行此操作的权限，请用默认管理\r\n员或其他有此权限的用户身份重新登录！"));
    return false;
}

} // namespace binview::accounts
