#include "compose/WordTable.h"

namespace tavrel {

void WordTable::insert(QStringView word, quint32 hash, bool value)
{
    // No word is that long; a run of letters pasted from somewhere that is
    // simply is not remembered.
    if (word.size() > 0xFFFF)
        return;
    // At most half full: probes stay short.
    if (2 * (m_count + 1) > qsizetype(m_slots.size()))
        grow();
    Slot& slot = m_slots[slotOf(word, hash)];
    if (slot.used) {
        slot.value = value;
        return;
    }
    slot.used = true;
    slot.hash = hash;
    slot.length = quint16(word.size());
    slot.value = value;
    const char16_t* units = word.utf16();
    if (word.size() <= kInline) {
        std::copy(units, units + word.size(), slot.units);
    } else {
        slot.offset = quint32(m_text.size());
        m_text.insert(m_text.end(), units, units + word.size());
    }
    ++m_count;
}

void WordTable::clear()
{
    m_slots.clear();
    m_text.clear();
    m_count = 0;
}

void WordTable::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(qMax<std::size_t>(256, old.size() * 2), Slot());
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace tavrel
