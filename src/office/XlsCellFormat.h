#pragma once

// The stream in which tavrel-xls-cells hands over what FreeXL read of an
// .xls workbook. FreeXL runs in that process of its own because it does not
// survive every damaged file (it writes past buffers and frees what it never
// allocated); the program reads the stream with XlsCellStream and takes a
// crash of the reader as a damaged workbook.
//
// The reader writes one block for the sheet names, then one for each sheet
// the program asks for. All numbers little-endian. Each block starts with
// the four bytes "TXC1", then
//   sheets: u32 count, then each sheet name as text
//   cells:  u32 rows, u16 columns (the sheet's dimensions), then each cell
//           that holds a value, row by row, left to right:
//           u8 kCell, u32 row, u16 column (both from 0), u8 type, the value
//           (i64 for kInt, an IEEE double for kDouble, text for the others)
// and ends with the byte kEnd. Text is u32 length, then that many bytes of
// UTF-8. This header is plain C++ so that the reader process needs nothing
// but FreeXL.

#include <cstdint>
#include <cstring>
#include <string>

namespace tavrel::xlscells {

inline constexpr char kMagic[4] = {'T', 'X', 'C', '1'};
inline constexpr std::uint8_t kCell = 'C';
inline constexpr std::uint8_t kEnd = 'E';

enum Type : std::uint8_t
{
    kInt = 1,
    kDouble = 2,
    kText = 3,
    kDate = 4,     // "YYYY-MM-DD"
    kDateTime = 5, // "YYYY-MM-DD HH:MM:SS"
    kTime = 6      // "HH:MM:SS"
};

// How the process ends; a crash or any other code means a damaged workbook.
enum Exit : int
{
    kDone = 0,
    kUsage = 1,
    kNotAWorkbook = 2,
    kNoSheet = 3
};

// The longest text the program takes from one cell or sheet name: far above
// the 32,767 characters a spreadsheet cell holds, far below what would hurt.
inline constexpr std::uint32_t kLongestText = 1u << 20;

inline void putU8(std::string& out, std::uint8_t v)
{
    out.push_back(static_cast<char>(v));
}

inline void putU16(std::string& out, std::uint16_t v)
{
    putU8(out, static_cast<std::uint8_t>(v));
    putU8(out, static_cast<std::uint8_t>(v >> 8));
}

inline void putU32(std::string& out, std::uint32_t v)
{
    putU16(out, static_cast<std::uint16_t>(v));
    putU16(out, static_cast<std::uint16_t>(v >> 16));
}

inline void putU64(std::string& out, std::uint64_t v)
{
    putU32(out, static_cast<std::uint32_t>(v));
    putU32(out, static_cast<std::uint32_t>(v >> 32));
}

inline void putDouble(std::string& out, double v)
{
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    putU64(out, bits);
}

// Text longer than kLongestText is cut there (at a character boundary), so
// that the stream never holds what its reader refuses.
inline void putText(std::string& out, const char* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > kLongestText) {
        length = kLongestText;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    putU32(out, static_cast<std::uint32_t>(length));
    out.append(text ? text : "", length);
}

} // namespace tavrel::xlscells
