#pragma once
// A text file kept encrypted on disk. The plain text lives only in memory: open() decrypts the
// whole file, the caller edits text(), save() re-encrypts it under a fresh nonce and replaces
// the file atomically.
//
// Layout: magic "BVCF", format version (1 byte), salt (16 bytes), nonce (24 bytes), then the
// XChaCha20-Poly1305 ciphertext with its tag; the header is authenticated as associated data.
// The key is keyed BLAKE2b of the file password under the file's salt (format version 2);
// files of version 1, whose key came from Argon2id, still open and are written as version 2 on
// their next save. A file that does not decrypt (wrong password, truncated, tampered, foreign)
// counts as a file that cannot be opened, in either mode, and is never replaced; an empty
// (0-byte) file counts as a missing one. The file and its temporary copies are owner-only.

#include <QByteArray>
#include <QString>

namespace platform {

class CryptFile {
public:
    enum class Mode { Read, ReadWrite };
    enum class Status {
        Closed,     // not opened yet
        Open,       // text() holds the plain text
        Missing,    // opened for reading, no such file
        Unreadable, // the file exists but cannot be read (permissions, a folder, I/O error)
        Damaged,    // the file exists but does not decrypt with this password
        WriteFailed // the file could not be written (ReadWrite on a missing file, or save())
    };

    CryptFile(const QString &path, const QByteArray &password);
    ~CryptFile();
    CryptFile(const CryptFile &) = delete;
    CryptFile &operator=(const CryptFile &) = delete;

    // Read fails on a missing file; ReadWrite creates an empty encrypted file when it is missing
    // (or empty).
    bool open(Mode mode);
    bool isOpen() const { return status_ == Status::Open; }
    Status status() const { return status_; }

    const QByteArray &text() const { return text_; }
    void setText(const QByteArray &text) { text_ = text; }

    // Encrypts text() under a fresh nonce and replaces the file atomically. Only after a
    // successful open(ReadWrite).
    bool save();
    // As save(), but leaves the file as it is when it already holds text() in the current
    // format: writing a value a file holds already costs no write (and no wait for the disk).
    bool saveChanges();

    // True when a file exists at path but cannot be opened with this password.
    static bool existsButUnopenable(const QString &path, const QByteArray &password);

private:
    bool writeEncrypted();

    QString path_;
    QByteArray password_;
    QByteArray salt_;
    QByteArray text_;
    QByteArray onDisk_; // the text as the file holds it, when in the current format
    bool onDiskKnown_ = false;
    Mode mode_ = Mode::Read;
    Status status_ = Status::Closed;
};

} // namespace platform
