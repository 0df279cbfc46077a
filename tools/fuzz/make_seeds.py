#!/usr/bin/python3
"""Writes small seed files for the office fuzz targets into tools/fuzz/corpus/<word|workbook>/:
nesting at and past the readers' depth limit, one picture shown many times, a picture that
states a huge size, and odd zip layouts (stored entries, a part twice, folder entries, names
that climb out of the package). Run it with /usr/bin/python3; the files are committed.
"""
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def png(width, height, data=None):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    if data is None:
        data = zlib.compress(b"".join(b"\x00" + b"\x10\x20\x30" * width for _ in range(height)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def document(body):
    return '<w:document %s %s %s><w:body>%s</w:body></w:document>' % (W, R, A, body)


def table(cells):
    return "<w:tbl><w:tr>%s</w:tr></w:tbl>" % "".join("<w:tc>%s</w:tc>" % c for c in cells)


def picture_run(rel_id):
    return '<w:r><w:drawing><a:blip r:embed="%s"/></w:drawing></w:r>' % rel_id


def rels(targets):
    return ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s'
            '</Relationships>' % "".join('<Relationship Id="%s" Type="%s/image" Target="%s"/>' % (i, REL, t)
                                         for i, t in targets))


def write(path, entries, compression=zipfile.ZIP_DEFLATED):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", compression) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name) if name.endswith("/") else name, data)


def word(name, entries, **kwargs):
    write(os.path.join(HERE, "corpus", "word", name), entries, **kwargs)


def main():
    nested = lambda depth, inner: "<w:customXml>" * depth + inner + "</w:customXml>" * depth
    word("nesting-past-limit.docx", [("word/document.xml", document(nested(300, table(["<w:p/>"]))))])
    deep_tables = "<w:p/>"
    for _ in range(80):  # 240 levels: inside the limit, every level read by the cell reader
        deep_tables = "<w:tbl><w:tr><w:tc>%s</w:tc></w:tr></w:tbl>" % deep_tables
    word("nesting-80-tables.docx", [("word/document.xml", document(deep_tables))])
    many = "<w:p>%s</w:p>" % (picture_run("rId1") * 60)
    word("picture-shown-60-times.docx", [("word/document.xml", document(table([many, many]))),
                                         ("word/_rels/document.xml.rels", rels([("rId1", "media/a.png")])),
                                         ("word/media/a.png", png(3, 2))])
    # The header states 30000 x 30000; the data is a few bytes.
    word("picture-states-huge-size.docx", [("word/document.xml", document(table(["<w:p>%s</w:p>" % picture_run("rId1")]))),
                                           ("word/_rels/document.xml.rels", rels([("rId1", "media/a.png")])),
                                           ("word/media/a.png", png(30000, 30000, zlib.compress(b"\x00" * 64)))])
    plain = document(table(["<w:p><w:r><w:t>x</w:t></w:r></w:p>"]))
    word("zip-stored-entries.docx", [("word/document.xml", plain)], compression=zipfile.ZIP_STORED)
    word("zip-part-twice.docx", [("word/document.xml", plain), ("word/document.xml", document(""))])
    word("zip-folders-and-climbing-names.docx", [("word/", b""), ("word/media/", b""), ("word/document.xml", plain),
                                                 ("word/_rels/document.xml.rels", rels([("rId1", "../../../etc/passwd")])),
                                                 ("../outside.xml", b"<x/>")])
    sheet = ('<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="inlineStr"><is>%s</is></c></row>'
             '<row r="1048576"><c r="XFD1048576"><v>1</v></c></row></sheetData></worksheet>'
             % (S, "<r>" * 300 + "</r>" * 300))
    write(os.path.join(HERE, "corpus", "workbook", "nesting-in-a-cell.xlsx"), [
        ("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="A" sheetId="1" r:id="rId1"/>'
                            '</sheets></workbook>' % (S, REL)),
        ("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                                       '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/a.xml"/>'
                                       '</Relationships>' % REL),
        ("xl/worksheets/a.xml", sheet)])


if __name__ == "__main__":
    main()
