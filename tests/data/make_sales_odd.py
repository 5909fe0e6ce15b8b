# Makes sales_odd.xlsx, sales figures with cells unlike the rest of their
# column: a text among the amounts and spreadsheet errors among the margins
# (sheet Figures), and an error in the date column (Bad date) and in the
# account column (Bad account).
# Run with Debian's Python: /usr/bin/python3 make_sales_odd.py
import datetime
import openpyxl

HEADINGS = ["Account No", "Invoice Date", "Amount", "Margin", "Region"]


def add_sheet(wb, title, rows):
    ws = wb.create_sheet(title)
    ws.append(HEADINGS)
    for row in rows:
        ws.append(row)  # openpyxl writes "#DIV/0!" and the like as error cells
    for r in range(2, len(rows) + 2):
        ws.cell(row=r, column=2).number_format = "DD/MM/YYYY"


wb = openpyxl.Workbook()
wb.remove(wb.active)
add_sheet(wb, "Figures", [
    ["1001", datetime.date(2026, 3, 1), 10.5, 0.2, "North"],
    ["1001", datetime.date(2026, 3, 2), 20, "#DIV/0!", "North"],
    ["1001", datetime.date(2026, 3, 3), "n/a", 0.3, "South"],
    ["2002", datetime.date(2026, 3, 4), 12, "#N/A", "South"],
])
add_sheet(wb, "Bad date", [
    ["1001", datetime.date(2026, 3, 1), 10.5, 0.2, "North"],
    ["1001", "#N/A", 20, 0.1, "North"],
])
add_sheet(wb, "Bad account", [
    ["#REF!", datetime.date(2026, 3, 1), 10.5, 0.2, "North"],
])
wb.save("sales_odd.xlsx")
