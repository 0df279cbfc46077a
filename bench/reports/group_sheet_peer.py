#!/usr/bin/python3
"""The peer of bench_group_sheet: openpyxl loads the group-sheet template, writes the cells the
report engine writes for STUDENTS students x DISCIPLINES disciplines (the same values, the same
places, the footers' formulas), and saves. Usage: group_sheet_peer.py TEMPLATE OUT STUDENTS DISCIPLINES
"""
import datetime
import sys

from openpyxl import load_workbook


def student(i):
    return "Город %d" % (i % 7), "Фамилия%d Имя Отчество" % i


def discipline(i, j):
    marks = [2, 3, 4, 5, None]
    pass_fail = j % 4 == 0
    mark = marks[(i + j) % 5]
    if pass_fail and mark is not None and mark > 2:
        mark = "зач"
    return (j // 3 + 1, "Дисциплина %d" % j, "зачет" if pass_fail else "экзамен",
            "К/р" if j % 5 == 0 else None, mark if not isinstance(mark, int) else str(mark))


def main():
    template, out, students, disciplines = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    book = load_workbook(template)
    sheet = book.worksheets[0]
    # Column A (the control column) goes; openpyxl leaves the merged cells behind, so they are
    # merged again where they now are.
    merges = [str(r) for r in sheet.merged_cells.ranges]
    for merge in merges:
        sheet.unmerge_cells(merge)
    sheet.delete_cols(1)
    sheet.merge_cells("A1:E1")
    sheet.merge_cells("B3:E3")
    sheet["B2"] = "ИВТ-21"
    sheet["E2"] = datetime.datetime(2023, 3, 15)
    sheet["B3"] = "Информатика и вычислительная техника"
    row = 7
    for i in range(students):
        city, name = student(i)
        sheet.cell(row=row, column=1, value=city)
        sheet.cell(row=row, column=2, value=name)
        sheet.cell(row=row, column=5, value="Оценка")
        sheet.merge_cells(start_row=row, start_column=2, end_row=row, end_column=4)
        header = row
        row += 1
        for j in range(disciplines):
            for k, value in enumerate(discipline(i, j)):
                sheet.cell(row=row, column=1 + k, value=value)
            row += 1
        sheet.cell(row=row, column=4, value="Долгов:")
        sheet.cell(row=row, column=5,
                   value='=SUMPRODUCT(((E%d:E%d&"")="")+((E%d:E%d&"")="2"))' % (header, row - 1, header, row - 1))
        row += 1
    book.save(out)


if __name__ == "__main__":
    main()
