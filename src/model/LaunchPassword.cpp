#include "model/LaunchPassword.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"

#include <QByteArray>

#include <sodium.h>

#include <cstdio>

namespace LaunchPassword {

namespace {

const QLatin1StringView kHashPrefix(crypto_pwhash_argon2id_STRPREFIX);

// A stored hash names its own cost. One from a damaged or foreign catalog
// could ask for gigabytes or minutes at every launch; this program only ever
// writes the interactive limits, so anything far beyond them is refused.
constexpr unsigned long long kMaxMemoryKiB = 4 * (crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);
constexpr unsigned long long kMaxPasses = 4 * crypto_pwhash_OPSLIMIT_INTERACTIVE;

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw fw::RuntimeException(QStringLiteral("The password library could not be started"));
}

// The entry as it is hashed: A-Z folded, UTF-8. Wiped by its owner after use.
class FoldedSecret {
public:
    explicit FoldedSecret(const QString& text) : mBytes(fw::AsciiLower(text).toUtf8()) {}
    ~FoldedSecret() { sodium_memzero(mBytes.data(), size_t(mBytes.size())); }
    FoldedSecret(const FoldedSecret&) = delete;
    FoldedSecret& operator=(const FoldedSecret&) = delete;

    const char* data() const { return mBytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(mBytes.size()); }

private:
    QByteArray mBytes;
};

bool costIsReasonable(const QByteArray& hash) {
    unsigned version = 0;
    unsigned long long memoryKiB = 0;
    unsigned long long passes = 0;
    unsigned lanes = 0;
    if (std::sscanf(hash.constData(), "$argon2id$v=%u$m=%llu,t=%llu,p=%u$", &version, &memoryKiB, &passes, &lanes) != 4) {
        return false;
    }
    return memoryKiB <= kMaxMemoryKiB && passes <= kMaxPasses;
}

// A hash whose every field the password library can decode: prefix, version,
// costs, a salt and a digest of sensible lengths, nothing after them.
bool isWellFormed(const QString& stored) {
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES || hash.contains('\0') || QString::fromLatin1(hash) != stored) {
        return false;
    }
    if (!costIsReasonable(hash)) return false;
    ensureSodium();
    return crypto_pwhash_argon2id_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

// Whether a value that doesn't start as a hash still holds most of one. The
// parts don't overlap, so a flipped bit or two leave at least three of them.
bool holdsHashParts(const QString& stored) {
    static const QLatin1StringView parts[] = {QLatin1StringView("argon2"), QLatin1StringView("$v="),
                                              QLatin1StringView("$m="), QLatin1StringView(",t="),
                                              QLatin1StringView(",p=")};
    int found = 0;
    for (const QLatin1StringView part : parts) found += stored.contains(part) ? 1 : 0;
    return found >= 3;
}

}  // namespace

bool IsHash(const QString& stored) { return stored.startsWith(kHashPrefix); }

bool IsUnreadable(const QString& stored) {
    if (stored.isEmpty()) return false;
    return IsHash(stored) ? !isWellFormed(stored) : holdsHashParts(stored);
}

bool Matches(const QString& entry, const QString& stored) {
    if (IsUnreadable(stored)) return false;
    if (!IsHash(stored)) return fw::TextEquals(entry, stored);
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const FoldedSecret secret(entry);
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

QString Hash(const QString& typed) {
    ensureSodium();
    const FoldedSecret secret(typed);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw fw::RuntimeException(QStringLiteral("Not enough memory to protect the password"));
    }
    return QString::fromLatin1(hash);
}

QString StoredForm(const QString& value) {
    // A damaged hash hashed as a clear value would become a password that
    // anyone reading the damaged one could type.
    if (value.isEmpty() || IsHash(value) || IsUnreadable(value)) return value;
    return Hash(value);
}

}  // namespace LaunchPassword
