# Makes formulas.xls, an Excel 97-2003 workbook whose cells hold formulas
# with the values a spreadsheet program stores beside them, and
# formulas_uncached.xls, the same kind of workbook as xlwt alone writes it.
# Run with Debian's Python: /usr/bin/python3 make_formulas_xls.py
#
# xlwt writes each formula's tokens but computes nothing: the value it
# stores with every formula (bytes 6-13 of the BIFF FORMULA record, 0x0006)
# is the marker of an empty text. A spreadsheet program stores the value it
# computed last. The patch below does what such a program would have done
# for the formulas of this script: it stores the value given with each
# formula, worked out here by hand, in the FORMULA record, as MS-XLS lays it
# out:
#   a number           the 8-byte IEEE double
#   a text             bytes 0xFFFF at 12-13 and type 0 at byte 6, the text
#                      in a STRING record (0x0207) right after the FORMULA
#                      record, going on in CONTINUE records (0x003C) when long
#   TRUE or FALSE      0xFFFF, type 1, the value at byte 8
#   an error           0xFFFF, type 2, the error's code at byte 8
# formulas_uncached.xls is written without the patch.
import datetime
import struct

import xlwt
from xlwt import BIFFRecords, Cell

CACHED = {}  # id(formula) -> (formula, the value it gives)
ERRORS = {"#DIV/0!": 0x07, "#N/A": 0x2A, "#VALUE!": 0x0F}
MAX_RECORD = 8224  # the longest record data of BIFF8


class Error(str):
    pass


def formula(text, value):
    f = xlwt.Formula(text)
    CACHED[id(f)] = (f, value)
    return f


def record(rec_id, data):
    return struct.pack("<2H", rec_id, len(data)) + data


def string_records(text):
    # One flag byte says whether the characters are one byte or two; each
    # CONTINUE record begins with its own.
    wide = any(ord(c) > 0xFF for c in text)
    width = 2 if wide else 1
    encoded = text.encode("utf-16-le" if wide else "latin-1")
    first = (MAX_RECORD - 3) // width * width
    out = record(0x0207, struct.pack("<HB", len(text), 1 if wide else 0) + encoded[:first])
    rest = encoded[first:]
    while rest:
        take = (MAX_RECORD - 1) // width * width
        out += record(0x003C, struct.pack("<B", 1 if wide else 0) + rest[:take])
        rest = rest[take:]
    return out


def cached_result(value):
    if isinstance(value, bool):
        return struct.pack("<BBBBBBH", 1, 0, int(value), 0, 0, 0, 0xFFFF), b""
    if isinstance(value, Error):
        return struct.pack("<BBBBBBH", 2, 0, ERRORS[value], 0, 0, 0, 0xFFFF), b""
    if isinstance(value, str):
        return struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF), string_records(value)
    return struct.pack("<d", float(value)), b""


def biff_data_with_value(self):
    result, after = cached_result(CACHED[id(self.frmla)][1])
    data = struct.pack("<3H", self.rowx, self.colx, self.xf_idx) + result
    data += struct.pack("<HL", self.calc_flags & 3, 0) + self.frmla.rpn()
    return record(BIFFRecords.FormulaRecord._REC_ID, data) + after


def serial(when):
    delta = when - datetime.datetime(1899, 12, 30)
    return delta.days + delta.seconds / 86400


def make_formulas():
    book = xlwt.Workbook(encoding="utf-8")
    when = xlwt.easyxf(num_format_str="DD/MM/YYYY HH:MM")

    kinds = book.add_sheet("Kinds")
    kinds.write(0, 0, "Kind")
    kinds.write(0, 1, "Value")
    rows = [
        ("fraction", formula("1/3", 1 / 3)),
        ("whole", formula("2*3", 6)),
        ("text", formula('"n/"&"a"', "n/a")),
        ("long text", formula('REPT("x",9000)', "x" * 9000)),
        ("true", formula("1<2", True)),
        ("error", formula("1/0", Error("#DIV/0!"))),
        ("date and time", formula("DATE(2026,4,5)+0.5", serial(datetime.datetime(2026, 4, 5, 12)))),
        ("constant FALSE", False),
        ("constant error", 0x2A),  # #N/A; xlwt takes its code, not its text
    ]
    for r, (kind, value) in enumerate(rows, start=1):
        kinds.write(r, 0, kind)
        if kind == "constant error":
            kinds.row(r).set_cell_error(1, value)
        elif kind == "date and time":
            kinds.write(r, 1, value, when)
        else:
            kinds.write(r, 1, value)

    prices = book.add_sheet("PRICES")
    for c, heading in enumerate(["PRODUCT", "CURRENCY", "PRICE", "NOTES"]):
        prices.write(0, c, heading)
    prices.write(1, 0, "Widget")
    prices.write(1, 1, "R")
    prices.write(1, 2, formula("1/3", 1 / 3))
    prices.write(1, 3, "a third")
    prices.write(2, 0, "Gadget")
    prices.write(2, 1, "R")
    prices.write(2, 2, formula("C2*6", 2))

    figures = book.add_sheet("Figures")
    dates = xlwt.easyxf(num_format_str="DD/MM/YYYY")
    for c, heading in enumerate(["Account No", "Invoice Date", "Units", "Unit Price", "Amount"]):
        figures.write(0, c, heading)
    sales = [
        ("1001", datetime.date(2026, 3, 15), 3, 2.5),
        ("1001", datetime.date(2026, 3, 20), 4, 10),
        ("2002", datetime.date(2026, 2, 1), 1, 99.99),
    ]
    for r, (account, day, units, price) in enumerate(sales, start=1):
        figures.write(r, 0, account)
        figures.write(r, 1, day, dates)
        figures.write(r, 2, units)
        figures.write(r, 3, price)
        figures.write(r, 4, formula("C%d*D%d" % (r + 1, r + 1), units * price))

    plain = Cell.FormulaCell.get_biff_data
    Cell.FormulaCell.get_biff_data = biff_data_with_value
    try:
        book.save("formulas.xls")
    finally:
        Cell.FormulaCell.get_biff_data = plain


def make_uncached():
    book = xlwt.Workbook(encoding="utf-8")
    prices = book.add_sheet("PRICES")
    for c, heading in enumerate(["PRODUCT", "CURRENCY", "PRICE", "NOTES"]):
        prices.write(0, c, heading)
    prices.write(1, 0, "Widget")
    prices.write(1, 1, "R")
    prices.write(1, 2, 12.5)
    prices.write(2, 0, "Gadget")
    prices.write(2, 1, "R")
    prices.write(2, 2, xlwt.Formula("1/3"))
    book.save("formulas_uncached.xls")


make_formulas()
make_uncached()
