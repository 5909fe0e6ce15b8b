// tavrel-xls-cells: reads an .xls (97-2003) workbook with FreeXL and writes
// what it found to standard output in the stream XlsCellFormat.h describes.
//
//   tavrel-xls-cells FILE
//
// writes the names of the sheets, then for each line read from standard
// input (a sheet's index, from 0) the cells of that sheet, and ends when
// standard input ends. FreeXL reads the whole workbook when it opens it, so
// one process serves every sheet the program reads of it.
//
// FreeXL runs here, in a process of its own, because a damaged workbook can
// make it write past its buffers; then only this process ends, and the
// program says the workbook is damaged. The process ends with _exit(): it
// holds nothing that needs tidying, and a damaged file may have left FreeXL
// with blocks it can no longer free.

#include "office/XlsCellFormat.h"

#include <freexl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tavrel::xlscells;

namespace {

// The most rows any spreadsheet program makes; a larger claim is damage.
constexpr unsigned int kLastRow = 1048576;

// Writes what out holds and empties it; a reader that went away (it had
// all it wanted) ends the process.
void flush(std::string& out)
{
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + written, out.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(kDone);
        written += static_cast<std::size_t>(n);
    }
    out.clear();
}

void writeSheets(const void* book, std::string& out)
{
    unsigned int count = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    std::string names;
    std::uint32_t found = 0;
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(book, static_cast<unsigned short>(i), &name) == FREEXL_OK && name) {
            putText(names, name);
            ++found;
        }
    }
    putU32(out, found);
    out += names;
}

bool writeCells(const void* book, unsigned short index, std::string& out)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
        return false;
    if (rows > kLastRow)
        rows = kLastRow;
    putU32(out, rows);
    putU16(out, columns);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(book, r, c, &value) != FREEXL_OK)
                continue;
            std::uint8_t type = 0;
            switch (value.type) {
            case FREEXL_CELL_INT:
                type = kInt;
                break;
            case FREEXL_CELL_DOUBLE:
                type = kDouble;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                type = kText;
                break;
            case FREEXL_CELL_DATE:
                type = kDate;
                break;
            case FREEXL_CELL_DATETIME:
                type = kDateTime;
                break;
            case FREEXL_CELL_TIME:
                type = kTime;
                break;
            default:
                continue;
            }
            putU8(out, kCell);
            putU32(out, r);
            putU16(out, c);
            putU8(out, type);
            if (type == kInt)
                putU64(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(value.value.int_value)));
            else if (type == kDouble)
                putDouble(out, value.value.double_value);
            else
                putText(out, value.value.text_value);
        }
        if (out.size() >= 64 * 1024)
            flush(out);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE, then sheet indexes on standard input\n", argv[0]);
        return kUsage;
    }
    const void* book = nullptr;
    if (freexl_open(argv[1], &book) != FREEXL_OK)
        _exit(kNotAWorkbook);
    std::string out(kMagic, sizeof kMagic);
    writeSheets(book, out);
    putU8(out, kEnd);
    flush(out);
    char line[32];
    while (std::fgets(line, sizeof line, stdin)) {
        char* end = nullptr;
        const long index = std::strtol(line, &end, 10);
        if (end == line || (*end != '\n' && *end != '\0') || index < 0 || index > 65535)
            _exit(kUsage);
        out.assign(kMagic, sizeof kMagic);
        if (!writeCells(book, static_cast<unsigned short>(index), out))
            _exit(kNoSheet);
        putU8(out, kEnd);
        flush(out);
    }
    _exit(kDone);
}
