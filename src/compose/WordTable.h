#pragma once

#include <QStringView>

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
    static quint32 hashOf(QStringView word)
    {
        // Four UTF-16 units per multiplication: a word takes two or three.
        const auto* units = word.utf16();
        qsizetype left = word.size();
        quint64 h = quint64(left) * 0x9e3779b97f4a7c15ull;
        for (; left >= 4; left -= 4, units += 4) {
            quint64 chunk;
            std::memcpy(&chunk, units, sizeof chunk);
            h = (h ^ chunk) * 0xff51afd7ed558ccdull;
            h ^= h >> 29;
        }
        if (left > 0) {
            quint64 chunk = units[0];
            if (left > 1)
                chunk |= quint64(units[1]) << 16;
            if (left > 2)
                chunk |= quint64(units[2]) << 32;
            h = (h ^ chunk) * 0xff51afd7ed558ccdull;
        }
        // The low bits pick the slot: they must depend on every unit.
        h ^= h >> 32;
        h *= 0xc4ceb9fe1a85ec53ull;
        return quint32(h >> 32);
    }

    // The answer kept for the word; nullptr when there is none. The hash is
    // hashOf(word).
    const bool* find(QStringView word, quint32 hash) const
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
    struct Slot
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
    std::size_t slotOf(QStringView word, quint32 hash) const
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
    // Words are short: a plain loop beats a call to memcmp.
    static bool sameUnits(const char16_t* a, const char16_t* b, quint32 length)
    {
        for (quint32 i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    void grow();

    std::vector<Slot> m_slots;
    std::vector<char16_t> m_text;
    qsizetype m_count = 0;
};

} // namespace tavrel
