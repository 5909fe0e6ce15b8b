# Makes times.xls, the Excel 97-2003 fixture with dates, date-times, times
# and empty rows for the workbook reader tests.
# Run with Debian's Python: /usr/bin/python3 make_times_xls.py
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Visits")
when = xlwt.easyxf(num_format_str="DD/MM/YYYY HH:MM:SS")
time = xlwt.easyxf(num_format_str="HH:MM")
shaded = xlwt.easyxf("pattern: pattern solid, fore_colour yellow")
for col, heading in enumerate(["Company", "Visited", "At"]):
    sheet.write(0, col, heading)
sheet.write(1, 0, "Acme Ltd")
sheet.write(1, 1, datetime.datetime(2026, 3, 4, 9, 30, 15), when)
sheet.write(1, 2, datetime.time(14, 5), time)
sheet.write(2, 0, "Birch Foods")
sheet.write(2, 1, datetime.datetime(2026, 3, 5), when)
# Styled cells without values, as formatting whole columns leaves them.
for row in range(3, 9):
    sheet.write(row, 1, None, shaded)
sheet.write(9, 0, "Cobalt Mining")
sheet.write(20000, 0, None, shaded)
book.save("times.xls")
