#!/usr/bin/python3
"""Writes the report templates assets/templates/rep_stu.xlsx (a student's record card) and
rep_grp.xlsx (a group's progress sheet) with openpyxl.

Column A of a template holds the report engine's control text (it is deleted from the finished
report); the other columns are what the user sees. Run it with /usr/bin/python3 after changing
it, and commit the templates with it.
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, Side

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "templates")

THIN = Side(style="thin")
BOX = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
BOLD = Font(name="Arial", size=10, bold=True)
PLAIN = Font(name="Arial", size=10)
TITLE = Font(name="Arial", size=14, bold=True)
WRAP = Alignment(wrap_text=True, vertical="center")
CENTRE = Alignment(horizontal="center", vertical="center")

# The columns of both tables: heading, width.
TABLE = [("Сессия", 8), ("Дисциплина", 40), ("Форма контроля", 16), ("К/р", 8), ("Оценка", 10)]
DETAIL_FIELDS = "{B}[ses_num]{C}[dname]{D}[mname]{E}[project]{F}[mark]"


def sheet_setup(book, title):
    sheet = book.active
    sheet.title = title
    sheet.column_dimensions["A"].width = 30
    for i, (_, width) in enumerate(TABLE):
        sheet.column_dimensions[chr(ord("B") + i)].width = width
    return sheet


def table_row(sheet, row, values, font=PLAIN):
    for i, value in enumerate(values):
        cell = sheet.cell(row=row, column=2 + i, value=value)
        cell.border = BOX
        cell.font = font
        cell.alignment = CENTRE if i != 1 else WRAP


def student_card():
    book = Workbook()
    sheet = sheet_setup(book, "Карточка")
    sheet["B1"] = "Карточка успеваемости студента"
    sheet["B1"].font = TITLE
    sheet.merge_cells("B1:F1")
    # Row 2 is filled from the named value FullName.
    sheet["A2"] = "{C}[FullName]"
    sheet["B2"] = "Студент:"
    sheet["B2"].font = BOLD
    sheet["C2"].font = BOLD
    sheet.merge_cells("C2:F2")
    table_row(sheet, 4, [h for h, _ in TABLE], BOLD)
    # One row per discipline of the plan.
    sheet["A5"] = "<OutTbl{0}>" + DETAIL_FIELDS
    table_row(sheet, 5, [None] * len(TABLE))
    sheet["A6"] = "<END>"
    book.save(os.path.join(OUT, "rep_stu.xlsx"))


def group_sheet():
    book = Workbook()
    sheet = sheet_setup(book, "Ведомость")
    sheet["B1"] = "Ведомость успеваемости группы"
    sheet["B1"].font = TITLE
    sheet.merge_cells("B1:F1")
    sheet["A2"] = "{C}[GroupName]{F}[Date]"
    sheet["B2"] = "Группа:"
    sheet["E2"] = "Дата:"
    sheet["F2"].number_format = "DD.MM.YYYY"
    sheet["F2"].alignment = Alignment(horizontal="left")
    sheet["A3"] = "{C}[FName]"
    sheet["B3"] = "Специальность:"
    sheet.merge_cells("C3:F3")
    for cell in ("B2", "E2", "B3", "C2", "C3"):
        sheet[cell].font = BOLD
    table_row(sheet, 5, [h for h, _ in TABLE], BOLD)
    # A block per student: the header with city and name, a row per discipline, the footer with
    # the number of debts (no mark, or a 2).
    sheet["A6"] = "<BRC=3>"
    sheet["A7"] = "<GroupBy{0}[id_account]>{B}[city]{C}[full_name]"
    table_row(sheet, 7, [None, None, None, None, "Оценка"], BOLD)
    sheet.merge_cells("C7:E7")
    sheet["A8"] = "<OutTbl{0}>" + DETAIL_FIELDS
    table_row(sheet, 8, [None] * len(TABLE))
    sheet["A9"] = "<Summary>"
    sheet["E9"] = "Долгов:"
    sheet["E9"].font = BOLD
    sheet["E9"].alignment = Alignment(horizontal="right")
    # The range starts at the header row (whose "Оценка" is neither empty nor 2) and ends at the
    # detail row, so it grows with every detail row inserted and keeps the rows when the
    # template row goes. A mark may come as a number or as text: &"" makes both text.
    sheet["F9"] = '=SUMPRODUCT(((F7:F8&"")="")+((F7:F8&"")="2"))'
    sheet["F9"].font = BOLD
    sheet["F9"].alignment = CENTRE
    sheet["A10"] = "<END>"
    book.save(os.path.join(OUT, "rep_grp.xlsx"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    student_card()
    group_sheet()
    sys.exit(0)
