#!/usr/bin/python3
"""The peer of bench_import: python-docx reads every cell's text of every table and the bytes
of every picture the document holds, and prints how many it read.

usage: /usr/bin/python3 read_document.py DOCUMENT.docx
"""
import sys

import docx
from docx.oxml.ns import qn
from docx.table import _Cell


def main(path):
    d = docx.Document(path)
    cells = characters = pictures = picture_bytes = 0
    for table in d.tables:
        # The row's cells straight from the XML: Row.cells works out the whole grid on every call,
        # which would make the peer quadratic in the rows.
        for tr in table._tbl.tr_lst:
            for cell in (_Cell(tc, table) for tc in tr.tc_lst):
                cells += 1
                characters += len(cell.text)
                for blip in cell._tc.iter(qn("a:blip")):
                    part = d.part.related_parts[blip.get(qn("r:embed"))]
                    pictures += 1
                    picture_bytes += len(part.blob)
    print("cells %d, characters %d, pictures %d (%d bytes)" % (cells, characters, pictures, picture_bytes))


if __name__ == "__main__":
    main(sys.argv[1])
