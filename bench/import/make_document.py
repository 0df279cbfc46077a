#!/usr/bin/python3
"""Writes the benchmark's test document: a header table and 300 questions of four answers,
with 30 pictures (PNG, 64 x 48, every tenth question; half of them in an answer instead).

usage: /usr/bin/python3 make_document.py OUT.docx
"""
import io
import struct
import sys
import zlib

import docx
from docx.shared import Pt


def png(width, height, seed):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(
        b"\x00" + b"".join(bytes(((x * 7 + seed) % 256, (y * 5) % 256, (seed * 13) % 256)) for x in range(width))
        for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main(path):
    d = docx.Document()
    h = d.add_table(rows=3, cols=2)
    for row, (label, value) in enumerate((("Название", "Тест для замера"), ("Вопросов", "40"), ("Время", "60"))):
        h.cell(row, 0).text = label
        h.cell(row, 1).text = value
    q = d.add_table(rows=301, cols=3)
    for column, text in enumerate(("Группа", "Вопрос", "Ответы")):
        q.cell(0, column).text = text
    for n in range(1, 301):
        cells = q.rows[n].cells
        cells[0].text = "%d." % (n % 40)
        p = cells[1].paragraphs[0]
        p.add_run("Вопрос номер %d: какое из утверждений о предмете раздела %d верно? " % (n, n % 12))
        picture_in_answer = n % 20 == 0
        if n % 10 == 0 and not picture_in_answer:
            p.add_run().add_picture(io.BytesIO(png(64, 48, n)), width=Pt(48))
            p.add_run(" (см. рисунок)")
        cells[1].add_paragraph("Выберите один ответ.")
        answers = cells[2]
        for k in range(4):
            text = ("+" if k == n % 4 else "") + "Ответ %d на вопрос %d, достаточно длинный текст;" % (k + 1, n)
            p = answers.paragraphs[0] if k == 0 else answers.add_paragraph()
            p.add_run(text)
            if picture_in_answer and k == 1:
                p.add_run().add_picture(io.BytesIO(png(64, 48, n)), width=Pt(48))
    d.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
