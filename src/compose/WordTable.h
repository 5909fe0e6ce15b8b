#pragma once

#include <QStringView>

#include <algorithm>
#include <cstring>

#include <vector>

namespace tavrel {

// A yes or no for each word seen, found again in a few nanoseconds: the check
// asks about every word of a text, mostly about the same few hundred. Open
// addressing over the words' UTF-16 text with each word's hash kept beside
// it, so a probe rarely compares text; words are kept until clear().
class WordTable
{
public:
    // The word's UTF-16 text taken eight bytes at a time (the last eight
    // overlapping the ones before, shorter words in two overlapping halves),
    // each step one multiplication, then mixed so that the low bits, which
    // pick the slot, depend on every unit. A few steps per word, where one
    // per unit would hold up cutting a paragraph into words.
    static quint32 hashOf(QStringView word)
    {
        constexpr quint64 k = 0x9E3779B97F4A7C15ull;
        const auto* p = reinterpret_cast<const unsigned char*>(word.utf16());
        const std::size_t bytes = std::size_t(word.size()) * 2;
        quint64 hash = (k ^ bytes) * k;
        if (bytes >= 8) {
            for (std::size_t i = 0; i + 8 < bytes; i += 8)
                hash = (hash ^ load<quint64>(p + i)) * k;
            hash = (hash ^ load<quint64>(p + bytes - 8)) * k;
        } else if (bytes >= 4) {
            hash = (hash ^ load<quint32>(p) ^ (quint64(load<quint32>(p + bytes - 4)) << 32)) * k;
        } else if (bytes > 0) {
            hash = (hash ^ load<quint16>(p)) * k;
        }
        hash ^= hash >> 32;
        hash *= 0x85ebca6bu;
        hash ^= hash >> 29;
        return quint32(hash);
    }

    // The answer kept for the word; nullptr when there is none. The hash is
    // hashOf(word).
    Q_ALWAYS_INLINE const bool* find(QStringView word, quint32 hash) const
    {
        if (m_count == 0)
            return nullptr;
        const Slot& slot = m_slots[slotOf(word, hash)];
        return slot.used ? &slot.value : nullptr;
    }
    const bool* find(QStringView word) const { return find(word, hashOf(word)); }
    void insert(QStringView word, quint32 hash, bool value);
    void insert(QStringView word, bool value) { insert(word, hashOf(word), value); }

    bool isEmpty() const { return m_count == 0; }
    qsizetype size() const { return m_count; }
    void clear();

private:
    // Most words fit in the slot itself, so that finding one touches a single
    // cache line; longer ones are kept whole in m_text.
    static constexpr quint32 kInline = 10;
    // A slot never straddles two cache lines.
    struct alignas(32) Slot
    {
        quint32 hash = 0;
        quint32 offset = 0; // in m_text, for longer words
        quint16 length = 0;
        bool used = false;
        bool value = false;
        char16_t units[kInline] = {};
    };
    const char16_t* unitsOf(const Slot& slot) const
    {
        return slot.length <= kInline ? slot.units : m_text.data() + slot.offset;
    }
    // The slot holding the word, or the free one where it belongs.
    Q_ALWAYS_INLINE std::size_t slotOf(QStringView word, quint32 hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        const auto length = quint32(word.size());
        std::size_t i = hash & mask;
        for (;;) {
            const Slot& slot = m_slots[i];
            if (!slot.used)
                return i;
            if (slot.hash == hash && slot.length == length && sameUnits(unitsOf(slot), word.utf16(), length))
                return i;
            i = (i + 1) & mask;
        }
    }
    // Words are short: a loop over the units would mispredict where it
    // stops, and a call to memcmp costs more than the comparison. Words of
    // two to eight units, nearly all, are compared in four loads of four
    // bytes from each, at places worked out without a branch and
    // overlapping as the length asks; longer ones eight bytes at a time.
    Q_ALWAYS_INLINE static bool sameUnits(const char16_t* a, const char16_t* b, quint32 length)
    {
        const auto* x = reinterpret_cast<const unsigned char*>(a);
        const auto* y = reinterpret_cast<const unsigned char*>(b);
        const std::size_t bytes = std::size_t(length) * 2;
        if (bytes - 4 <= 12) {
            const std::size_t last = bytes - 4;
            const std::size_t second = std::min<std::size_t>(4, last);
            const std::size_t third = bytes >= 8 ? bytes - 8 : 0;
            return ((load<quint32>(x) ^ load<quint32>(y)) | (load<quint32>(x + second) ^ load<quint32>(y + second)) |
                    (load<quint32>(x + third) ^ load<quint32>(y + third)) |
                    (load<quint32>(x + last) ^ load<quint32>(y + last))) == 0;
        }
        if (bytes > 16) {
            std::size_t i = 0;
            for (; i + 16 < bytes; i += 8)
                if (load<quint64>(x + i) != load<quint64>(y + i))
                    return false;
            const std::size_t tail = bytes - 8;
            return ((load<quint64>(x + i) ^ load<quint64>(y + i)) |
                    (load<quint64>(x + tail) ^ load<quint64>(y + tail))) == 0;
        }
        return bytes == 0 || load<quint16>(x) == load<quint16>(y);
    }
    template <typename T> static T load(const unsigned char* p)
    {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    void grow();

    std::vector<Slot> m_slots;
    std::vector<char16_t> m_text;
    qsizetype m_count = 0;
};

} // namespace tavrel
