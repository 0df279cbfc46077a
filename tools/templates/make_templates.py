#!/usr/bin/python3
"""Writes the report templates assets/templates/rep_stu.xlsx (a student's record card),
rep_grp.xlsx (a group's progress sheet) and rep_item.xlsx (the item analysis of a test) with
openpyxl.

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

# The columns of both tables: heading, width. The first also holds the labels of the head
# ("Специальность:") and, on the group sheet, the student's city: it is as wide as they are.
TABLE = [("Сессия", 17), ("Дисциплина", 48), ("Форма контроля", 16), ("К/р", 7), ("Оценка", 10)]
DETAIL_FIELDS = "{B}[ses_num]{C}[dname]{D}[mname]{E}[project]{F}[mark]"


def sheet_setup(book, title):
    sheet = book.active
    sheet.title = title
    sheet.column_dimensions["A"].width = 30
    for i, (_, width) in enumerate(TABLE):
        sheet.column_dimensions[chr(ord("B") + i)].width = width
    return sheet


def print_setup(sheet, landscape, title_row, last_row):
    """A4, one page wide (as many pages down as it takes), the table's heading repeated on every
    page, margins of 1.5 cm at the sides and 2 cm at the top and bottom. The print area spans the
    columns the user sees (B..F, A..E once the control column is gone) down to the <END> row, so
    that every row the engine inserts (a block's spare copy goes in just above that row) lies
    inside it and grows it."""
    sheet.page_setup.orientation = "landscape" if landscape else "portrait"
    sheet.page_setup.paperSize = sheet.PAPERSIZE_A4
    sheet.page_setup.fitToWidth = 1
    sheet.page_setup.fitToHeight = 0
    sheet.sheet_properties.pageSetUpPr.fitToPage = True
    sheet.print_options.horizontalCentered = True
    sheet.page_margins.left = sheet.page_margins.right = 0.6
    sheet.page_margins.top = sheet.page_margins.bottom = 0.8
    sheet.page_margins.header = sheet.page_margins.footer = 0.3
    # Absolute rows, as spreadsheet programs write them: LibreOffice repeats nothing for "5:5".
    sheet.print_title_rows = "$%d:$%d" % (title_row, title_row)
    sheet.print_area = "B1:F%d" % last_row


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
    # Rows 3 and 4: the student's group and its speciality.
    sheet["A3"] = "{C}[GroupName]"
    sheet["B3"] = "Группа:"
    sheet["A4"] = "{C}[FName]"
    sheet["B4"] = "Специальность:"
    for row in (2, 3, 4):
        sheet["B%d" % row].font = BOLD
        sheet["C%d" % row].font = BOLD
        sheet.merge_cells("C%d:F%d" % (row, row))
    table_row(sheet, 6, [h for h, _ in TABLE], BOLD)
    # One row per discipline of the plan.
    sheet["A7"] = "<OutTbl{0}>" + DETAIL_FIELDS
    table_row(sheet, 7, [None] * len(TABLE))
    sheet["A8"] = "<END>"
    print_setup(sheet, landscape=False, title_row=6, last_row=8)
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
    # the number of debts (the disciplines of the sessions before the student's current one
    # without a passing mark), which the data count and carry on every row of the student.
    sheet["A6"] = "<BRC=3>"
    sheet["A7"] = "<GroupBy{0}[id_account]>{B}[city]{C}[full_name]"
    table_row(sheet, 7, [None, None, None, None, "Оценка"], BOLD)
    sheet.merge_cells("C7:E7")
    # A long city name is shrunk to its column instead of running over both edges (wrapped, it
    # would run into the rows around it: spreadsheet programs keep the row's height).
    sheet["B7"].alignment = Alignment(horizontal="center", vertical="center", shrink_to_fit=True)
    sheet["A8"] = "<OutTbl{0}>" + DETAIL_FIELDS
    table_row(sheet, 8, [None] * len(TABLE))
    sheet["A9"] = "<Summary>{F}[debts]"
    sheet["E9"] = "Долгов:"
    sheet["E9"].font = BOLD
    sheet["E9"].alignment = Alignment(horizontal="right")
    sheet["F9"].font = BOLD
    sheet["F9"].alignment = CENTRE
    sheet["A10"] = "<END>"
    print_setup(sheet, landscape=True, title_row=5, last_row=10)
    book.save(os.path.join(OUT, "rep_grp.xlsx"))


# The item analysis: heading, width.
ITEM_TABLE = [("Группа / код ответа", 22), ("Вопрос / ответ", 60), ("Попыток", 9), ("Лёгкость, %", 11),
              ("Дискриминация", 14), ("Отметки", 28)]
ITEM_DEFINITIONS = [
    "Попытка: запись журнала о начатой попытке теста (номер попытки больше 0); её вопросы: набор, "
    "сохранённый для этой попытки; её ответы: ответы, сохранённые для студента, теста и попытки.",
    "Балл за вопрос: верные выбранные / (все верные + неверные выбранные); 0, если ничего не выбрано. "
    "Балл попытки: средний балл её вопросов, в процентах.",
    "Лёгкость: средний балл за вопрос по попыткам, в наборе которых он был, в процентах.",
    "Дискриминация: корреляция Пирсона между баллом за вопрос и средним баллом остальных вопросов "
    "попытки; пусто при менее чем 5 попытках или если одна из величин не меняется.",
    "Доля ответа: доля попыток с этим вопросом, в которых ответ выбран; «выбран реже неверного»: "
    "верный ответ выбирали реже, чем какой-то неверный. Код ответа называют пересчёту оценок, "
    "когда его ключ исправлен.",
    "Альфа Кронбаха: по группам вопросов (в наборе по одному вопросу каждой группы) на попытках, "
    "в наборе которых есть все группы; выборочные дисперсии (n - 1); пусто при менее чем 5 попытках.",
    "Отметки: «трудный» при лёгкости ниже 20 %, «лёгкий» выше 95 %, «плохо различает» при "
    "дискриминации ниже 0,2, «проверить ключ», если верный ответ выбран реже неверного.",
]


def item_analysis():
    book = Workbook()
    sheet = book.active
    sheet.title = "Анализ теста"
    sheet.column_dimensions["A"].width = 30
    for i, (_, width) in enumerate(ITEM_TABLE):
        sheet.column_dimensions[chr(ord("B") + i)].width = width
    sheet["B1"] = "Анализ вопросов теста"
    sheet["B1"].font = TITLE
    sheet.merge_cells("B1:G1")
    # The head: a label in B, its value in C (the wide column), from the named values.
    heads = [("Тест:", "TestName", None), ("Дисциплина:", "Discipline", None), ("Попыток:", "Attempts", "0"),
             ("Средний балл:", "MeanScore", "0.0"), ("Разброс балла:", "ScoreSpread", '"± "0.0'),
             ("Альфа Кронбаха:", "Alpha", "0.00"), ("Попыток для альфы:", "AlphaAttempts", "0")]
    for i, (label, name, number_format) in enumerate(heads):
        row = 2 + i
        sheet["A%d" % row] = "{C}[%s]" % name
        sheet["B%d" % row] = label
        sheet["B%d" % row].font = BOLD
        sheet["C%d" % row].font = BOLD if number_format is None else PLAIN
        sheet["C%d" % row].alignment = Alignment(horizontal="left")
        if number_format:
            sheet["C%d" % row].number_format = number_format
    head_row = 2 + len(heads) + 1
    for i, (head, _) in enumerate(ITEM_TABLE):
        cell = sheet.cell(row=head_row, column=2 + i, value=head)
        cell.border = BOX
        cell.font = BOLD
        cell.alignment = CENTRE if i != 1 else WRAP
    # A block per question: its row, a row per answer, an empty row between questions.
    block = head_row + 1
    sheet["A%d" % block] = "<BRC=3>"
    sheet["A%d" % (block + 1)] = "<GroupBy{0}[qid]>{B}[grp]{C}[qtext]{D}[attempts]{E}[facility]{F}[discr]{G}[flags]"
    sheet["A%d" % (block + 2)] = "<OutTbl{0}>{B}[akey]{C}[atext]{E}[share]{G}[aflag]"
    sheet["A%d" % (block + 3)] = "<Summary>"
    for row, font in ((block + 1, BOLD), (block + 2, PLAIN)):
        for column in range(2, 8):
            cell = sheet.cell(row=row, column=column)
            cell.border = BOX
            cell.font = font
            cell.alignment = WRAP if column in (3, 7) else CENTRE
        sheet.cell(row=row, column=5).number_format = "0.0"
    sheet.cell(row=block + 1, column=6).number_format = "0.00"
    sheet["A%d" % (block + 4)] = "<END>"
    notes = block + 5
    sheet.cell(row=notes, column=2, value="Определения").font = BOLD
    for i, text in enumerate(ITEM_DEFINITIONS):
        cell = sheet.cell(row=notes + 1 + i, column=2, value=text)
        cell.font = PLAIN
        cell.alignment = Alignment(wrap_text=True, vertical="top")
        sheet.merge_cells(start_row=notes + 1 + i, start_column=2, end_row=notes + 1 + i, end_column=7)
        # Two lines of the merged width hold about 190 characters.
        sheet.row_dimensions[notes + 1 + i].height = 27 if len(text) < 190 else 40
    # Landscape, as wide as the page.
    sheet.page_setup.orientation = "landscape"
    sheet.page_setup.paperSize = sheet.PAPERSIZE_A4
    sheet.page_setup.fitToWidth = 1
    sheet.page_setup.fitToHeight = 0
    sheet.sheet_properties.pageSetUpPr.fitToPage = True
    book.save(os.path.join(OUT, "rep_item.xlsx"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    student_card()
    group_sheet()
    item_analysis()
    sys.exit(0)
