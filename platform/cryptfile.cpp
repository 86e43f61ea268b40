/*
 * Keeps a text in a file encrypted with libsodium's XChaCha20-Poly1305: a header of magic bytes, a
 * version byte, a salt and a nonce, then the ciphertext with its tag. The key comes from the
 * password and the file's salt, so open() must read or create the file before save() can write it.
 * The salt stays the same across rewrites, while each write draws a fresh nonce. onDisk_ and
 * onDiskKnown_ record what the file holds, so saveChanges() can skip a write that would change
 * nothing.
 */
#include "platform/cryptfile.h"

#include "platform/files.h"

#include <QFileInfo>

#include <sodium.h>

#include <array>
#include <mutex>
#include <vector>

namespace platform {

namespace {

constexpr char kMagic[4] = {'B', 'V', 'C', 'F'};
// Version 1 derived the key with Argon2id; version 2, written since, with keyed BLAKE2b. The
// password of the files is a constant of the program, so a memory-hard derivation protects
// nothing and cost every start tens of milliseconds and 64 MiB. Version 1 files still open and
// are written as version 2 on their next save.
constexpr unsigned char kArgon2Version = 1;
constexpr unsigned char kVersion = 2;
constexpr qsizetype kSaltSize = crypto_pwhash_SALTBYTES;
// Version 2 uses the salt as the BLAKE2b key, so the salt's size must lie within the key sizes
// that BLAKE2b accepts.
static_assert(kSaltSize >= crypto_generichash_KEYBYTES_MIN && kSaltSize <= crypto_generichash_KEYBYTES_MAX);
constexpr qsizetype kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// With libsodium's sizes the header is 4 + 1 + 16 + 24 = 45 bytes and the tag 16, so the smallest
// valid file, holding empty text, is 61 bytes.
constexpr qsizetype kHeaderSize = 4 + 1 + kSaltSize + kNonceSize;
constexpr qsizetype kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

using Key = std::array<unsigned char, kKeySize>;

bool sodiumReady()
{
    // sodium_init runs once per process; if it fails, every open() reports Unreadable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Deriving a version 1 key costs tens of milliseconds and 64 MiB by design, and every profile operation
// opens the file anew; a file keeps its salt across rewrites, so the key of a (salt, password)
// pair is derived once per process.
struct CachedKey {
    QByteArray salt;
    QByteArray password;
    Key key;
};

bool deriveArgon2Key(const QByteArray &salt, const QByteArray &password, Key &key)
{
    static std::mutex mutex;
    static std::vector<CachedKey> cache;
    const std::lock_guard lock(mutex);
    for (const CachedKey &c : cache) {
        if (c.salt == salt && c.password == password) {
            key = c.key;
            return true;
        }
    }
    if (crypto_pwhash(key.data(), key.size(), password.constData(), static_cast<unsigned long long>(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false; // out of memory
    // At most 16 keys are kept; the oldest is wiped and dropped to make room.
    if (cache.size() >= 16) {
        sodium_memzero(cache.front().key.data(), kKeySize);
        cache.erase(cache.begin());
    }
    cache.push_back({salt, password, key});
    return true;
}

bool deriveKey(unsigned char version, const QByteArray &salt, const QByteArray &password, Key &key)
{
    if (version == kArgon2Version)
        return deriveArgon2Key(salt, password, key);
    // Version 2: BLAKE2b of the password keyed with the salt, cheap enough to run on every open
    // and save without a cache.
    return crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char *>(password.constData()),
                              static_cast<unsigned long long>(password.size()),
                              reinterpret_cast<const unsigned char *>(salt.constData()),
                              static_cast<size_t>(salt.size())) == 0;
}

QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, '\0');
    randombytes_buf(bytes.data(), static_cast<size_t>(n));
    return bytes;
}

enum class Decrypted { Ok, Damaged, NoMemory };

Decrypted decrypt(const QByteArray &file, const QByteArray &password, QByteArray *salt, QByteArray *plain)
{
    // The size check guarantees that the header and the tag are present, so the output size
    // cipherSize - kTagSize is never negative.
    if (file.size() < kHeaderSize + kTagSize || !file.startsWith(QByteArray(kMagic, 4)))
        return Decrypted::Damaged;
    const auto version = static_cast<unsigned char>(file[4]);
    if (version != kVersion && version != kArgon2Version)
        return Decrypted::Damaged;
    const QByteArray fileSalt = file.mid(5, kSaltSize);
    const auto *nonce = reinterpret_cast<const unsigned char *>(file.constData() + 5 + kSaltSize);
    Key key;
    if (!deriveKey(version, fileSalt, password, key))
        return Decrypted::NoMemory;
    const qsizetype cipherSize = file.size() - kHeaderSize;
    QByteArray out(cipherSize - kTagSize, '\0');
    unsigned long long outSize = 0;
    // The whole header, nonce included, is the associated data, so a changed magic, version, salt
    // or nonce fails authentication just as changed ciphertext does.
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char *>(out.data()), &outSize, nullptr,
        reinterpret_cast<const unsigned char *>(file.constData() + kHeaderSize),
        static_cast<unsigned long long>(cipherSize), reinterpret_cast<const unsigned char *>(file.constData()),
        kHeaderSize, nonce, key.data());
    // The key is wiped whether or not decryption succeeded.
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        return Decrypted::Damaged;
    // salt and plain are written only on success; on Damaged or NoMemory the caller's buffers keep
    // what they had.
    out.truncate(static_cast<qsizetype>(outSize));
    *salt = fileSalt;
    *plain = out;
    return Decrypted::Ok;
}

} // namespace

CryptFile::CryptFile(const QString &path, const QByteArray &password) : path_(path), password_(password) {}

CryptFile::~CryptFile() = default;

bool CryptFile::open(Mode mode)
{
    // Every open starts from empty text and salt, so a failed open leaves nothing from an earlier
    // one behind.
    mode_ = mode;
    text_.clear();
    salt_.clear();
    onDisk_.clear();
    onDiskKnown_ = false;
    if (!sodiumReady()) {
        status_ = Status::Unreadable;
        return false;
    }
    const QFileInfo info(path_);
    // An empty file holds nothing to lose: it is what an interrupted first write or a full disk
    // leaves, and is treated as a missing one.
    if (!info.exists() || (info.isFile() && info.size() == 0)) {
        if (mode == Mode::Read) {
            status_ = Status::Missing;
            return false;
        }
        // Read-write creates the file at once, empty.
        salt_ = randomBytes(kSaltSize);
        status_ = writeEncrypted() ? Status::Open : Status::WriteFailed;
        return isOpen();
    }
    QByteArray data;
    if (!info.isFile() || !readFile(path_, &data)) {
        status_ = Status::Unreadable;
        return false;
    }
    switch (decrypt(data, password_, &salt_, &text_)) {
    case Decrypted::Ok:
        status_ = Status::Open;
        onDisk_ = text_;
        // Only a current-version file counts as known on disk, so saveChanges() rewrites a version
        // 1 file even when unchanged, storing it as version 2.
        onDiskKnown_ = static_cast<unsigned char>(data[4]) == kVersion;
        return true;
    case Decrypted::Damaged:
        status_ = Status::Damaged;
        return false;
    case Decrypted::NoMemory:
        status_ = Status::Unreadable;
        return false;
    }
    return false;
}

bool CryptFile::save()
{
    if (status_ != Status::Open || mode_ != Mode::ReadWrite)
        return false;
    return writeEncrypted();
}

bool CryptFile::saveChanges()
{
    // Skips the write only when the file is open for writing, is known to hold the current version
    // and its text matches what was last read or written.
    if (status_ == Status::Open && mode_ == Mode::ReadWrite && onDiskKnown_ && text_ == onDisk_)
        return true;
    return save();
}

bool CryptFile::writeEncrypted()
{
    QByteArray file;
    file.reserve(kHeaderSize + text_.size() + kTagSize);
    file.append(kMagic, 4);
    file.append(static_cast<char>(kVersion));
    file.append(salt_);
    file.append(randomBytes(kNonceSize)); // never reused: a fresh nonce on every write
    Key key;
    if (!deriveKey(kVersion, salt_, password_, key))
        return false;
    QByteArray cipher(text_.size() + kTagSize, '\0');
    unsigned long long cipherSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char *>(cipher.data()), &cipherSize,
        reinterpret_cast<const unsigned char *>(text_.constData()), static_cast<unsigned long long>(text_.size()),
        reinterpret_cast<const unsigned char *>(file.constData()), static_cast<unsigned long long>(kHeaderSize),
        nullptr, reinterpret_cast<const unsigned char *>(file.constData() + 5 + kSaltSize), key.data());
    sodium_memzero(key.data(), key.size());
    cipher.truncate(static_cast<qsizetype>(cipherSize));
    file.append(cipher);
    // On failure onDisk_ is cleared and onDiskKnown_ becomes false, so the next saveChanges()
    // writes again.
    onDiskKnown_ = writeFileAtomic(path_, file, nullptr, FileAccess::Private);
    onDisk_ = onDiskKnown_ ? text_ : QByteArray();
    return onDiskKnown_;
}

bool CryptFile::existsButUnopenable(const QString &path, const QByteArray &password)
{
    const QFileInfo info(path);
    // Missing or empty files do not count as unopenable, since open() treats them as missing.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return false;
    CryptFile file(path, password);
    // Any other failure to open for reading counts, whether the file is damaged, unreadable or
    // short of memory.
    return !file.open(Mode::Read);
}

} // namespace platform
