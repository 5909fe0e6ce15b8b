# Writes the .xls sales sheet of the benchmark: ROWS rows x 12 columns, the
# same layout as its .xlsx sheet. Run with Debian's Python (xlwt):
# /usr/bin/python3 make_sales_xls.py PATH ROWS
import datetime
import sys

import xlwt

path, rows = sys.argv[1], int(sys.argv[2])
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sales")
dates = xlwt.easyxf(num_format_str="DD/MM/YYYY")
sheet.write(0, 0, "Account")
sheet.write(0, 1, "Invoice Date")
for c in range(2, 12):
    sheet.write(0, c, "Column %d" % (c + 1))
first = datetime.date(2023, 1, 1)
for n in range(rows):
    r = n + 1
    sheet.write(r, 0, 1000 + (n * 37) % 2000)
    sheet.write(r, 1, first + datetime.timedelta(days=n % 1100), dates)
    for c in range(2, 12):
        sheet.write(r, c, "Item %d" % ((n + c) % 500) if c % 3 == 0 else (n % 1000) * 0.5 + c)
book.save(path)
