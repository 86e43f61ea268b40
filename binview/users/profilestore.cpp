/*
 * Carries out each user-file operation as one complete pass over the file. A CryptFile is opened
 * on path_ with password_ and its decrypted text is handed to ProfileText. For a write, the
 * changed text is put back and the file is saved before it goes out of scope. Nothing is cached,
 * so every call sees the file as it is at that moment.
 */
#include "binview/users/profilestore.h"

#include "binview/users/profiletext.h"
#include "platform/cryptfile.h"
#include "platform/files.h"
#include "platform/text.h"

namespace binview {

using platform::CryptFile;

QString ProfileStore::readValue(const QString &section, const QString &key, const QString &fallback) const
{
    CryptFile file(path_, password_);
    // A missing or unopenable file gives the fallback, the same as an absent key.
    if (!file.open(CryptFile::Mode::Read))
        return fallback;
    return ProfileText(file.text()).value(section, key, fallback);
}

bool ProfileStore::writeValue(const QString &section, const QString &key, const QString &value) const
{
    // trimBlanks makes a value of spaces count as blank, so it is refused before the file is
    // opened.
    if (platform::trimBlanks(path_).isEmpty() || platform::trimBlanks(section).isEmpty() ||
        platform::trimBlanks(key).isEmpty() || platform::trimBlanks(value).isEmpty())
        return false;
    CryptFile file(path_, password_);
    if (!file.open(CryptFile::Mode::ReadWrite))
        return false;
    ProfileText text(file.text());
    // When setValue refuses, the method returns before setText, so nothing is saved.
    if (!text.setValue(section, key, value))
        return false;
    file.setText(text.bytes());
    return file.saveChanges();
}

bool ProfileStore::writeValues(const QString &section, const QList<std::pair<QString, QString>> &values) const
{
    if (platform::trimBlanks(path_).isEmpty() || platform::trimBlanks(section).isEmpty())
        return false;
    CryptFile file(path_, password_);
    if (!file.open(CryptFile::Mode::ReadWrite))
        return false;
    ProfileText text(file.text());
    // setValue's result is ignored here: a blank value is skipped and the remaining keys are still
    // written in one save.
    for (const auto &[key, value] : values)
        text.setValue(section, key, value); // a blank value writes nothing
    file.setText(text.bytes());
    return file.saveChanges();
}

ProfileStore::Removal ProfileStore::deleteSection(const QString &section) const
{
    CryptFile file(path_, password_);
    if (!file.open(CryptFile::Mode::ReadWrite))
        return Removal::Failed;
    ProfileText text(file.text());
    // NotFound returns before setText, without writing.
    if (!text.removeSection(section))
        return Removal::NotFound;
    file.setText(text.bytes());
    return file.save() ? Removal::Removed : Removal::Failed;
}

bool ProfileStore::listSections(QStringList &list) const
{
    CryptFile file(path_, password_);
    if (!file.open(CryptFile::Mode::Read))
        return false;
    // The list is replaced only after a successful open.
    list = ProfileText(file.text()).sections();
    return true;
}

bool ProfileStore::listKeys(const QString &section, QStringList &list) const
{
    CryptFile file(path_, password_);
    if (!file.open(CryptFile::Mode::Read))
        return false;
    list = ProfileText(file.text()).keys(section);
    return true;
}

bool ProfileStore::isUnopenable() const
{
    return CryptFile::existsButUnopenable(path_, password_);
}

bool ProfileStore::makeFolderPath(const QString &folder)
{
    // Short-circuit: makeFolder is called only when the folder is missing.
    return platform::folderExists(folder) || platform::makeFolder(folder);
}

} // namespace binview
