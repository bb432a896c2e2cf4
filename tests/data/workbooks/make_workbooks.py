#!/usr/bin/python3
"""Makes the workbooks the import tests read, as users make them: formulas,
number formats, dates, captions above the titles, hidden sheets, blank rows.

Run with Debian's python3-openpyxl and python3-xlwt:  /usr/bin/python3 make_workbooks.py
The files are committed; the tests do not need Python.

xlwt writes formula cells without the result a spreadsheet program stores
with them; the results are set afterwards in the file, as Excel leaves them.
"""
import datetime
import struct

import openpyxl
import xlwt
from openpyxl.styles import Alignment
from openpyxl.utils.datetime import CALENDAR_MAC_1904

PURCHASE_TITLES = ["商品编号", "商品名称", "单价", "数量", "备注"]


def set_formula_results(path, results):
    """results: {(row, col): value} for the formula cells of the file, value a
    number or a bool. The FORMULA record keeps its size, so the bytes are
    changed in place."""
    data = bytearray(open(path, "rb").read())
    for (row, col), value in results.items():
        done = False
        at = 0
        while True:
            at = data.find(b"\x06\x00", at)
            if at < 0:
                break
            size, r, c = struct.unpack_from("<HHH", data, at + 2)
            result = data[at + 10:at + 18]
            if r == row and c == col and size >= 20 and result == struct.pack("<Q", 0xFFFF000000000003):
                if isinstance(value, bool):
                    data[at + 10:at + 18] = struct.pack("<BBBBBBH", 1, 0, int(value), 0, 0, 0, 0xFFFF)
                else:
                    data[at + 10:at + 18] = struct.pack("<d", value)
                done = True
                break
            at += 2
        assert done, (path, row, col)
    open(path, "wb").write(data)


def purchase_xls():
    """A receipt sheet with formulas, TRUE/FALSE, a code kept by its number
    format, a date in the note column."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("采购明细")
    code = xlwt.easyxf(num_format_str="00000")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    money = xlwt.easyxf(num_format_str='"￥"#,##0.00')
    for c, t in enumerate(PURCHASE_TITLES):
        ws.write(0, c, t)
    ws.write(1, 0, 12, code)                  # shows 00012
    ws.write(1, 1, "甲")
    ws.write(1, 2, 12.5, money)
    ws.write(1, 3, xlwt.Formula("C2/5"))      # 2.5
    ws.write(1, 4, datetime.date(2024, 3, 5), date)
    ws.write(2, 0, "G2")
    ws.write(2, 1, "乙")
    ws.write(2, 2, xlwt.Formula("C2*2"))      # 25
    ws.write(2, 3, 3)
    ws.write(2, 4, True)
    ws.write(3, 0, "G3")
    ws.write(3, 1, "丙")
    ws.write(3, 2, xlwt.Formula("C3+1"))      # 26
    ws.write(3, 3, xlwt.Formula("D3>1"))      # TRUE
    ws.write(3, 4, xlwt.Formula("1=2"))       # FALSE
    wb.save("采购公式.xls")
    set_formula_results("采购公式.xls", {(1, 3): 2.5, (2, 2): 25.0, (3, 2): 26.0, (3, 3): True, (3, 4): False})


def sheets_xls():
    """Notes on the first sheet, a hidden sheet with titles, the data on the
    third under a caption; dates counted from 1904."""
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = True
    notes = wb.add_sheet("说明")
    notes.write(0, 0, "填写说明")
    notes.write(1, 0, "第一列商品编号，第二列商品名称，第三列单价，第四列数量，第五列备注")
    hidden = wb.add_sheet("旧数据")
    hidden.visibility = 1
    for c, t in enumerate(PURCHASE_TITLES):
        hidden.write(0, c, t)
    hidden.write(1, 0, "OLD")
    data = wb.add_sheet("数据")
    data.write_merge(0, 0, 0, 4, "采购进货单")
    for c, t in enumerate(PURCHASE_TITLES):
        data.write(2, c, " %s " % t)
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    data.write(3, 0, "G1")
    data.write(3, 1, "甲")
    data.write(3, 2, 2)
    data.write(3, 3, 4)
    data.write(3, 4, datetime.date(2024, 3, 5), date)
    data.write(5, 0, "   ")                  # only spaces: no record
    data.write(6, 0, "G2")
    data.write(6, 1, "乙")
    data.write(6, 2, 1)
    data.write(6, 3, 1)
    wb.save("说明与隐藏.xls")


def goods_and_parties_xls():
    """The goods and customer templates filled in with formulas."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("商品")
    for c, t in enumerate(["商品编号", "商品名称", "预设进价", "预设售价", "期初库存", "商品条码", "备注"]):
        ws.write(0, c, t)
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    ws.write(1, 0, "F1")
    ws.write(1, 1, "公式商品")
    ws.write(1, 2, 4)
    ws.write(1, 3, xlwt.Formula("C2*1.5"))    # 6
    ws.write(1, 4, xlwt.Formula("C2*5"))      # 20
    ws.write(1, 5, 6901234567892)
    ws.write(1, 6, datetime.date(2024, 3, 5), date)
    wb.save("商品公式.xls")
    set_formula_results("商品公式.xls", {(1, 3): 6.0, (1, 4): 20.0})

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("客户")
    for c, t in enumerate(["客户名称", "联系电话", "期初应收", "备注"]):
        ws.write(0, c, t)
    ws.write(1, 0, "公式客户")
    ws.write(1, 1, 13800138000)
    ws.write(1, 2, xlwt.Formula("100*2.5"))   # 250
    ws.write(1, 3, "老客户")
    wb.save("客户公式.xls")
    set_formula_results("客户公式.xls", {(1, 2): 250.0})


def formats_xlsx():
    """Number formats, dates (as numbers, and as ISO cells), a 1904 book."""
    for name, epoch, iso in (("格式与日期.xlsx", None, False), ("日期1904.xlsx", CALENDAR_MAC_1904, False),
                             ("日期单元.xlsx", None, True)):
        wb = openpyxl.Workbook(iso_dates=iso)
        if epoch:
            wb.epoch = epoch
        ws = wb.active
        ws.title = "采购明细"
        ws.append(PURCHASE_TITLES)
        ws.append([12, "甲", 1234.5, 2, datetime.date(2024, 3, 5)])
        ws["A2"].number_format = "00000"
        ws["C2"].number_format = '"￥"#,##0.00'
        ws["E2"].number_format = "yyyy-mm-dd"
        ws.append(["G2", "乙", 24, 1.5, datetime.datetime(2024, 3, 5, 14, 30)])
        ws["C3"].number_format = "0.00"
        ws["E3"].number_format = "yyyy-mm-dd hh:mm:ss"
        wb.save(name)


def titles_xlsx():
    """A merged caption above the titles, titles with spaces, blank rows."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "商品资料"
    ws["A1"] = "商品资料导入"
    ws.merge_cells("A1:F1")
    ws["A1"].alignment = Alignment(horizontal="center")
    ws.append([])
    ws.append(["商品编号", " 商品名称 ", "单位", "规格型号", "期初库存", "预设进价"])
    ws.append(["T1", "标题一", "个", "大", 5, 2])
    ws.append([None, None, None, None, None, None])
    ws.append([" ", "  ", None, None, None, None])
    ws.append(["T2", "标题二", "个", "小", 1, 3])
    wb.save("标题行.xlsx")

    wb = openpyxl.Workbook()
    hidden = wb.active
    hidden.title = "模板"
    hidden.sheet_state = "hidden"
    hidden.append(["客户名称", "联系人"])
    hidden.append(["隐藏客户", "某人"])
    notes = wb.create_sheet("说明")
    notes.append(["请在“客户”表中填写"])
    data = wb.create_sheet("客户")
    data["A1"] = "客户资料"
    data.merge_cells("A1:D1")
    data.append(["客户名称 ", " 联系人", "期初应收", "备注"])
    data.append(["标题客户", "张三", 100, "2024"])
    data.append([" ", None, None, None])
    data.append(["第二客户", "李四", None, None])
    wb.save("客户标题行.xlsx")

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(PURCHASE_TITLES)
    ws.append(["G1", "甲", 1, 1, None])
    ws.cell(row=1048576, column=5, value=" ")
    wb.save("末行空格.xlsx")


def long_xls():
    """More shared strings than one record holds: the table goes on in
    CONTINUE records, some strings split between them."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("长表")
    ws.write(0, 0, "商品编号")
    ws.write(0, 1, "商品名称")
    for i in range(1, 501):
        ws.write(i, 0, "C%05d" % i)
        ws.write(i, 1, ("商品名称第%d号" % i) if i % 2 else ("Goods name %d" % i))
    wb.save("长表.xls")


if __name__ == "__main__":
    long_xls()
    purchase_xls()
    sheets_xls()
    goods_and_parties_xls()
    formats_xlsx()
    titles_xlsx()
