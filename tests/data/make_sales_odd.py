# Makes sales_odd.xlsx, sales figures with cells unlike the rest of their
# column: a text among the amounts.
# Run with Debian's Python: /usr/bin/python3 make_sales_odd.py
import datetime
import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Figures"
ws.append(["Account No", "Invoice Date", "Amount", "Margin", "Region"])
rows = [
    ["1001", datetime.date(2026, 3, 1), 10.5, 0.2, "North"],
    ["1001", datetime.date(2026, 3, 2), 20, 0.25, "North"],
    ["1001", datetime.date(2026, 3, 3), "n/a", 0.3, "South"],
    ["2002", datetime.date(2026, 3, 4), 12, 0.1, "South"],
]
for row in rows:
    ws.append(row)
for r in range(2, len(rows) + 2):
    ws.cell(row=r, column=2).number_format = "DD/MM/YYYY"
wb.save("sales_odd.xlsx")
