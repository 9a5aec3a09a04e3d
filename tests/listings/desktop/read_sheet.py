"""Prints what a listing's workbook holds, as JSON, for the C++ tests to check."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            fill = cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else ""
            if cell.value is None and not fill:
                continue
            cells[cell.coordinate] = {
                "value": str(cell.value) if cell.value is not None else None,
                "type": cell.data_type,
                "bold": bool(cell.font.b),
                "size": float(cell.font.sz or 0),
                "fill": fill if isinstance(fill, str) else "",
                "format": cell.number_format,
            }
    widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items()}
    sheets.append({"name": sheet.title, "cells": cells, "widths": widths})
print(json.dumps({"active": book.active.title, "sheets": sheets}))
