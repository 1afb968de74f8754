#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the cells of a workbook as JSON, as openpyxl reads them, for tst_reportxlsx.

Usage: read_xlsx.py FILE
       read_xlsx.py --shape FILE
Output: {"sheets": [{"name", "freeze", "filter", "cells": [{"cell", "value", "type",
"format", "is_date"}]}]}; a date's value in ISO form. With --shape, for workbooks too large
to read cell by cell: {"sheets": [{"name", "dimension", "rows": [[value, ...], ...]}]}, with
every row of a sheet of at most 1,000 rows and the first row of a larger one. Without
openpyxl it fails, saying so.

A text is given as a spreadsheet shows it: "_x0001_" is the character U+0001 and
"_x005F_" an underscore, which openpyxl leaves as written.
"""
import datetime
import json
import re
import sys

try:
    import openpyxl
except ImportError:
    sys.exit("python3-openpyxl is missing: install it (apt-get install python3-openpyxl)")

ESCAPED = re.compile("_x([0-9A-Fa-f]{4})_")


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    if isinstance(value, str):
        return ESCAPED.sub(lambda match: chr(int(match.group(1), 16)), value)
    return value


def cells(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                cells.append({"cell": cell.coordinate, "value": plain(cell.value),
                              "type": cell.data_type, "format": cell.number_format,
                              "is_date": cell.is_date})
        sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes,
                       "filter": sheet.auto_filter.ref, "cells": cells})
    return {"sheets": sheets}


def shape(path):
    book = openpyxl.load_workbook(path, read_only=True)
    sheets = []
    for sheet in book.worksheets:
        dimension = sheet.calculate_dimension()
        last = int(re.sub("[A-Z]+", "", dimension.split(":")[-1]))
        rows = [[plain(value) for value in row]
                for row in sheet.iter_rows(max_row=last if last <= 1000 else 1,
                                           values_only=True)]
        sheets.append({"name": sheet.title, "dimension": dimension, "rows": rows})
    return {"sheets": sheets}


def main():
    read = shape if sys.argv[1] == "--shape" else cells
    # ASCII only, so that the reader's locale cannot garble the Cyrillic on the way.
    json.dump(read(sys.argv[-1]), sys.stdout, ensure_ascii=True)


main()
