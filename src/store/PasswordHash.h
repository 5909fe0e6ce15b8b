#pragma once

#include <QString>

namespace tavrel {

// The administrator password is never stored: only its Argon2id hash.
class PasswordHash
{
public:
    // An encoded Argon2id hash with its own salt and cost; empty on failure.
    static QString hash(const QString& password);
    // True when the password is the one the stored hash was made from; the
    // comparison is exact, so case matters.
    static bool verify(const QString& storedHash, const QString& password);
};

} // namespace tavrel
