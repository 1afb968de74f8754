#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints every cell of a workbook as JSON, as openpyxl reads it, for tst_reportxlsx.

Usage: read_xlsx.py FILE
Output: {"sheets": [{"name", "freeze", "filter", "cells": [{"cell", "value", "type",
"format", "is_date"}]}]}; a date's value in ISO form. Without openpyxl it fails, saying so.
"""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.exit("python3-openpyxl is missing: install it (apt-get install python3-openpyxl)")


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def main():
    book = openpyxl.load_workbook(sys.argv[1])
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
    # ASCII only, so that the reader's locale cannot garble the Cyrillic on the way.
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=True)


main()
