#!/usr/bin/env python3
"""Writes db/demo.sql, the demo data of the client: a faculty with two specialities, three
groups at different sessions, thirty students with personal data and offices, one account per
staff role, the plans of sessions 1-4 with both kinds of assessment, attached files, marks and
debts, and three tests with question groups, single and multiple choice, a question without a
correct answer and BMP pictures in questions and answers.

    python3 db/make_demo.py PRINT_PASSWORD_HASHES > db/demo.sql

PRINT_PASSWORD_HASHES is the built tests/print_password_hashes (the client's own PasswordHash),
so the stored hashes are exactly what the login computes. The output is the same on every run;
group start dates are relative to the day the data is loaded, so the groups stay in sessions
1, 3 and 4."""

import random
import struct
import subprocess
import sys

rng = random.Random(2026)

# --- Accounts ----------------------------------------------------------------------------------

STAFF = [
    # login, password, role id, (last, first, middle) or None
    ("admin", "admin2026", 1, None),
    ("metodist", "metod2026", 2, ("Соколова", "Ирина", "Павловна")),
    ("direktor", "direktor2026", 3, ("Белов", "Андрей", "Николаевич")),
    ("konsultant", "konsultant26", 5, ("Орлова", "Марина", "Сергеевна")),
]
STUDENT_PASSWORD = "stud2026"

CITIES = ["Москва", "Санкт-Петербург", "Екатеринбург", "Новосибирск", "Казань", "Ярославль"]

# group name, speciality index, months since the start of study (-> session)
GROUPS = [("ЭП-251", 0, 3), ("МО-242", 1, 14), ("ЭП-241", 0, 20)]

MALE = [("Иванов", "Алексей", "Петрович"), ("Смирнов", "Дмитрий", "Игоревич"),
        ("Кузнецов", "Сергей", "Андреевич"), ("Попов", "Михаил", "Олегович"),
        ("Васильев", "Артём", "Викторович"), ("Петров", "Никита", "Сергеевич"),
        ("Новиков", "Илья", "Денисович"), ("Фёдоров", "Егор", "Александрович"),
        ("Морозов", "Павел", "Юрьевич"), ("Волков", "Роман", "Евгеньевич"),
        ("Алексеев", "Кирилл", "Михайлович"), ("Лебедев", "Григорий", "Иванович"),
        ("Семёнов", "Антон", "Владимирович"), ("Егоров", "Максим", "Романович"),
        ("Павлов", "Владислав", "Геннадьевич")]
FEMALE = [("Ёлкина", "Анна", "Сергеевна"), ("Козлова", "Мария", "Дмитриевна"),
          ("Степанова", "Елена", "Викторовна"), ("Николаева", "Ольга", "Андреевна"),
          ("Орехова", "Татьяна", "Игоревна"), ("Захарова", "Дарья", "Павловна"),
          ("Зайцева", "Ксения", "Олеговна"), ("Соловьёва", "Юлия", "Алексеевна"),
          ("Борисова", "Светлана", "Николаевна"), ("Яковлева", "Наталья", "Петровна"),
          ("Григорьева", "Виктория", "Романовна"), ("Романова", "Алёна", "Максимовна"),
          ("Воробьёва", "Полина", "Евгеньевна"), ("Сергеева", "Людмила", "Фёдоровна"),
          ("Киселёва", "Валерия", "Артёмовна")]

STREETS = ["ул. Ленина", "ул. Гагарина", "пр. Мира", "ул. Садовая", "ул. Победы",
           "ул. Школьная", "Набережная ул.", "ул. Советская"]

# --- Plans -------------------------------------------------------------------------------------

FACULTY = "Факультет экономики и управления"
SPECIALITIES = ["Экономика и управление на предприятии (080502)",
                "Менеджмент организации (080507)"]

# session -> [(discipline, mark type 1 = зачет / 2 = экзамен, course work)]
PLANS = [
    {1: [("Высшая математика", 2, False), ("Информатика", 1, False),
         ("История России", 1, False), ("Иностранный язык", 1, False)],
     2: [("Экономическая теория", 2, True), ("Высшая математика", 2, False),
         ("Философия", 1, False), ("Правоведение", 1, False)],
     3: [("Статистика", 2, False), ("Бухгалтерский учёт", 2, True),
         ("Маркетинг", 1, False), ("Информационные системы в экономике", 1, False)],
     4: [("Экономика предприятия", 2, True), ("Финансы и кредит", 2, False),
         ("Налоги и налогообложение", 1, False), ("Деловой русский язык", 1, False)]},
    {1: [("Высшая математика", 2, False), ("Информатика", 1, False),
         ("Введение в специальность", 1, False), ("Иностранный язык", 1, False)],
     2: [("Экономическая теория", 2, True), ("Социология", 1, False),
         ("Психология управления", 1, False), ("Правоведение", 1, False)],
     3: [("Теория менеджмента", 2, True), ("Статистика", 2, False),
         ("Управление персоналом", 1, False), ("Маркетинг", 1, False)],
     4: [("Стратегический менеджмент", 2, False), ("Финансовый менеджмент", 2, True),
         ("Документоведение", 1, False), ("Деловой русский язык", 1, False)]},
]

# --- SQL text ----------------------------------------------------------------------------------


def q(text):
    """A SQL literal; a character of code 1 (a picture's place) becomes CHAR(1)."""
    if text is None:
        return "NULL"
    parts = text.split("\x01")
    literals = ["'" + p.replace("\\", "\\\\").replace("'", "''") + "'" for p in parts]
    if len(literals) == 1:
        return literals[0]
    pieces = []
    for i, lit in enumerate(literals):
        if i:
            pieces.append("CHAR(1)")
        pieces.append(lit)
    return "CONCAT(" + ", ".join(pieces) + ")"


def hexblob(data):
    return "0x" + data.hex() if data else "''"


out = []


def emit(line=""):
    out.append(line)


def insert(table, columns, rows):
    """Multi-row insert, in chunks."""
    for start in range(0, len(rows), 50):
        chunk = rows[start:start + 50]
        emit(f"INSERT INTO {table}({', '.join(columns)}) VALUES")
        emit(",\n".join("  (" + ", ".join(r) + ")" for r in chunk) + ";")

# --- Pictures (BMP, as the client loads them) -------------------------------------------


class Picture:
    def __init__(self, width, height, background=(255, 255, 255)):
        self.w, self.h = width, height
        self.px = [[background] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1):
            self.dot(x, y0, colour)
            self.dot(x, y1 - 1, colour)
        for y in range(y0, y1):
            self.dot(x0, y, colour)
            self.dot(x1 - 1, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, colour)

    def triangle(self, cx, top, half, height, colour):
        for dy in range(height):
            span = half * dy // height
            for x in range(cx - span, cx + span + 1):
                self.dot(x, top + dy, colour)

    def bmp(self):
        """An 8-bit BMP with a palette of the colours used (a few hundred bytes, not kilobytes)."""
        colours = sorted({c for row in self.px for c in row})
        assert len(colours) <= 256
        index = {c: i for i, c in enumerate(colours)}
        palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours)
        row = (self.w + 3) & ~3
        body = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytes(index[c] for c in self.px[y])
            body += line + b"\0" * (row - len(line))
        offset = 54 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 0, len(body), 3780, 3780,
                           len(colours), 0)
        return header + info + palette + bytes(body)


RED, GREEN, BLUE, GREY, BLACK = (200, 40, 40), (40, 150, 60), (40, 80, 200), (150, 150, 150), (0, 0, 0)


def shape(kind, colour=BLUE):
    p = Picture(48, 48)
    if kind == "circle":
        p.disc(24, 24, 18, colour)
    elif kind == "square":
        p.rect(8, 8, 40, 40, colour)
    elif kind == "triangle":
        p.triangle(24, 6, 20, 36, colour)
    elif kind == "rectangle":
        p.rect(4, 14, 44, 34, colour)
    return p.bmp()


def rectangle_with_sides(a, b):
    """A rectangle a x b cells on a grid, for the area question."""
    cell = 8
    p = Picture(cell * 8 + 1, cell * 6 + 1)
    for x in range(0, p.w, cell):
        for y in range(p.h):
            p.dot(x, y, (220, 220, 220))
    for y in range(0, p.h, cell):
        for x in range(p.w):
            p.dot(x, y, (220, 220, 220))
    p.rect(cell, cell, cell * (1 + a) + 1, cell * (1 + b) + 1, (120, 170, 230))
    p.frame(cell, cell, cell * (1 + a) + 1, cell * (1 + b) + 1, BLACK)
    return p.bmp()


def bar_chart(values):
    p = Picture(96, 64)
    p.rect(6, 60, 92, 61, BLACK)
    p.rect(6, 4, 7, 61, BLACK)
    top = max(values)
    for i, v in enumerate(values):
        h = 52 * v // top
        p.rect(12 + i * 20, 60 - h, 26 + i * 20, 60, GREEN if v == top else GREY)
    return p.bmp()


def folder_icon():
    p = Picture(40, 32)
    p.rect(2, 6, 16, 10, (230, 180, 60))
    p.rect(2, 9, 38, 30, (240, 200, 80))
    p.frame(2, 9, 38, 30, (160, 120, 30))
    return p.bmp()


def disk_icon():
    p = Picture(32, 32)
    p.rect(2, 2, 30, 30, (40, 60, 140))
    p.rect(8, 2, 24, 12, (220, 220, 220))
    p.rect(6, 18, 26, 30, (250, 250, 250))
    return p.bmp()

# --- Tests ---------------------------------------------------------------------------------------
# A question: (group, text, [(answer text, correct, picture or None)], question picture or None).
# A picture's place in a text is a character of code 1.


def math_questions():
    questions = []
    # Group 1: arithmetic, single choice.
    for a, b in [(12, 7), (15, 6), (23, 4), (18, 9), (14, 13)]:
        right = a * b
        wrong = sorted({right + 10, right - a, right + b} - {right})[:3]
        answers = [(str(right), True, None)] + [(str(w), False, None) for w in wrong]
        rng.shuffle(answers)
        questions.append((1, f"Чему равно произведение {a} × {b}?", answers, None))
    # Group 2: equations, single choice.
    for k, c, x in [(3, 5, 4), (2, 9, 7), (5, 1, 3), (4, 6, 5), (7, 2, 2)]:
        answers = [(f"x = {x}", True, None), (f"x = {x + 1}", False, None),
                   (f"x = {x - 2}", False, None), (f"x = {-x}", False, None)]
        rng.shuffle(answers)
        questions.append((2, f"Решите уравнение {k}x + {c} = {k * x + c}.", answers, None))
    # Group 3: areas from a picture in the question.
    for a, b in [(3, 2), (4, 3), (5, 2), (6, 4), (2, 2)]:
        answers = [(str(a * b), True, None), (str(2 * (a + b)), False, None),
                   (str(a + b), False, None), (str(a * b + a), False, None)]
        rng.shuffle(answers)
        text = f"На рисунке прямоугольник на клетчатой бумаге (сторона клетки 1 см):\r\x01\rНайдите его площадь в квадратных сантиметрах."
        questions.append((3, text, answers, rectangle_with_sides(a, b)))
    # Group 4: shapes as pictures in the answers; some with several right answers.
    kinds = ["circle", "square", "triangle", "rectangle"]
    names = {"circle": "круг", "square": "квадрат", "triangle": "треугольник", "rectangle": "прямоугольник"}
    for wanted in ["triangle", "circle", "square"]:
        answers = [(f"Фигура \x01", k == wanted, shape(k)) for k in kinds]
        questions.append((4, f"Какая из фигур — {names[wanted]}?", answers, None))
    answers = [(f"Фигура \x01", k in ("square", "rectangle"), shape(k, RED)) for k in kinds]
    questions.append((4, "Отметьте все фигуры, у которых четыре прямых угла.", answers, None))
    answers = [(f"Фигура \x01", k in ("square", "rectangle", "triangle"), shape(k, GREEN)) for k in kinds]
    questions.append((4, "Отметьте все многоугольники.", answers, None))
    return questions


def informatics_questions():
    return [
        (1, "Сколько бит в одном байте?",
         [("8", True, None), ("10", False, None), ("16", False, None), ("1024", False, None)], None),
        (1, "Сколько байт в одном килобайте (в двоичной системе)?",
         [("1000", False, None), ("1024", True, None), ("512", False, None), ("8", False, None)], None),
        (1, "Какое число записано в двоичной системе как 1011?",
         [("11", True, None), ("13", False, None), ("9", False, None), ("1011", False, None)], None),
        (1, "Что из перечисленного является единицей измерения объёма информации?",
         [("Гигабайт", True, None), ("Герц", False, None), ("Пиксель", False, None), ("Бод", False, None)], None),
        (2, "Какие из перечисленных устройств являются устройствами ввода?",
         [("Клавиатура", True, None), ("Мышь", True, None), ("Монитор", False, None),
          ("Принтер", False, None), ("Сканер", True, None)], None),
        (2, "Какие из перечисленных программ относятся к операционным системам?",
         [("Linux", True, None), ("Windows", True, None), ("Excel", False, None), ("Word", False, None)], None),
        (2, "Что хранится в оперативной памяти компьютера?",
         [("Выполняемые программы и их данные", True, None),
          ("Только файлы, сохранённые пользователем", False, None),
          ("Только изображения", False, None)], None),
        (2, "Какие из перечисленных форматов являются форматами графических файлов?",
         [("BMP", True, None), ("PNG", True, None), ("DOCX", False, None), ("TXT", False, None)], None),
        (3, "Что обозначает значок, показанный на рисунке?\r\x01",
         [("Папку (каталог)", True, None), ("Дискету", False, None), ("Принтер", False, None),
          ("Корзину", False, None)], folder_icon()),
        (3, "Какое действие обычно обозначает значок \x01 в программах?",
         [("Сохранить документ", True, None), ("Открыть документ", False, None),
          ("Распечатать документ", False, None), ("Закрыть программу", False, None)], disk_icon()),
        (3, "Выберите значок, которым в проводнике обозначается папка.",
         [("\x01", True, folder_icon()), ("\x01", False, disk_icon())], None),
        (3, "Какая клавиша удаляет символ слева от курсора?",
         [("Backspace", True, None), ("Delete", False, None), ("Esc", False, None), ("Tab", False, None)], None),
        (4, "Какой протокол используется для просмотра веб-страниц?",
         [("HTTP", True, None), ("FTP", False, None), ("SMTP", False, None), ("POP3", False, None)], None),
        (4, "Какие из адресов являются адресами электронной почты?",
         [("ivanov@mail.ru", True, None), ("www.mail.ru", False, None),
          ("student@vesk.example", True, None), ("192.168.0.1", False, None)], None),
        (4, "Что такое браузер?",
         [("Программа для просмотра веб-страниц", True, None),
          ("Поисковая система", False, None), ("Антивирус", False, None)], None),
        (4, "Как называется программа для защиты компьютера от вредоносных программ?",
         [("Антивирус", True, None), ("Архиватор", False, None), ("Драйвер", False, None),
          ("Компилятор", False, None)], None),
    ]


def economics_questions():
    chart = bar_chart([40, 55, 70, 50])
    return [
        (1, "Что изучает микроэкономика?",
         [("Поведение отдельных потребителей и фирм", True, None),
          ("Экономику страны в целом", False, None), ("Мировую торговлю", False, None)], None),
        (1, "Что изучает макроэкономика?",
         [("Экономику страны в целом", True, None),
          ("Поведение отдельного потребителя", False, None),
          ("Бухгалтерский учёт фирмы", False, None)], None),
        (1, "Какие из перечисленных понятий относятся к факторам производства?",
         [("Труд", True, None), ("Земля", True, None), ("Капитал", True, None),
          ("Налоги", False, None)], None),
        (1, "Что такое альтернативная стоимость?",
         [("Ценность лучшей из отвергнутых возможностей", True, None),
          ("Цена товара у конкурента", False, None), ("Сумма всех затрат фирмы", False, None)], None),
        (2, "Как изменится спрос на товар при росте его цены (при прочих равных условиях)?",
         [("Величина спроса уменьшится", True, None), ("Величина спроса увеличится", False, None),
          ("Не изменится", False, None)], None),
        (2, "Что из перечисленного сдвигает кривую спроса?",
         [("Изменение доходов покупателей", True, None),
          ("Изменение цен на товары-заменители", True, None),
          ("Изменение цены самого товара", False, None)], None),
        (2, "Как называется рынок с одним продавцом?",
         [("Монополия", True, None), ("Олигополия", False, None),
          ("Совершенная конкуренция", False, None), ("Монопсония", False, None)], None),
        (2, "Что такое равновесная цена?",
         [("Цена, при которой величина спроса равна величине предложения", True, None),
          ("Цена, установленная государством", False, None),
          ("Самая низкая цена на рынке", False, None)], None),
        (3, "По диаграмме выручки фирмы по кварталам определите, в каком квартале выручка была наибольшей:\r\x01",
         [("В I квартале", False, None), ("Во II квартале", False, None),
          ("В III квартале", True, None), ("В IV квартале", False, None)], chart),
        (3, "Выручка фирмы составила 500 тыс. руб., явные затраты — 350 тыс. руб. Какова бухгалтерская прибыль?",
         [("150 тыс. руб.", True, None), ("850 тыс. руб.", False, None),
          ("350 тыс. руб.", False, None)], None),
        (3, "Что относится к постоянным издержкам фирмы?",
         [("Арендная плата", True, None), ("Оклады управленческого персонала", True, None),
          ("Затраты на сырьё", False, None), ("Сдельная оплата труда рабочих", False, None)], None),
        (3, "Какой показатель характеризует уровень цен в экономике?",
         [("Индекс потребительских цен", True, None), ("Ставка налога", False, None),
          ("Норма прибыли", False, None)], None),
        (4, "Что такое инфляция?",
         [("Устойчивый рост общего уровня цен", True, None),
          ("Снижение уровня цен", False, None), ("Рост курса рубля", False, None)], None),
        (4, "Какие функции выполняют деньги?",
         [("Мера стоимости", True, None), ("Средство обращения", True, None),
          ("Средство накопления", True, None), ("Средство производства", False, None)], None),
        (4, "Что такое ВВП?",
         [("Рыночная стоимость всех конечных товаров и услуг, произведённых в стране за год", True, None),
          ("Сумма налогов, собранных государством", False, None),
          ("Стоимость экспорта страны", False, None)], None),
        (4, "Кто проводит денежно-кредитную политику в России?",
         [("Банк России", True, None), ("Министерство финансов", False, None),
          ("Федеральная налоговая служба", False, None)], None),
        (4, "Что такое безработица?",
         [("Отсутствие работы у части экономически активного населения", True, None),
          ("Отказ от работы по собственному желанию пенсионеров", False, None)], None),
        # No answer is correct: whatever is chosen earns nothing.
        (4, "Выберите верное утверждение о рынке совершенной конкуренции.",
         [("На рынке один продавец", False, None), ("Фирма сама назначает цену товара", False, None),
          ("Вход на рынок закрыт для новых фирм", False, None)], None),
    ]


TESTS = [
    # name, note, questions per set, minutes, discipline, builder
    ("Высшая математика: входной контроль", "Арифметика, уравнения, площади и фигуры.", 8, 20,
     "Высшая математика", math_questions),
    ("Информатика: основы", "Единицы информации, устройства, значки, сеть.", 8, 15,
     "Информатика", informatics_questions),
    ("Экономическая теория: итоговый тест", "Микро- и макроэкономика; есть вопросы с несколькими верными ответами.",
     10, 25, "Экономическая теория", economics_questions),
]

# --- Build ---------------------------------------------------------------------------------------


def main():
    tool = sys.argv[1]
    passwords = [p for _, p, _, _ in STAFF] + [STUDENT_PASSWORD]
    for p in passwords:
        assert len(p.encode("cp1251")) % 4 != 3, p
    printed = subprocess.run([tool] + passwords, check=True, capture_output=True, text=True).stdout
    hashes = dict(line.split("\t") for line in printed.splitlines())

    emit("-- Demo data of the client, written by db/make_demo.py (do not edit by hand).")
    emit("-- Logins and passwords are listed in README.md under \"Demo accounts\".")
    emit("USE ravn;")
    emit("SET NAMES utf8mb4;")
    emit()

    insert("dealership", ["id", "city"], [[str(i + 1), q(c)] for i, c in enumerate(CITIES)])
    insert("faculties", ["id", "fname", "id_parent"],
           [["1", q(FACULTY), "NULL"]] + [[str(i + 2), q(s), "1"] for i, s in enumerate(SPECIALITIES)])
    insert("`groups`", ["id", "gname", "id_faculty", "cdate"],
           [[str(i + 1), q(g), str(speciality + 2),
             f"DATE_SUB(DATE_FORMAT(CURDATE(), '%Y-%m-01'), INTERVAL {months} MONTH)"]
            for i, (g, speciality, months) in enumerate(GROUPS)])
    emit()

    # Disciplines and plans.
    disciplines = []
    for plan in PLANS:
        for rows in plan.values():
            for name, _, _ in rows:
                if name not in disciplines:
                    disciplines.append(name)
    insert("disciplines", ["id", "dname"], [[str(i + 1), q(d)] for i, d in enumerate(disciplines)])
    plan_rows = []  # (id, speciality id, session, discipline id, mark type)
    for s_index, plan in enumerate(PLANS):
        for session in sorted(plan):
            for gr_num, (name, mark_type, project) in enumerate(plan[session], start=1):
                plan_rows.append((len(plan_rows) + 1, s_index + 2, session,
                                  disciplines.index(name) + 1, mark_type, project, gr_num))
    insert("discipline_to", ["id", "id_faculty", "session", "gr_num", "id_discipline", "project", "id_mark_type"],
           [[str(r[0]), str(r[1]), str(r[2]), str(r[6]), str(r[3]), q("+") if r[5] else "NULL", str(r[4])]
            for r in plan_rows])
    emit()

    # Accounts: staff first, then students.
    accounts, infos, members = [], [], []
    for login, password, role, name in STAFF:
        account_id = len(accounts) + 1
        accounts.append([str(account_id), q(login), q(hashes[password]), "1", str(role), "NULL"])
        if name:
            infos.append([str(account_id), q(name[0]), q(name[1]), q(name[2]), q(f"{login}@vesk.example"),
                          "NULL", "NULL", "1", "NULL"])
    people = [p for pair in zip(MALE, FEMALE) for p in pair]
    students = []  # (account id, group index)
    for i, (last, first, middle) in enumerate(people):
        account_id = 101 + i
        group = i % len(GROUPS)
        login = f"st{1001 + i}"
        active, cause = "1", "NULL"
        if i == 7:
            active, cause = "0", q("Не оплачено обучение за текущий семестр")
        elif i == 22:
            active = "0"  # blocked without a stated reason
        accounts.append([str(account_id), q(login), q(hashes[STUDENT_PASSWORD]), active, "4", cause])
        city = 1 + (i * 5) % len(CITIES)
        phone = f"+7 9{rng.randint(10, 99)} {rng.randint(100, 999)}-{rng.randint(10, 99)}-{rng.randint(10, 99)}"
        address = f"г. {CITIES[city - 1]}, {rng.choice(STREETS)}, д. {rng.randint(1, 120)}, кв. {rng.randint(1, 200)}"
        infos.append([str(account_id), q(last), q(first), q(middle), q(f"{login}@student.vesk.example"),
                      q(phone), q(address), str(city), q(f"Д-20{24 + (group == 0)}-{1001 + i:05d}")])
        members.append([str(account_id), str(group + 1)])
        students.append((account_id, group))
    insert("accounts_list", ["id", "aname", "apsw", "is_active", "id_priv", "lock_cause"], accounts)
    insert("accounts_info", ["id_account", "last_name", "first_name", "middle_name", "email", "phones",
                             "home_address", "id_dealership", "contract"], infos)
    insert("group_struct", ["id_account", "id_group"], members)
    emit()

    # Marks: past sessions mostly passed, a few debts; some marks in the current session.
    sessions = {0: 1, 1: 3, 2: 4}
    marks = []
    for account_id, group in students:
        speciality = GROUPS[group][1] + 2
        current = sessions[group]
        for row in plan_rows:
            if row[1] != speciality or row[2] > current:
                continue
            if row[2] < current:
                if rng.random() < 0.12:
                    continue  # a debt: no mark for a past discipline
                mark = rng.choice([3, 4, 4, 5, 5]) if row[4] == 2 else 5
            else:
                if rng.random() < 0.7:
                    continue
                mark = rng.choice([3, 4, 5])
            marks.append([str(mark), str(account_id), str(row[0])])
    insert("marks", ["mark", "id_account", "id_discipline_to"], marks)
    emit()

    # Attached files.
    files = []
    for row in plan_rows:
        if row[0] % 3 != 1:
            continue
        name = disciplines[row[3] - 1]
        body = (f"{name}\r\nМетодические указания для студентов заочной формы обучения.\r\n"
                f"Сессия {row[2]}. Задания для самостоятельной работы и вопросы к зачёту/экзамену.\r\n").encode("utf-8")
        body *= 3
        files.append([str(row[0]), "''", q(f"{name} - методические указания.txt"), str(len(body)),
                      hexblob(body), f"DATE_SUB(CURDATE(), INTERVAL {row[0] % 40} DAY)"])
        if row[0] % 2 == 1:
            schedule = f"Расписание консультаций по дисциплине «{name}»\r\n".encode("utf-8") * 3
            files.append([str(row[0]), "''", q("Расписание консультаций.txt"), str(len(schedule)),
                          hexblob(schedule), "CURDATE()"])
    insert("discipline_attach", ["id_discipline_to", "attach_name", "attach_fname", "attach_size",
                                 "attach_body", "attach_date"], files)
    emit()

    # Tests, questions, answers, pictures; each test attached to its discipline in every plan.
    question_id, answer_id = 0, 0
    for test_id, (name, note, qcount, minutes, discipline, build) in enumerate(TESTS, start=1):
        discipline_id = disciplines.index(discipline) + 1
        insert("tests", ["id", "test_name", "test_note", "qcount", "test_time", "id_discipline", "try_count"],
               [[str(test_id), q(name), q(note), str(qcount), str(minutes), str(discipline_id), "3"]])
        links = [[str(r[0]), str(test_id)] for r in plan_rows if r[3] == discipline_id]
        insert("test_to", ["id_discipline_to", "id_test"], links)
        quests, quest_imgs, answers, answer_imgs = [], [], [], []
        for group, text, answer_list, picture in build():
            question_id += 1
            quests.append([str(question_id), str(test_id), q(text), str(group)])
            if picture:
                quest_imgs.append([str(question_id), hexblob(picture), str(text.index("\x01") + 1)])
            for atext, right, apicture in answer_list:
                answer_id += 1
                answers.append([str(answer_id), str(question_id), q(atext), "1" if right else "0"])
                if apicture:
                    answer_imgs.append([str(answer_id), hexblob(apicture), str(atext.index("\x01") + 1)])
        insert("test_quests", ["id", "id_test", "qtext", "gr_num"], quests)
        if quest_imgs:
            insert("test_quests_img", ["id_quest", "img", "letter"], quest_imgs)
        insert("tq_answers", ["id", "id_quest", "atext", "is_true"], answers)
        if answer_imgs:
            insert("tq_answers_img", ["id_answer", "img", "letter"], answer_imgs)
        emit()

    # One finished attempt with its log, for the staff's marks list.
    emit("INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES")
    emit("  (2, 101, 1, DATE_SUB(NOW(), INTERVAL 10 DAY)), (2, 101, 2, DATE_SUB(NOW(), INTERVAL 9 DAY));")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
