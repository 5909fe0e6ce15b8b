# Makes the seed files of the fuzz targets that tests/data does not give.
# Run from this folder with Debian's Python (openpyxl, xlwt):
#   /usr/bin/python3 make_seeds.py
# Each package is also kept with its parts stored uncompressed ("-stored"),
# so that a fuzzer's changes reach the XML rather than the deflate stream.
import datetime
import os
import shutil
import subprocess
import zipfile

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "tests", "data")
LETTERHEAD = os.path.join(HERE, "..", "..", "data", "letterhead")


def out(target, name):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def stored(source, target, name):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(out(target, name), "w", zipfile.ZIP_STORED) as zout:
        for info in zin.infolist():
            zout.writestr(info.filename, zin.read(info.filename))


def copy(name, target):
    shutil.copy(os.path.join(TESTS, name), out(target, name))


# A workbook of every kind of cell, over two sheets.
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "PRICES"
sheet.append(["PRODUCT", "CURRENCY", "PRICE", "NOTES"])
sheet.append(["Dispenser 200", "EUR", 29.95, "shared text"])
sheet.append(["Hand Soap", "GBP", 12, datetime.date(2026, 1, 15)])
sheet.append(["Floor Care", "USD", "1,250.75", datetime.datetime(2026, 2, 3, 9, 30)])
sheet.append(["Gloves", "EUR", True, datetime.time(14, 5)])
sheet.append(["Gloves", "EUR", True, datetime.time(14, 5)])
sheet.append([None, None, None, None])
sheet.append(["Total", None, "=SUM(C2:C4)", "#DIV/0!"])
sheet.merge_cells("A9:B9")
sheet["A9"] = "merged"
other = book.create_sheet("COMPETITION")
other.append(["COMPETITOR'S PRODUCT", "COMPETITOR'S NAME", "EQUIVALENT"])
other.append(["Seife Extra", "Müller AG", "Hand Soap"])
other.append(["Shine 2000", "Brillo Ltd", "=PRICES!A4"])
book.save(out("fuzz_xlsx_reader", "kinds.xlsx"))
stored(out("fuzz_xlsx_reader", "kinds.xlsx"), "fuzz_xlsx_reader", "kinds-stored.xlsx")
for name in ("competition_error.xlsx", "sales_odd.xlsx", "sales_styled.xlsx"):
    copy(name, "fuzz_xlsx_reader")

# The same kinds in a 97-2003 workbook.
xls = xlwt.Workbook(encoding="utf-8")
prices = xls.add_sheet("PRICES")
for col, heading in enumerate(["PRODUCT", "CURRENCY", "PRICE", "NOTES"]):
    prices.write(0, col, heading)
prices.write(1, 0, "Dispenser 200")
prices.write(1, 1, "EUR")
prices.write(1, 2, 29.95)
prices.write(2, 0, "Hand Soap")
prices.write(2, 2, 12)
prices.write(2, 3, datetime.date(2026, 1, 15), xlwt.easyxf(num_format_str="DD.MM.YYYY"))
prices.write(3, 0, "Floor Care")
prices.write(3, 2, xlwt.Formula("C2+C3"))
prices.write(4, 0, True)
prices.write(4, 2, xlwt.Formula("1/0"))
prices.write_merge(5, 5, 0, 1, "merged")
comp = xls.add_sheet("COMPETITION")
for col, heading in enumerate(["COMPETITOR'S PRODUCT", "COMPETITOR'S NAME", "EQUIVALENT"]):
    comp.write(0, col, heading)
comp.write(1, 0, "Seife Extra")
comp.write(1, 1, "Müller AG")
comp.write(1, 2, "Hand Soap")
xls.save(out("fuzz_xls_reader", "kinds.xls"))
for name in ("competition.xls", "formulas.xls", "formulas_uncached.xls", "times.xls"):
    copy(name, "fuzz_xls_reader")
# The same workbooks the whole way through FreeXL's process.
for name in sorted(os.listdir(os.path.join(HERE, "fuzz_xls_reader"))):
    shutil.copy(out("fuzz_xls_reader", name), out("fuzz_xls_workbook", name))

# What that process writes for each of them: the first byte says which
# block is read (1 the sheet names, 0 the cells of the first sheet, which
# follow the names). Needs a built reader.
READER = os.path.join(HERE, "..", "..", "build", "libexec", "tavrel-xls-cells")
if os.access(READER, os.X_OK):
    for name in sorted(os.listdir(os.path.join(HERE, "fuzz_xls_reader"))):
        written = subprocess.run([READER, out("fuzz_xls_reader", name)], input=b"0\n", check=True,
                                 capture_output=True).stdout
        cells = written.index(b"TXC1", 4)
        stem = os.path.splitext(name)[0]
        for suffix, block in (("-sheets", b"\x01" + written[:cells]), ("-cells", b"\x00" + written[cells:])):
            with open(out("fuzz_xls_cell_stream", stem + suffix), "wb") as f:
                f.write(block)
else:
    print("no " + READER + ": the seeds of fuzz_xls_cell_stream are left as they are")

# The imports: their own sheets (an .xls goes to FreeXL's process, which
# fuzz_xls_workbook covers).
shutil.copy(out("fuzz_xlsx_reader", "kinds-stored.xlsx"), out("fuzz_sheet_import", "kinds-stored.xlsx"))
for name in ("competition_error.xlsx", "sales_figures.xlsx", "sales_odd.xlsx"):
    copy(name, "fuzz_sheet_import")

# The telephone log: its headings and calls, a formula, a merged cell, a
# filter and a second sheet that refers to the first.
log = openpyxl.Workbook()
calls = log.active
calls.title = "Calls"
calls.append(["DATE", "NUMBER", "NAME", "COMPANY"])
calls.append([datetime.datetime(2026, 3, 3, 16, 2), "0113 496 0001", "Bob Example", "Example Ltd"])
calls.append([datetime.datetime(2026, 3, 2, 8, 41), "0113 496 0002", "Cy Example", None])
calls["E2"] = "=LEN(C2)"
calls.merge_cells("F2:G3")
calls.auto_filter.ref = "A1:D3"
summary = log.create_sheet("Summary")
summary["A1"] = "=COUNTA(Calls!A2:A100)"
summary["A2"] = "=Calls!B2"
log.save(out("fuzz_row_insert", "BCTelephone.xlsx"))
stored(out("fuzz_row_insert", "BCTelephone.xlsx"), "fuzz_row_insert", "BCTelephone-stored.xlsx")
copy("sales_styled.xlsx", "fuzz_row_insert")

# The letterhead the program delivers, and the smallest document that is
# still a letterhead.
with zipfile.ZipFile(out("fuzz_letterhead", "Letterhead.docx"), "w", zipfile.ZIP_DEFLATED) as docx:
    for root, _, files in os.walk(LETTERHEAD):
        for name in sorted(files):
            path = os.path.join(root, name)
            docx.write(path, os.path.relpath(path, LETTERHEAD))
stored(out("fuzz_letterhead", "Letterhead.docx"), "fuzz_letterhead", "Letterhead-stored.docx")
with zipfile.ZipFile(out("fuzz_letterhead", "bare.docx"), "w", zipfile.ZIP_STORED) as docx:
    docx.writestr("word/document.xml",
                  '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                  "<w:body><w:p/><w:sectPr/></w:body></w:document>")

# Stored call reports: as the composer keeps them, older markup, plain text.
reports = {
    "kept.html": '<p align="center"><span style="font-family:\'Arial\';font-size:14pt;font-weight:bold">'
                 "Visit</span></p><p><br></p><p>Met <span style=\"font-style:italic;text-decoration:underline\">"
                 "Ms Example</span><br>about the order &amp; prices.</p>",
    "blanks.html": '<body style="white-space:pre-wrap"><p>two  blanks   here</p><p align="right"><br></p></body>',
    "qt.html": '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN"><html><head><style type="text/css">'
               "p { white-space: pre-wrap; }</style></head><body style=\" font-family:'Sans'; font-size:9pt;\">"
               '<p style="margin-top:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:20pt;'
               ' color:#ff0000;">Red</span><sup>2</sup></p><table border="1"><tr><td>a</td><td>b</td></tr>'
               "</table><ul><li>one</li></ul><img src=\"x.png\"></body></html>",
    "plain.txt": "Called about the order.\nDelivery next week,\n\n\tprices as agreed.\n",
}
for name, text in reports.items():
    with open(out("fuzz_report_text", name), "w", encoding="utf-8") as f:
        f.write(text)
