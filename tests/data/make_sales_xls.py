# Makes sales.xls, the Excel 97-2003 fixture of the workbook reader tests.
# Run with Debian's Python: /usr/bin/python3 make_sales_xls.py
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
notes = book.add_sheet("Notes")
notes.write(0, 0, "Figures exported from the accounts system")
sheet = book.add_sheet("SALES")
dates = xlwt.easyxf(num_format_str="DD/MM/YYYY")
for col, heading in enumerate(["ACCOUNT", "DATE", "PRODUCT", "UNITS", "VALUE"]):
    sheet.write(0, col, heading)
rows = [
    ("AC100001", datetime.date(2026, 1, 15), "Dispenser 200", 12, 359.4),
    ("AC100002", datetime.date(2026, 2, 3), "Hand Soap Müller", 40, 88.0),
    ("0113 496", datetime.date(2025, 12, 31), "Floor Care", 3, 1250.75),
]
for r, row in enumerate(rows, start=1):
    sheet.write(r, 0, row[0])
    sheet.write(r, 1, row[1], dates)
    sheet.write(r, 2, row[2])
    sheet.write(r, 3, row[3])
    sheet.write(r, 4, row[4])
book.save("sales.xls")
