# Makes the competitor product import fixtures. Run with Debian's Python:
#   /usr/bin/python3 make_competition_fixtures.py
# competition_error.xlsx: 20 products, the equivalent of sheet row 17 is the
#   spreadsheet error #N/A.
# competition.xls: an Excel 97-2003 workbook with a notes sheet first, then
#   COMPETITION in another heading order with an extra column and a duplicate.
import openpyxl
import xlwt

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "COMPETITION"
sheet.append(["COMPETITOR'S PRODUCT", "COMPETITOR'S NAME", "EQUIVALENT"])
for n in range(2, 22):
    sheet.append(["Product %d" % n, "Rival %d" % n, "Ours %d" % n])
sheet["C17"] = "#N/A"
book.save("competition_error.xlsx")

xls = xlwt.Workbook(encoding="utf-8")
notes = xls.add_sheet("Notes")
notes.write(0, 0, "Prices from the trade fair")
comp = xls.add_sheet("Competition")
for col, heading in enumerate(["Equivalent", "Remarks", "Competitor's Name", "Competitor's Product"]):
    comp.write(0, col, heading)
rows = [
    ("Hand Soap 500", "cheaper", "Müller AG", "Seife Extra"),
    ("Floor Care", "", "Brillo Ltd", "Shine 2000"),
    ("Hand Soap 500", "again", "Müller AG", "Seife Extra"),
]
for r, row in enumerate(rows, start=1):
    for c, value in enumerate(row):
        comp.write(r, c, value)
xls.save("competition.xls")
