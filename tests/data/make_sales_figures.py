# Makes sales_figures.xls and sales_figures.xlsx, the same sheet in both
# formats, and sales_styled.xlsx, whose last styled row is the sheet's last.
# Run with Debian's Python: /usr/bin/python3 make_sales_figures.py
import datetime
import openpyxl
import xlwt
from openpyxl.styles import Font

headings = ["Account No", "Invoice Date", 'Amount "R"', "[x]", "", "Units", "units"]
rows = [
    [1001, datetime.date(2026, 3, 15), 100.5, "a", None, 3, "x"],
    ["1001", datetime.date(2026, 1, 2), 20, "b", "note", 4, "y"],
    ["A-7", datetime.date(2025, 12, 31), 7.25, "c", None, 1, "z"],
    [1001, datetime.date(2024, 2, 1), 5, "d", None, 2, "w"],
    [1001, datetime.date(2024, 4, 30), 1, "e", None, 2, "v"],
    [1001, datetime.date(2026, 3, 1), 0.5, "f", None, 1, "u"],
]

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Figures")
dates = xlwt.easyxf(num_format_str="DD/MM/YYYY")
for c, h in enumerate(headings):
    sheet.write(0, c, h)
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row):
        if v is None:
            continue
        sheet.write(r, c, v, dates if isinstance(v, datetime.date) else xlwt.Style.default_style)
book.save("sales_figures.xls")

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Figures"
ws.append(headings)
for row in rows:
    ws.append(row)
for r in range(2, len(rows) + 2):
    ws.cell(row=r, column=2).number_format = "DD/MM/YYYY"
wb.save("sales_figures.xlsx")

ws.cell(row=1048576, column=1).font = Font(bold=True)
wb.save("sales_styled.xlsx")
