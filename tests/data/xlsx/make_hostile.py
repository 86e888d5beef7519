#!/usr/bin/env python3
"""Makes crafted, hostile workbooks with Python's zipfile for the XLSX
reader's tests: each must be refused in bounded time and memory. The files
are committed; Python 3 is not a build dependency."""
import os
import zipfile
import zlib

os.chdir(os.path.dirname(os.path.abspath(__file__)))

NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?><workbook %s><sheets>'
            '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>' % NS)
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships '
        'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')


def sheet(rows, ref=None):
    dimension = '<dimension ref="%s"/>' % ref if ref else ''
    return '<?xml version="1.0" encoding="UTF-8"?><worksheet %s>%s<sheetData>%s</sheetData></worksheet>' % (
        NS, dimension, rows)


def write(name, sheet_bytes, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(name, 'w', method) as z:
        z.writestr('xl/workbook.xml', WORKBOOK)
        z.writestr('xl/_rels/workbook.xml.rels', RELS)
        z.writestr('xl/worksheets/sheet1.xml', sheet_bytes)


# A sheet part that inflates to 300 MiB of blanks after its first cell.
with zipfile.ZipFile('deflate_bomb.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', WORKBOOK)
    z.writestr('xl/_rels/workbook.xml.rels', RELS)
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as member:
        member.write(sheet('<row r="1"><c r="A1"><v>1</v></c></row>')[:-len('</sheetData></worksheet>')].encode())
        block = b' ' * (1 << 20)
        for _ in range(300):
            member.write(block)
        member.write(b'</sheetData></worksheet>')

# A stored sheet whose bytes no longer match their CRC-32.
write('crc_mismatch.xlsx', sheet('<row r="1"><c r="A1"><v>1</v></c></row>'), zipfile.ZIP_STORED)
with open('crc_mismatch.xlsx', 'r+b') as f:
    data = f.read()
    at = data.index(b'<sheetData>')
    f.seek(at + 1)
    f.write(b'S')

# A workbook cut in half: no central directory.
write('truncated.xlsx', sheet('<row r="1"><c r="A1"><v>1</v></c></row>'))
with open('truncated.xlsx', 'r+b') as f:
    data = f.read()
    f.seek(0)
    f.truncate()
    f.write(data[:len(data) // 2])

# Nine levels of ten entity references each: a billion "lol"s if expanded.
entities = '<!ENTITY l0 "lol">' + ''.join(
    '<!ENTITY l%d "%s">' % (i, ('&l%d;' % (i - 1)) * 10) for i in range(1, 10))
write('entity_expansion.xlsx',
      '<?xml version="1.0"?><!DOCTYPE worksheet [%s]><worksheet %s><sheetData><row r="1">'
      '<c r="A1" t="inlineStr"><is><t>&l9;</t></is></c></row></sheetData></worksheet>' % (entities, NS))

# A dimension naming every cell a sheet may have.
write('oversize_dimension.xlsx', sheet('<row r="1"><c r="A1"><v>1</v></c></row>', 'A1:XFD1048576'))
