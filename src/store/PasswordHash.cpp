/*
 * Wraps libsodium's Argon2id password hashing. hash returns an encoded string that carries its own
 * salt and cost, and verify checks a password against such a string; both first make sure
 * libsodium has been initialised.
 */
#include "store/PasswordHash.h"

#include <sodium.h>

namespace tavrel {

namespace {
bool sodiumReady()
{
    // The static local runs sodium_init once, on first use; a failure is remembered, so every
    // later call returns empty or false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString PasswordHash::hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    // The encoded hash is ASCII, so Latin-1 keeps it byte for byte.
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& storedHash, const QString& password)
{
    if (!sodiumReady() || storedHash.isEmpty())
        return false;
    const QByteArray encoded = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace tavrel
