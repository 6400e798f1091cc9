#!/usr/bin/env python3
# Makes the ".xls" workbooks of foundation_formats_tests (classeur_test.cpp),
# which no C library of the distribution writes: run it in this folder with
# python3-xlwt installed, and commit its output.
#   cartes.xls  two sheets; the first holds the cells of the tests' table.
import datetime
import xlwt  # /usr/bin/python3 (python3-xlwt)

wb = xlwt.Workbook(encoding="utf-8")
date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
date_heure = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm")

ws = wb.add_sheet("Cartes")
ws.write(0, 0, "texte, virgule")
ws.write(0, 1, 'dit "oui"')
ws.write(0, 2, "=+33")
ws.write(0, 3, 12345678901)
ws.write(0, 4, 3.5)
ws.write(1, 0, datetime.date(2010, 3, 5), date)
ws.write(1, 1, datetime.datetime(2010, 3, 5, 14, 30), date_heure)
ws.write(1, 2, "gauche")
ws.write(1, 4, "droite")
ws.row(2).set_cell_error(0, 0x2A)  # #N/A
ws.write(2, 1, "Élodie")
ws.write(2, 2, "ligne1\nligne2")
ws.write(2, 3, True)

ws2 = wb.add_sheet("Second")
ws2.write(0, 0, "feuille 2")
ws2.write(0, 1, 7)

wb.save("cartes.xls")
