#!/usr/bin/env python3
"""Makes workbooks with openpyxl and XlsxWriter (Debian's python3-openpyxl and
python3-xlsxwriter), and with LibreOffice from a CSV file when soffice is
installed, for the XLSX reader's tests. Every book holds the same
"Phasing" sheet (see phasing_cells below); the files are committed and none
of these tools is a build dependency."""
import csv
import datetime
import os
import shutil
import subprocess
import tempfile

os.chdir(os.path.dirname(os.path.abspath(__file__)))

# The "Phasing" sheet: (cell, value). Strings, numbers and a date; row 3
# zone headings; a sparse cell far below.
phasing_cells = [
    ("A1", "Phasing plan"),
    ("C2", "North"), ("D2", "South & East"), ("E2", "Caf\u00e9 \u00fc"), ("G2", "Line1\nLine2"),
    ("C3", "Zone 1"), ("D3", "Zone 2"), ("E3", "Z3"), ("F3", "4"), ("G3", 5), ("H3", "6/7"),
    ("A5", "Zone 2"),
    ("A6", "Stage 1"), ("C6", "A"), ("D6", "e"),
    ("A7", "Stage 2"), ("E7", " E "),
    ("B10", 42), ("B11", 2.5), ("B12", -3), ("B13", datetime.date(2024, 3, 5)),
    ("D1000", "far"),
]


def openpyxl_book():
    import openpyxl
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notes"
    phasing = wb.create_sheet("Phasing")
    wb.create_sheet("Empty")
    for ref, value in phasing_cells:
        phasing[ref] = value
    notes["A1"] = "notes"
    notes["B2"] = 7
    # A formula openpyxl stores without a result: it reads as empty.
    notes["C3"] = "=B2*2"
    wb.save("openpyxl.xlsx")


def xlsxwriter_book():
    import xlsxwriter
    wb = xlsxwriter.Workbook("xlsxwriter.xlsx")
    notes = wb.add_worksheet("Notes")
    phasing = wb.add_worksheet("Phasing")
    wb.add_worksheet("Empty")
    date_format = wb.add_format({"num_format": "yyyy-mm-dd"})
    bold = wb.add_format({"bold": True})
    for ref, value in phasing_cells:
        if isinstance(value, datetime.date):
            phasing.write_datetime(ref, datetime.datetime(value.year, value.month, value.day), date_format)
        elif isinstance(value, str):
            phasing.write_string(ref, value)
        else:
            phasing.write_number(ref, value)
    notes.write("A1", "notes")
    notes.write("B2", 7)
    # Formulas with their results stored: a number and a text.
    notes.write_formula("C3", "=B2*2", None, 14)
    notes.write_formula("C4", '="a"&"b"', None, "ab")
    notes.write_rich_string("C5", "Zone ", bold, "9")
    notes.write_boolean("C6", True)
    wb.close()


def libreoffice_book():
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("soffice not found: libreoffice.xlsx left as it is")
        return
    with tempfile.TemporaryDirectory() as folder:
        rows = {}
        for ref, value in phasing_cells:
            col = ord(ref[0]) - ord("A")
            row = int(ref[1:]) - 1
            if isinstance(value, datetime.date):
                value = value.isoformat()
            rows.setdefault(row, {})[col] = value
        csv_path = os.path.join(folder, "Phasing.csv")
        with open(csv_path, "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f)
            for r in range(max(rows) + 1):
                cells = rows.get(r, {})
                writer.writerow([cells.get(c, "") for c in range(max(cells) + 1 if cells else 0)])
        # Column H as text: Calc would take 6/7 for a date.
        subprocess.run([soffice, "--headless", "--infilter=CSV:44,34,76,1,8/2", "--convert-to", "xlsx:Calc MS Excel 2007 XML",
                        "--outdir", folder, csv_path], check=True, env=dict(os.environ, HOME=folder))
        shutil.copy(os.path.join(folder, "Phasing.xlsx"), "libreoffice.xlsx")


openpyxl_book()
xlsxwriter_book()
libreoffice_book()
