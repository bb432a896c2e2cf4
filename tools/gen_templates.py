#!/usr/bin/env python3
"""Writes the shipped report templates report/<name>.fr3.

Every template is a Chinese business form or list in the program's own
banded XML format. Run from the repository root:  python3 tools/gen_templates.py
The generated files are committed; edit this script and re-run it rather
than editing the files by hand (the designer is for the customer's copies).
"""
import os
from xml.sax.saxutils import escape, quoteattr

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'report')
SANS = 'Noto Sans CJK SC'
SERIF = 'Noto Serif CJK SC'


def text(left, top, width, height, content, size=9, bold=False, align='left', frame='', font=SANS,
         fmt='', wrap=False, hide_zeros=False, fill=None, lw=0.2, shrink=False):
    a = dict(left=left, top=top, width=width, height=height, font=font, size=size, align=align,
             valign='center', lineWidth=lw)
    if bold: a['bold'] = 1
    if frame: a['frame'] = frame
    if fmt: a['format'] = fmt
    if wrap: a['wrap'] = 1
    if shrink: a['shrink'] = 1
    if hide_zeros: a['hideZeros'] = 1
    if fill: a['fill'] = fill
    attrs = ' '.join('%s=%s' % (k, quoteattr(str(v))) for k, v in a.items())
    return '  <text %s>%s</text>' % (attrs, escape(content))


def line(left, top, width, height=0, lw=0.3):
    return '  <line left="%s" top="%s" width="%s" height="%s" lineWidth="%s"/>' % (left, top, width, height, lw)


def barcode(left, top, width, height, expr, kind='code128', size=7):
    return ('  <barcode left="%s" top="%s" width="%s" height="%s" font="%s" size="%s" type="%s" showText="1">%s</barcode>'
            % (left, top, width, height, SANS, size, kind, escape(expr)))


def band(kind, height, objects, dataset='', columns=1):
    extra = ''
    if dataset: extra += ' dataset=%s' % quoteattr(dataset)
    if columns > 1: extra += ' columns="%d"' % columns
    return ' <band type="%s" height="%s"%s>\n%s\n </band>' % (kind, height, extra, '\n'.join(objects))


def report(name, page, bands):
    w, h, m = page
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<report version="1" name="%s">\n'
            ' <page width="%s" height="%s" marginLeft="%s" marginTop="%s" marginRight="%s" marginBottom="%s"/>\n'
            '%s\n</report>\n' % (name, w, h, m, m, m, m, '\n'.join(bands)))


# A column of a lines grid: caption, expression (a field name of the band's
# dataset, or an expression in brackets), width weight, alignment, format, total.
def col(caption, field, weight, align='left', fmt='', total=False, fit=False):
    """fit: a long text (names, remarks) wraps and, failing that, shrinks to its cell."""
    return dict(caption=caption, field=field, weight=weight, align=align, fmt=fmt, total=total, fit=fit)


# quantities and amounts print in the grids' formats of the book's decimals
# (named formats the program resolves when printing)
NUM = 'qty'
MONEY = 'money'
RATE = '0.00'     # discount and commission rates


def grid(ds, cols, width, left=0, row_h=6.5, head_h=7, size=9):
    """Header, data and footer bands of a ruled grid over dataset ds."""
    total_w = sum(c['weight'] for c in cols)
    xs, x = [], left
    for c in cols:
        w = round(width * c['weight'] / total_w, 1)
        xs.append((x, w))
        x += w
    # last column takes the rounding rest
    xs[-1] = (xs[-1][0], round(left + width - xs[-1][0], 1))
    head, data, foot = [], [], []
    for (x, w), c in zip(xs, cols):
        head.append(text(x, 0, w, head_h, c['caption'], size=size, bold=True, align='center', frame='LTRB',
                         fill='#eef1f5'))
        expr = c['field'] if c['field'].startswith('[') else '[%s."%s"]' % (ds, c['field'])
        # a text column (names, units, numbers of documents, remarks) wraps
        # and shrinks rather than be cut at the cell's edge
        fit = c['fit'] or not c['fmt']
        data.append(text(x, 0, w, row_h, expr, size=size, align=c['align'], frame='LTRB', fmt=c['fmt'],
                         wrap=fit, shrink=fit))
    first_total = next((i for i, c in enumerate(cols) if c['total']), None)
    if first_total is not None:
        label_w = sum(w for (_, w), c in zip(xs[:first_total], cols[:first_total]))
        foot.append(text(left, 0, label_w, row_h, '合    计', size=size, bold=True, align='center', frame='LTRB'))
        for (x, w), c in list(zip(xs, cols))[first_total:]:
            # an expression column sums its expression over the rows
            content = ('[SUM(%s)]' % c['field'][1:-1] if c['field'].startswith('[') else
                       '[SUM(<%s."%s">)]' % (ds, c['field'])) if c['total'] else ''
            foot.append(text(x, 0, w, row_h, content, size=size, bold=True, align=c['align'], frame='LTRB',
                             fmt=c['fmt'] or NUM))
    return ([band('Header', head_h, head)], [band('MasterData', row_h, data, dataset=ds)],
            [band('Footer', row_h, foot)] if foot else [])


# ---------------------------------------------------------------- documents

DOC_PAGE = (241, 140, 8)     # continuous three-part paper
DOC_W = 241 - 16


def document(name, title, head_rows, cols, summary_rows, signatures, ds='frxDBDataset1', title_expr=None,
             capitals=None):
    W = DOC_W
    ph = [text(0, 0, W, 8, '[comName]', size=15, bold=True, align='center', font=SERIF),
          text(0, 8, W, 7.5, title_expr or title, size=13, bold=True, align='center', font=SERIF),
          line(W / 2 - 28, 15.6, 56, 0, 0.4),
          text(W - 70, 8, 70, 7.5, '单号：[%s."gl_djh"]' % ds, size=9, align='right')]
    y = 17
    for row in head_rows:
        n = len(row)
        cw = W / n
        for i, cell in enumerate(row):
            # a long name wraps: the head grows rather than print it small
            ph.append(text(round(i * cw, 1), y, round(cw, 1), 5.5, cell, size=9, wrap=True, shrink=True))
        y += 5.5
    # rows and summary kept tight: the half sheet holds eight lines with the
    # totals, the amount in words and the signatures
    header, data, footer = grid(ds, cols, W, row_h=6, head_h=6.5)
    summary = []
    sy = 0
    if capitals:
        summary.append(text(0, sy, W, 6, '合计金额（大写）：[%s]' % capitals, size=9, bold=True, frame='LTRB'))
        sy += 6
    for row in summary_rows:
        n = len(row)
        cw = W / n
        for i, cell in enumerate(row):
            summary.append(text(round(i * cw, 1), sy, round(cw, 1), 5.5, cell, size=9, wrap=True, shrink=True))
        sy += 5.5
    sy += 0.5
    cw = W / len(signatures)
    for i, s in enumerate(signatures):
        summary.append(text(round(i * cw, 1), sy, round(cw, 1), 5.5, s, size=9, wrap=True, shrink=True))
    sy += 5.5
    pf = [text(0, 0, W * 0.7, 5, '地址：[comAddress]    电话：[comTele]', size=7.5),
          text(W * 0.7, 0, W * 0.3, 5, '第[Page#]页 共[TotalPages#]页', size=7.5, align='right')]
    bands = [band('PageHeader', y + 1, ph)] + header + data + footer + \
            [band('ReportSummary', sy + 0.5, summary), band('PageFooter', 5, pf)]
    return report(name, DOC_PAGE, bands)


SEQ = col('序号', '[Line#]', 4, 'center')
GOODS = [col('商品编号', 'g_sn', 9), col('商品名称', 'g_name', 16, fit=True), col('规格型号', 'gg_name', 9, fit=True),
         col('单位', 'dw_name', 5, 'center')]


def qty(f):
    return col('数量', f, 7, 'right', NUM, True)


# prices and amounts wide enough for eight and eleven digits at full size
def price(f, caption='单价'):
    return col(caption, f, 8, 'right', MONEY)


def amount(f, caption='金额'):
    return col(caption, f, 11, 'right', MONEY, True)


REMARK = col('备注', 't_ph', 8, fit=True)
SIGN = ['制单：[aName]', '经手人：[uName]', '审核：[checker]', '收货人签字：']


def purchase(name, title, prefix, with_price, party_is_supplier=True):
    cols = [SEQ] + GOODS + [qty(prefix + '_sl')]
    if with_price:
        cols += [price(prefix + '_dj'), amount(prefix + '_zje')]
    cols += [REMARK]
    head = [['供货商：[ghsName]', '联系人：[ghsLxr]', '电话：[ghsTele]'],
            ['仓库：[ckName]', '日期：[jhDate]', '原始单号：[gldjh2]']]
    summary = [['应付金额：[xxyf]', '实付金额：[xxsf]', '优惠金额：[xxyh]'], ['备注：[Note]']] if with_price \
        else [['备注：[Note]']]
    sign = SIGN
    if name.startswith('cgth'):
        # a return carries no external number and no operator name
        summary = [['备注：[Note]']]
        head[1][2] = ''
        sign = ['经手人：[uName]', '审核：[checker]', '仓管员签字：', '供货商签字：']
    return document(name, title, head, cols, summary, sign, capitals='yf' if with_price else None)


def sale(name, title, prefix, with_price, is_return=False):
    cols = [SEQ] + GOODS + [qty(prefix + '_sl')]
    if with_price:
        if is_return:
            cols += [price(prefix + '_dj'), amount(prefix + '_zje')]
        else:
            cols += [price('ls_dj', '原价'), col('折扣', 'ls_dzl', 5, 'right', RATE), price('sj', '折后价'),
                     amount('ls_zje')]
    cols += [REMARK]
    head = [['客户：[khName]', '联系人：[khLxr]', '电话：[khTele]'],
            ['地址：[khAddress]', '日期：[jhDate]', '仓库：[ckName]']]
    if with_price and not is_return:
        summary = [['应收金额：[xxyf]', '实收金额：[xxsf]', '优惠金额：[xxyh]'],
                   ['上次欠款：[khqk]', '累计欠款：[ljqkje]', '备注：[Note]']]
    elif with_price:
        summary = [['上次欠款：[khqk]', '累计欠款：[ljqkje]', '备注：[Note]']]
    else:
        # the balance before and after a document tells its amount: the form
        # for an operator who may not see prices shows neither
        summary = [['备注：[Note]']]
    sign = ['制单：[aName]', '业务员：[uName]', '审核：[checker]', '客户签字：']
    if is_return:
        # a return is printed without the operator name
        sign = ['业务员：[uName]', '审核：[checker]', '仓管员签字：', '客户签字：']
    return document(name, title, head, cols, summary, sign, capitals='yf' if with_price else None)


def production(name, title, with_price, dept='生产部门'):
    cols = [SEQ] + GOODS + [qty('sc_sl')]
    if with_price:
        cols += [price('sc_dj', '单位成本'), amount('sc_zje', '成本金额')]
    cols += [REMARK]
    head = [[dept + '：[deName]', '仓库：[ckName]', '日期：[jhDate]']]
    summary = [['备注：[Note]', '审核日期：[chkrq]']]
    sign = ['经手人：[uName]', '审核：[checker]', '仓管员签字：', '部门签字：']
    return document(name, title, head, cols, summary, sign)


def department(name, title, with_price):
    cols = [SEQ] + GOODS + [qty('ly_sl')]
    if with_price:
        cols += [price('ly_dj'), amount('ly_zje')]
    cols += [REMARK]
    head = [['部门：[deName]', '仓库：[ckName]', '日期：[jhDate]']]
    summary = [['备注：[Note]', '审核日期：[chkrq]']]
    sign = ['经手人：[uName]', '审核：[checker]', '发料人签字：', '领料人签字：']
    return document(name, title, head, cols, summary, sign)


def transfer(name, title, sale_price):
    cols = [SEQ] + GOODS + [qty('db_sl')]
    if sale_price:
        cols += [price('db_sj', '预设售价'), col('金额', '[frxDBDataset1."db_sl" * frxDBDataset1."db_sj"]', 9,
                                              'right', MONEY, True)]
    else:
        cols += [price('db_dj', '调拨单价'), amount('db_zje')]
    cols += [REMARK]
    head = [['调出仓库：[ckOut]', '调入仓库：[ckIn]', '日期：[jhDate]']]
    summary = [['备注：[Note]']]
    sign = ['经手人：[uName]', '调出仓签字：', '调入仓签字：', '审核：']
    return document(name, title, head, cols, summary, sign, capitals='yf' if sale_price else None)


def stocktake(name):
    cols = [SEQ] + GOODS + [col('帐面数量', 'kc_sl', 7, 'right', NUM, True), col('盘点数量', 'pd_sl', 7, 'right', NUM, True),
                            col('差异数量', 'cysl', 7, 'right', NUM, True), price('pd_dj', '核算单价'),
                            amount('pd_zje', '盈亏金额')]
    head = [['盘点仓库：[ckName]', '盘点日期：[jhDate]', '备注：[Note]']]
    sign = ['盘点人签字：', '复核人签字：', '仓管员签字：', '审核：']
    return document(name, '库存盘点单', head, cols, [], sign)


def lossoverflow(name, with_price):
    cols = [SEQ] + GOODS + [qty('sl')]
    if with_price:
        cols += [price('dj'), amount('zje')]
    cols += [col('备注', 'dnote', 12)]
    head = [['仓库：[ckName]', '日期：[jhDate]', '经手人：[uName]']]
    summary = [['备注：[dNote]']]
    sign = ['制单：[aName]', '经手人：[uName]', '仓管员签字：', '审核：']
    return document(name, '', head, cols, summary, sign, title_expr='[title]')


def payment(name, title, party_caption, party_field, money='k_yfje'):
    """A slip over the one document of jxc_ysyfk_dj with handler and party
    names; money: what was owed (k_yfje) or, on receipts and payments,
    what was paid (k_sfje)."""
    ds = 'ysyfkd'
    W = DOC_W
    ph = [text(0, 0, W, 8, '[comName]', size=15, bold=True, align='center', font=SERIF),
          text(0, 8, W, 7.5, title, size=13, bold=True, align='center', font=SERIF),
          line(W / 2 - 28, 15.6, 56, 0, 0.4)]
    rows = [[('单号', '[%s."gl_djh"]' % ds), ('日期', '[%s."k_rq"]' % ds)],
            [(party_caption, '[%s."%s"]' % (ds, party_field)), ('经手人', '[%s."u_name"]' % ds)],
            [('金额', '[%s."%s"]' % (ds, money)), ('当前余额', '[ysyfje]')],
            [('金额（大写）', '[yf]')] if money == 'k_yfje' else
            [('方式', '[%s."k_fkfs"]' % ds), ('金额（大写）', '[yf]')],
            [('备注', '[%s."k_note"]' % ds)]]
    body, y = [], 0
    for row in rows:
        cw = W / len(row)
        for i, (cap, val) in enumerate(row):
            body.append(text(round(i * cw, 1), y, 30, 8, cap, bold=True, align='center', frame='LTRB', fill='#eef1f5'))
            figure = money in val or 'ysyfje' in val
            body.append(text(round(i * cw + 30, 1), y, round(cw - 30, 1), 8, val, frame='LTRB',
                             fmt=MONEY if figure else '', wrap=not figure, shrink=not figure))
        y += 8
    sign = [text(0, y + 2, W / 3, 6, '审核：[%s."k_checker"]' % ds, wrap=True, shrink=True),
            text(W / 3, y + 2, W / 3, 6, '制单：[%s."a_name"]' % ds, wrap=True, shrink=True),
            text(2 * W / 3, y + 2, W / 3, 6, '签字：')]
    return report(name, DOC_PAGE, [band('PageHeader', 18, ph), band('MasterData', y + 9, body + sign, dataset=ds)])


# -------------------------------------------------------------------- lists

A4 = (210, 297, 10)
A4L = (297, 210, 10)


def listing(name, title, ds, cols, page=A4, subtitle='统计日期：[date1] 至 [date2]', title_expr=None,
            company=True):
    W = page[0] - 2 * page[2]
    rt = []
    y = 0
    if company:
        rt.append(text(0, 0, W, 7, '[comName]', size=11, align='center', font=SERIF))
        y = 7
    rt.append(text(0, y, W, 9, title_expr or title, size=15, bold=True, align='center', font=SERIF))
    y += 10
    ph = [text(0, 0, W / 2, 6, subtitle, size=8.5, wrap=True, shrink=True) if subtitle else text(0, 0, 1, 6, ''),
          text(W / 2, 0, W / 2, 6, '打印时间：[Date] [Time]', size=8.5, align='right')]
    header, data, footer = grid(ds, cols, W, row_h=6, head_h=7, size=8.5)
    pf = [text(0, 0, W, 5, '第[Page#]页 共[TotalPages#]页', size=7.5, align='center')]
    return report(name, page, [band('ReportTitle', y, rt), band('PageHeader', 7, ph)] + header + data + footer +
                  [band('PageFooter', 5, pf)])


# The default list layout the list windows carry: document, date, party,
# goods, price, quantity, amount, with the totals of quantity and amount.
def doc_list(date_caption='日期', party='相关单位'):
    return [col('单据号', 'gl_djh', 13), col(date_caption, 'gl_kdrq', 10, 'center'), col(party, 'ghs_name', 16),
            col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18), col('单价', 'gl_dj', 8, 'right', MONEY),
            col('数量', 'gl_sl', 8, 'right', NUM, True), col('总金额', 'gl_zje', 10, 'right', MONEY, True)]


def summary_list():
    return [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18), col('规格型号', 'gg_name', 10),
            col('单位', 'dw_name', 6, 'center'), col('数量', 'gl_sl', 8, 'right', NUM, True),
            col('平均单价', 'gl_dj', 8, 'right', MONEY), col('总金额', 'gl_zje', 10, 'right', MONEY, True)]


# The pending list of a document window: the head rows (a.* of the head
# table) with the party, warehouse and handler names.
def pending_list(party_caption, party, date, amount, note):
    cols = [col('单据号', 'gl_djh', 14), col('日期', date, 10, 'center')]
    if party:
        cols.append(col(party_caption, party, 18, fit=True))
    cols += [col('仓库', 'ck_name', 10), col('经手人', 'u_name', 8)]
    if amount:
        cols.append(col('金额', amount, 10, 'right', MONEY, True))
    return cols + [col('制单人', 'a_name', 8), col('备注', note, 14, fit=True)]


# The document view of a query page: one row per approved document.
def head_list(party_caption, party, number, date, note, due, paid, owed):
    return [col('单据号', number, 13), col('日期', date, 10, 'center'), col(party_caption, party, 16, fit=True),
            col('仓库', 'ck_name', 9), col('经手人', 'u_name', 7), col(due, 'yfje', 10, 'right', MONEY, True),
            col(paid, 'sfje', 10, 'right', MONEY, True), col(owed, 'wfje', 10, 'right', MONEY, True),
            col('备注', note, 14, fit=True)]


# The summary view: one row per goods with its quantity and amount.
def goods_summary():
    return [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True), col('规格型号', 'gg_name', 10, fit=True),
            col('单位', 'dw_name', 6, 'center'), col('数量', 'sl', 8, 'right', NUM, True),
            col('总金额', 'zje', 10, 'right', MONEY, True)]


# The detail view: the posted ledger lines; qty and amount name the columns
# the window shows (returns show them turned positive).
def ledger_lines(party, qty='gl_sl', amount='gl_zje'):
    return [col('单据号', 'gl_djh', 13), col('日期', 'gl_kdrq', 10, 'center'), col(party, 'ghs_name', 16, fit=True),
            col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True), col('单价', 'gl_dj', 8, 'right', MONEY),
            col('数量', qty, 8, 'right', NUM, True), col('总金额', amount, 10, 'right', MONEY, True)]


# A register of receivables, payables, receipts or payments: the rows of
# jxc_ysyfk_dj with the handler's and the party's names; money: what was
# owed (k_yfje) or what was paid (k_sfje).
def register_list(party, party_field, money):
    # receipts and payments show their write-off beside the amount
    off = [col('抹零', 'k_mlje', 10, 'right', MONEY, True)] if money == 'k_sfje' else []
    return [col('日期', 'k_rq', 10, 'center'), col('单据号', 'gl_djh', 14), col(party, party_field, 18, fit=True),
            col('金额', money, 12, 'right', MONEY, True)] + off + [
            col('方式', 'k_fkfs', 8), col('经手人', 'u_name', 8), col('操作员', 'a_name', 8),
            col('备注', 'k_note', 14 if off else 16, fit=True)]


def balance_list(party):
    return [SEQ, col('编号', 'gl_sn', 10), col(party, 'ghs_name', 20), col('期初余额', 'qcye', 10, 'right', MONEY, True),
            col('本期增加', 'bqzj', 10, 'right', MONEY, True), col('本期减少', 'bqjs', 10, 'right', MONEY, True),
            col('期末余额', 'qmye', 10, 'right', MONEY, True)]


# A statement of a party's balance: the balance rows (jxc_ysyfk) of the
# period with the party's name; owed raises, paid lowers, k_ljje the balance after.
def ledger_list(party, party_field):
    return [col('日期', 'k_rq', 10, 'center'), col('单据号', 'gl_djh', 14), col(party, party_field, 18, fit=True),
            col('摘要', 'k_djtxt', 12), col('增加', 'k_yfje', 10, 'right', MONEY, True),
            col('减少', 'k_sfje', 10, 'right', MONEY, True), col('优惠', 'k_yhje', 9, 'right', MONEY, True),
            col('余额', 'k_ljje', 10, 'right', MONEY), col('备注', 'k_note', 14, fit=True)]


# The receivable/payable statements: per party the opening row and the
# ledger rows of the period (detail), or opening, movements and closing
# balance (summary); word is 应收 or 应付.
def statement_lines(party, party_field, word, done):
    return [col(party + '编号', 'k_ghskh', 9), col(party + '名称', party_field, 16, fit=True),
            col('单据号', 'gl_djh', 13), col('日期', 'k_rq', 10, 'center'), col('单据类型', 'k_djtxt', 11, fit=True),
            col('期初' + word, 'k_qcje', 10, 'right', MONEY, True), col('本期' + word, 'k_yfje', 10, 'right', MONEY, True),
            col('本期' + done, 'k_sfje', 10, 'right', MONEY, True), col('期末' + word, 'k_ljje', 10, 'right', MONEY),
            col('经办人', 'u_name', 7), col('备注', 'k_note', 13, fit=True)]


def statement_sums(party, party_field, word, done):
    return [SEQ, col(party + '编号', 'k_ghskh', 10), col(party + '名称', party_field, 20, fit=True),
            col('期初' + word, 'qcje', 10, 'right', MONEY, True), col('本期' + word, 'yfje', 10, 'right', MONEY, True),
            col('本期' + done, 'sfje', 10, 'right', MONEY, True), col('期末' + word, 'wfje', 10, 'right', MONEY, True)]


# The stock query: per goods its stock (kcsl), average cost (cbjj) and
# stock value (kczje).
def stock_list():
    return [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True),
            col('规格型号', 'gg_name', 9, fit=True), col('单位', 'dw_name', 5, 'center'),
            col('当前库存', 'kcsl', 8, 'right', NUM, True), col('成本均价', 'cbjj', 8, 'right', MONEY),
            col('库存总值', 'kczje', 10, 'right', MONEY, True)]


def warn_list():
    return [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18), col('规格型号', 'gg_name', 10),
            col('单位', 'dw_name', 6, 'center'), col('最低库存', 'g_zdkc', 8, 'right', NUM),
            col('当前库存', 'kc_sl', 8, 'right', NUM), col('预设进价', 'g_jj', 8, 'right', MONEY)]


# The movement summary: per goods the opening (gl_kc, gl_kczje), in, out
# and closing (glkc, glkczje) quantities and amounts.
def jxc_list():
    return [col('商品编号', 'g_sn', 9), col('商品名称', 'g_name', 16, fit=True), col('单位', 'dw_name', 5, 'center'),
            col('期初数量', 'gl_kc', 7, 'right', NUM, True), col('期初金额', 'gl_kczje', 8, 'right', MONEY, True),
            col('入库数量', 'rksl', 7, 'right', NUM, True), col('入库金额', 'rkzje', 8, 'right', MONEY, True),
            col('出库数量', 'cksl', 7, 'right', NUM, True), col('出库金额', 'ckzje', 8, 'right', MONEY, True),
            col('结存数量', 'glkc', 7, 'right', NUM, True), col('结存金额', 'glkczje', 8, 'right', MONEY, True)]


def salesman_list():
    return [SEQ, col('业务员', 'u_name', 10), col('销售金额', 'yfje', 10, 'right', MONEY, True),
            col('退货金额', 'thje', 10, 'right', MONEY, True), col('合计金额', 'hjje', 10, 'right', MONEY, True),
            col('已回收金额', 'sfje', 10, 'right', MONEY, True), col('未回收金额', 'wfje', 10, 'right', MONEY, True),
            col('提成比例', 'u_tc', 8, 'right', RATE), col('提成金额', 'tcje', 10, 'right', MONEY, True)]


def profit_list():
    return [col('单据号', 'gl_djh', 13), col('日期', 'gl_kdrq', 10, 'center'), col('相关单位', 'ghs_name', 14),
            col('商品名称', 'g_name', 16), col('数量', 'gl_sl', 7, 'right', NUM, True),
            col('销售金额', 'gl_zje', 9, 'right', MONEY, True), col('成本金额', 'gl_zcb', 9, 'right', MONEY, True),
            col('毛利', 'gl_lr', 9, 'right', MONEY, True)]


TEMPLATES = {}

# document forms
TEMPLATES['cgjh'] = purchase('cgjh', '采购入库单', 'jh', True)
TEMPLATES['cgjh2'] = purchase('cgjh2', '采购入库单', 'jh', False)
TEMPLATES['cgth'] = purchase('cgth', '采购退货单', 'th', True)
TEMPLATES['cgth2'] = purchase('cgth2', '采购退货单', 'th', False)
TEMPLATES['spxs'] = sale('spxs', '商品销售单', 'ls', True)
TEMPLATES['spxs4'] = sale('spxs4', '商品销售单', 'ls', False)
TEMPLATES['xsth'] = sale('xsth', '顾客退货单', 'th', True, is_return=True)
TEMPLATES['xsth4'] = sale('xsth4', '顾客退货单', 'th', False, is_return=True)
TEMPLATES['scrkd'] = production('scrkd', '生产入库单', True)
TEMPLATES['scrkd2'] = production('scrkd2', '生产入库单', False)
TEMPLATES['sctkd'] = production('sctkd', '次品返工单', True, '返工部门')
TEMPLATES['sctkd2'] = production('sctkd2', '次品返工单', False, '返工部门')
TEMPLATES['bmlyd'] = department('bmlyd', '部门领用单', True)
TEMPLATES['bmlyd2'] = department('bmlyd2', '部门领用单', False)
TEMPLATES['bmthd'] = department('bmthd', '部门退回单', True)
TEMPLATES['bmthd2'] = department('bmthd2', '部门退回单', False)
TEMPLATES['bmbfd'] = department('bmbfd', '部门报废单', True)
TEMPLATES['bmbfd2'] = department('bmbfd2', '部门报废单', False)
TEMPLATES['kcdbd'] = transfer('kcdbd', '库存调拨单', False)
TEMPLATES['kcdbd2'] = transfer('kcdbd2', '库存调拨单', True)
TEMPLATES['kcpdd'] = stocktake('kcpdd')
TEMPLATES['bsby'] = lossoverflow('bsby', True)
TEMPLATES['bsby2'] = lossoverflow('bsby2', False)
TEMPLATES['ysyfysk'] = payment('ysyfysk', '客户欠款单', '客户', 'kh_name')
TEMPLATES['ysyfyfk'] = payment('ysyfyfk', '欠款单', '供货商', 'ghs_name')
TEMPLATES['ysyfskd'] = payment('ysyfskd', '客户收款单', '客户', 'kh_name', 'k_sfje')
TEMPLATES['ysyffkd'] = payment('ysyffkd', '供货商付款单', '供货商', 'ghs_name', 'k_sfje')

# document lists of the purchase, sales, production, department, stock windows
FAMILIES = [
    ('cgjh', '采购入库', '供货商'), ('cgth', '采购退货', '供货商'), ('spxs', '商品销售', '客户'),
    ('xsth', '顾客退货', '客户'), ('scrk', '生产入库', '部门'), ('sctk', '生产退库', '部门'),
    ('bmly', '部门领用', '部门'), ('bmth', '部门退回', '部门'), ('kcdb', '库存调拨', '调出仓库'),
    ('bsby', '报损报溢', '仓库'), ('kcpd', '库存盘点', '仓库'),
]
# Lists whose windows select columns of their own: losses and overflows
# list both kinds under shared names (rq, dnote, sl, dj, zje).
STOCKTAKE_HEAD = [col('单据号', 'gl_djh', 14), col('盘点日期', 'pd_rq', 10, 'center'), col('仓库', 'ck_name', 10),
                  col('帐面数量', 'kc_sl', 8, 'right', NUM, True), col('盘点数量', 'pd_sl', 8, 'right', NUM, True),
                  col('差异数量', 'cysl', 8, 'right', NUM, True), col('制单人', 'a_name', 8)]
# the pending stocktakes count their lines against the book as it is now
STOCKTAKE_PENDING_HEAD = [col('单据号', 'gl_djh', 14), col('盘点日期', 'pd_rq', 10, 'center'), col('仓库', 'ck_name', 10),
                          col('帐面数量', 'kcsl_now', 8, 'right', NUM, True),
                          col('盘点数量', 'pdsl_now', 8, 'right', NUM, True),
                          col('差异数量', 'cysl', 8, 'right', NUM, True), col('制单人', 'a_name', 8)]
TRANSFER_HEAD = [col('单据号', 'gl_djh', 14), col('调拨日期', 'db_dbrq', 10, 'center'), col('调出仓库', 'dcck', 10),
                 col('调入仓库', 'drck', 10), col('经手人', 'u_name', 8), col('制单人', 'a_name', 8)]
# production receipts and rework: documents with their quantity (zsl) and
# cost (zje) totals, goods per department, the ledger lines
PRODUCTION = {
    'djb': [col('单据号', 'gl_djh', 14), col('生产日期', 'sc_rq', 10, 'center'), col('生产部门', 'de_name', 12, fit=True),
            col('仓库', 'ck_name', 10), col('经手人', 'u_name', 8), col('制单人', 'a_name', 8),
            col('数量', 'zsl', 8, 'right', NUM, True), col('生产成本', 'zje', 10, 'right', MONEY, True),
            col('备注', 'sc_note', 16, fit=True)],
    'hzb': [SEQ, col('生产部门', 'de_name', 12, fit=True), col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True),
            col('规格型号', 'gg_name', 10, fit=True), col('单位', 'dw_name', 6, 'center'),
            col('数量', 'zsl', 8, 'right', NUM, True), col('总成本', 'zje', 10, 'right', MONEY, True)],
    'mxb': ledger_lines('生产部门'),
}
# department requisitions and returns: the heads with their quantity and
# amount, goods per department, the ledger lines
DEPARTMENT = {
    'djb': [col('单据号', 'gl_djh', 14), col('日期', 'ly_rq', 10, 'center'), col('部门', 'de_name', 12, fit=True),
            col('仓库', 'ck_name', 10), col('经手人', 'u_name', 8), col('制单人', 'a_name', 8),
            col('数量', 'ly_sl', 8, 'right', NUM, True), col('金额', 'zje', 10, 'right', MONEY, True),
            col('备注', 'ly_note', 16, fit=True)],
    'hzb': PRODUCTION['hzb'][:1] + [col('部门', 'de_name', 12, fit=True)] + PRODUCTION['hzb'][2:],
    'mxb': ledger_lines('部门'),
}
OWN_LISTS = {
    'bmly': DEPARTMENT,
    'bmth': DEPARTMENT,
    'scrk': PRODUCTION,
    'sctk': PRODUCTION,
    # transfers: the heads with both warehouses' names
    'kcdb': {
        'dsh': TRANSFER_HEAD + [col('备注', 'db_note', 18, fit=True)],
        'djb': TRANSFER_HEAD + [col('审核人', 'db_checker', 8), col('审核日期', 'db_chkrq', 10, 'center'),
                                col('备注', 'db_note', 16, fit=True)],
        'hzb': [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True),
                col('规格型号', 'gg_name', 10, fit=True), col('单位', 'dw_name', 6, 'center'),
                col('数量', 'sl', 8, 'right', NUM, True), col('金额', 'zje', 10, 'right', MONEY, True)],
        'mxb': [col('单据号', 'gl_djh', 13), col('调拨日期', 'db_dbrq', 10, 'center'), col('调出仓库', 'dcck', 9),
                col('调入仓库', 'drck', 9), col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True),
                col('单价', 'db_dj', 8, 'right', MONEY), col('数量', 'db_sl', 8, 'right', NUM, True),
                col('金额', 'db_zje', 10, 'right', MONEY, True), col('经手人', 'u_name', 8)],
    },
    # stocktakes: the heads with their counted totals and difference
    'kcpd': {
        'dsh': STOCKTAKE_PENDING_HEAD + [col('备注', 'pd_note', 18, fit=True)],
        'djb': STOCKTAKE_HEAD + [col('审核人', 'pd_checker', 8), col('审核日期', 'pd_chkrq', 10, 'center'),
                                 col('备注', 'pd_note', 16, fit=True)],
        'mxb': [col('单据号', 'gl_djh', 13), col('盘点日期', 'pd_rq', 10, 'center'), col('仓库', 'ck_name', 9),
                col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True), col('规格型号', 'gg_name', 9, fit=True),
                col('单位', 'dw_name', 5, 'center'), col('帐面数量', 'kc_sl', 8, 'right', NUM, True),
                col('盘点数量', 'pd_sl', 8, 'right', NUM, True), col('差异数量', 'cysl', 8, 'right', NUM, True),
                col('盈亏金额', 'pd_zje', 9, 'right', MONEY, True)],
    },
    'bsby': {
        'dsh': [col('单据号', 'gl_djh', 14), col('日期', 'rq', 10, 'center'), col('单据类型', 'djlx', 9, 'center'),
                col('仓库', 'ck_name', 10), col('经手人', 'u_name', 8), col('制单人', 'a_name', 8),
                col('备注', 'dnote', 18, fit=True)],
        'djb': [col('单据号', 'gl_djh', 14), col('日期', 'rq', 10, 'center'), col('仓库', 'ck_name', 10),
                col('经手人', 'u_name', 8), col('制单人', 'a_name', 8), col('审核人', 'checker', 8),
                col('审核日期', 'chkrq', 10, 'center'), col('备注', 'dnote', 18, fit=True)],
        'hzb': [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True),
                col('规格型号', 'gg_name', 10, fit=True), col('单位', 'dw_name', 6, 'center'),
                col('数量', 'sl', 8, 'right', NUM, True)],
        'mxb': [col('单据号', 'gl_djh', 13), col('日期', 'rq', 10, 'center'), col('仓库', 'ck_name', 9),
                col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True), col('规格型号', 'gg_name', 9, fit=True),
                col('单价', 'dj', 8, 'right', MONEY), col('数量', 'sl', 8, 'right', NUM, True),
                col('金额', 'zje', 10, 'right', MONEY, True), col('备注', 'dnote', 12, fit=True)],
    },
}
# Pending lists: the head's date, amount and note columns and the party's
# name column of each kind (the head table's own names).
PENDING = {
    'cgjh': ('j_jhrq', 'j_yfje', 'j_note', 'ghs_name'), 'cgth': ('th_thrq', 'th_yfje', 'th_note', 'ghs_name'),
    'spxs': ('ls_xsrq', 'ls_yfje', 'ls_note', 'kh_name'), 'xsth': ('th_xsrq', 'th_yfje', 'th_note', 'kh_name'),
    'scrk': ('sc_rq', 'sc_yfje', 'sc_note', 'de_name'), 'sctk': ('sc_rq', 'sc_yfje', 'sc_note', 'de_name'),
    'bmly': ('ly_rq', 'ly_zje', 'ly_note', 'de_name'), 'bmth': ('ly_rq', 'ly_zje', 'ly_note', 'de_name'),
}
# Document views whose statements are known: receipts and sales alias the
# head (djh, rq, dnote), purchase returns keep the head's own names.
HEAD_LISTS = {
    'cgjh': lambda p: head_list(p, 'ghs_name', 'djh', 'rq', 'dnote', '应付金额', '实付金额', '欠款金额'),
    'cgth': lambda p: head_list(p, 'ghs_name', 'gl_djh', 'th_thrq', 'th_note', '应退金额', '实退金额', '未退金额'),
    'spxs': lambda p: head_list(p, 'kh_name', 'djh', 'rq', 'dnote', '应收金额', '实收金额', '欠款金额'),
    'xsth': lambda p: head_list(p, 'kh_name', 'gl_djh', 'th_xsrq', 'th_note', '应退金额', '实退金额', '未退金额'),
}
RETURN_QTY = ('sl', 'zje')
for key, caption, party in FAMILIES:
    dsh = {'cgjh': 'cgjhdsh', 'cgth': 'cgthdsh', 'spxs': 'spxsdsh', 'xsth': 'xsthdsh', 'scrk': 'scrkdsh',
           'sctk': 'sctkdsh', 'bmly': 'bmlydsh', 'bmth': 'bmthdsh', 'kcdb': 'kcdbdsh', 'bsby': 'bsbydsh',
           'kcpd': 'kcpddsh'}[key]
    djb = {'cgjh': 'cgjhdjb', 'cgth': 'cgthdjb', 'spxs': 'spxsdjb', 'xsth': 'xsthdjb', 'scrk': 'scrkdjb',
           'sctk': 'sctkdjb', 'bmly': 'bmlydjb', 'bmth': 'bmthdjb', 'kcdb': 'kcdbdjb', 'bsby': 'bsbydjb',
           'kcpd': 'kcpddjb'}[key]
    dsh_cols = OWN_LISTS[key]['dsh'] if 'dsh' in OWN_LISTS.get(key, {}) else \
        pending_list(party, PENDING[key][3], *PENDING[key][:3])
    TEMPLATES[dsh] = listing(dsh, caption + '待审核单据', dsh, dsh_cols, page=A4L, subtitle='')
    # the loss and overflow lists are titled by the kind listed
    title_expr = '[bTitle]' if key in ('cgjh', 'spxs', 'bsby') else None
    kind_title = '[bTitle]' if key == 'bsby' else None
    djb_cols = OWN_LISTS[key]['djb'] if key in OWN_LISTS else \
        HEAD_LISTS[key](party) if key in HEAD_LISTS else doc_list(party=party)
    TEMPLATES[djb] = listing(djb, caption + '单据表', djb, djb_cols, page=A4L, title_expr=title_expr)
    if key != 'kcpd':
        hzb = key + 'hzb'
        TEMPLATES[hzb] = listing(hzb, caption + '汇总表', hzb,
                                 OWN_LISTS[key]['hzb'] if key in OWN_LISTS else
                                 goods_summary() if key in HEAD_LISTS else summary_list(),
                                 title_expr=kind_title)
    mxb = key + 'mxb' if key != 'kcpd' else 'kcpdmxb'
    mxb_cols = OWN_LISTS[key]['mxb'] if key in OWN_LISTS else \
        ledger_lines(party, *RETURN_QTY) if key in ('cgth', 'xsth') else \
        ledger_lines(party) if key in HEAD_LISTS else doc_list(party=party)
    TEMPLATES[mxb] = listing(mxb, caption + '明细表', mxb, mxb_cols, page=A4L, title_expr=kind_title)

TEMPLATES['bmlyhzbbm'] = listing('bmlyhzbbm', '部门领用按部门汇总表', 'bmlyhzbbm',
                                 [SEQ, col('部门', 'de_name', 16, fit=True), col('数量', 'zsl', 10, 'right', NUM, True),
                                  col('金额', 'zje', 12, 'right', MONEY, True)])
# every approved requisition line with what came back and what was released
TEMPLATES['bmlyzhb'] = listing('bmlyzhb', '部门领用综合表', 'bmlyzhb', [
    col('单据号', 'gl_djh', 13), col('日期', 'ly_rq', 9, 'center'), col('部门', 'de_name', 10, fit=True),
    col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True), col('规格型号', 'gg_name', 9, fit=True),
    col('单位', 'dw_name', 5, 'center'), col('单价', 'ly_dj', 8, 'right', MONEY),
    col('数量', 'ly_sl', 8, 'right', NUM, True), col('总金额', 'ly_zje', 10, 'right', MONEY, True),
    col('退回数量', 'ly_hhsl', 8, 'right', NUM, True), col('消耗数量', 'ly_qxsl', 8, 'right', NUM, True),
    col('经手人', 'u_name', 7)], page=A4L)
# The statistics and statements: the window's caption as title, its date
# caption over the ledger date.
for name, title, date_caption in [('rktjb', '入库统计表', '入库日期'), ('cktjb', '出库统计表', '出库日期'),
                                  ('thtjb', '退货统计表', '退货日期'), ('tktjb', '退库统计表', '退库日期')]:
    TEMPLATES[name] = listing(name, title, name, doc_list(date_caption), page=A4L)
TEMPLATES['shdzd'] = listing('shdzd', '收货对帐单', 'shdzd', doc_list('开单日期'), page=A4L)
TEMPLATES['fhdzd'] = listing('fhdzd', '发货对帐单', 'fhdzd', doc_list('出库日期'), page=A4L, title_expr='[title]')
def margin_summary():
    return [SEQ, col('客户名称', 'kh_name', 14), col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 16),
            col('销售数量', 'zsl', 8, 'right', NUM, True), col('销售额', 'zje', 10, 'right', MONEY, True),
            col('销售成本', 'glzcb', 10, 'right', MONEY, True), col('毛利', 'zlr', 10, 'right', MONEY, True)]


def shipped_summary():
    return [SEQ, col('相关单位', 'ghs_name', 14), col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18),
            col('单位', 'dw_name', 6, 'center'), col('数量', 'zsl', 8, 'right', NUM, True),
            col('成本', 'zje', 10, 'right', MONEY, True)]


TEMPLATES['fhcbdjb'] = listing('fhcbdjb', '发货成本统计', 'fhcbdjb', profit_list(), page=A4L, title_expr='[title]')
TEMPLATES['fhcbhzb'] = listing('fhcbhzb', '发货成本汇总表', 'fhcbhzb', shipped_summary())
TEMPLATES['xsmldjb'] = listing('xsmldjb', '销售毛利单据表', 'xsmldjb', profit_list(), page=A4L)
TEMPLATES['xsmlhzb'] = listing('xsmlhzb', '销售毛利汇总表', 'xsmlhzb', margin_summary())
# the salesman's documents and goods: the detail page's own columns
TEMPLATES['ywyxsdjb'] = listing('ywyxsdjb', '业务员销售明细单据表', 'ywyxsdjb',
                                [SEQ, col('单据号', 'djh', 15), col('开单日期', 'rq', 17), col('业务员', 'uname', 9),
                                 col('仓库名称', 'ckname', 11), col('单据说明', 'fktype', 10),
                                 col('应付金额', 'yfje', 12, 'right', MONEY, True), col('实付金额', 'sfje', 12, 'right', MONEY, True),
                                 col('毛利', 'lr', 11, 'right', MONEY, True), col('毛利率(%)', 'lrl', 9),
                                 col('客户名称', 'khname', 20)],
                                page=A4L, title_expr='[title]')
TEMPLATES['ywyxshzb'] = listing('ywyxshzb', '业务员销售汇总表', 'ywyxshzb',
                                [SEQ, col('商品编号', 'g_sn', 12), col('商品名称', 'g_name', 25), col('单位', 'dw_name', 7),
                                 col('规格型号', 'gg_name', 15), col('销售数量', 'sl', 11, 'right', NUM, True),
                                 col('销售总金额', 'zje', 14, 'right', MONEY, True), col('毛利', 'lr', 12, 'right', MONEY, True),
                                 col('库存数量', 'g_kc', 11, 'right', NUM, True)],
                                page=A4L, title_expr='[title]')
TEMPLATES['ywyxsmxb'] = listing('ywyxsmxb', '业务员销售明细表', 'ywyxsmxb', doc_list(party='客户'), page=A4L, title_expr='[title]')
TEMPLATES['ywyxstc'] = listing('ywyxstc', '业务员提成', 'ywyxstc', salesman_list())
# the movement detail: ledger rows with their kind (dnote), in and out
# bands and the stock after the row (gl_kc)
TEMPLATES['jxcmxb'] = listing('jxcmxb', '进销存明细表', 'jxcmxb',
                              [col('日期', 'gl_kdrq', 9, 'center'), col('单据号', 'gl_djh', 12),
                               col('商品名称', 'g_name', 16, fit=True), col('摘要', 'dnote', 10),
                               col('入库数量', 'rksl', 8, 'right', NUM, True), col('入库金额', 'rkje', 8, 'right', MONEY, True),
                               col('出库数量', 'cksl', 8, 'right', NUM, True), col('出库金额', 'ckje', 8, 'right', MONEY, True),
                               col('结存数量', 'gl_kc', 8, 'right', NUM), col('结存金额', 'gl_kczje', 8, 'right', MONEY)],
                              page=A4L)
TEMPLATES['jxchzb'] = listing('jxchzb', '进销存汇总表', 'jxchzb', jxc_list(), page=A4L)
TEMPLATES['yskdjb'] = listing('yskdjb', '应收款登记表', 'yskdj', register_list('客户', 'kh_name', 'k_yfje'))
TEMPLATES['yfkdjb'] = listing('yfkdjb', '应付款登记表', 'yfkdj', register_list('供货商', 'ghs_name', 'k_yfje'))
TEMPLATES['ysksk'] = listing('ysksk', '收款登记表', 'ysksk', register_list('客户', 'kh_name', 'k_sfje'))
TEMPLATES['fkdjb'] = listing('fkdjb', '付款登记表', 'yfkfk', register_list('供货商', 'ghs_name', 'k_sfje'))
TEMPLATES['yskhzb'] = listing('yskhzb', '应收款汇总表', 'yskglhzb', statement_sums('客户', 'kh_name', '应收', '已收'))
TEMPLATES['yfkhzb'] = listing('yfkhzb', '应付款汇总表', 'yfkglhzb', statement_sums('供货商', 'ghs_name', '应付', '已付'))
TEMPLATES['yskmxb'] = listing('yskmxb', '应收款明细表', 'yskmxb', statement_lines('客户', 'kh_name', '应收', '已收'),
                               page=A4L)
TEMPLATES['yfkmxb'] = listing('yfkmxb', '应付款明细表', 'yfkmxb', statement_lines('供货商', 'ghs_name', '应付', '已付'),
                               page=A4L)
TEMPLATES['kccx'] = listing('kccx', '库存查询表', 'kccx', stock_list(), subtitle='仓库：[ckName]')
TEMPLATES['kcbjb'] = listing('kcbjb', '库存报警表', 'kcbjb', warn_list(), subtitle='仓库：[ckName]')
# the reminders window's stock alarm: goods below their lowest stock, the
# stock of the chosen warehouse (or all) as kc
TEMPLATES['sjtxkc'] = listing('sjtxkc', '库存报警提醒', 'sjtxkc',
                              [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 18, fit=True),
                               col('规格型号', 'gg_name', 10, fit=True), col('颜色', 'color_name', 6),
                               col('单位', 'dw_name', 6, 'center'), col('最低库存', 'g_zdkc', 8, 'right', NUM),
                               col('当前库存', 'kc', 8, 'right', NUM)], subtitle='仓库：[ckName]')

# master data lists
TEMPLATES['spxx'] = listing('spxx', '商品信息表', 'frxDB_Goods',
                            [SEQ, col('商品编号', 'g_sn', 10), col('商品名称', 'g_name', 20), col('商品类别', 'gc_name', 10),
                             col('规格型号', 'gg_name', 10), col('单位', 'dw_name', 5, 'center'),
                             col('预设进价', 'g_jj', 8, 'right', MONEY), col('预设售价', 'g_sj', 8, 'right', MONEY),
                             col('当前库存', 'g_kc', 8, 'right', NUM, True)],
                            subtitle='商品类别：[goodsclass]')
# The party, warehouse and employee lists print the columns their list
# windows show, over the list query as the window has it open.
def party_list(noun, sn, type_field, amount_caption):
    p = sn[:-2]
    return [SEQ, col('编号', sn, 7), col(noun + '名称', p + 'name', 18), col('联系人', p + 'lxr', 7),
            col('联系电话', p + 'tele', 11), col(noun + '类型', type_field, 9), col('所属地区', 'z_name', 8),
            col(amount_caption, p + 'lwje', 10, 'right', MONEY, True), col('联系地址', p + 'address', 18),
            col('备注', p + 'note', 12)]


TEMPLATES['ghsxx'] = listing('ghsxx', '供货商信息表', 'ghsxx',
                             party_list('供货商', 'ghs_sn', 'gt_name', '我方应付金额'), page=A4L, subtitle='')
TEMPLATES['khxx'] = listing('khxx', '客户信息表', 'khxx',
                            party_list('客户', 'kh_sn', 'ktname', '我方应收金额'), page=A4L, subtitle='')
TEMPLATES['ckxxb'] = listing('ckxxb', '仓库信息表', 'ckxxb',
                             [SEQ, col('仓库编号', 'ck_sn', 8), col('仓库名称', 'ck_name', 14), col('负责人', 'ck_fzr', 8),
                              col('操作员', 'ck_aname', 14), col('联系电话', 'ck_tele', 11),
                              col('仓库地址', 'ck_address', 14), col('备注', 'ck_note', 14)],
                             page=A4L, subtitle='')
TEMPLATES['ygxxb'] = listing('ygxxb', '员工信息表', 'ygxxb',
                             [SEQ, col('员工姓名', 'u_name', 10), col('所任职务', 'u_duty', 10),
                              col('提成比例(%)', 'u_tc', 8, 'right', RATE), col('联系电话', 'u_tele', 12),
                              col('联系地址', 'u_address', 20), col('备注', 'u_note', 16)], subtitle='')


# The scan-to-pay records as the record window lists them (its query, the
# amount in yuan as xsje), headed by the date and time of printing.
def pay_records(name):
    ds = 'frxDBDataset1'
    W = A4L[0] - 2 * A4L[2]
    cols = [col('单据号', 'gl_djh', 14), col('发生金额', 'xsje', 9, 'right', MONEY, True),
            col('授权码', 'auth_code', 16, fit=True), col('交易类型', 'trade_type', 12, fit=True),
            col('机器订单号', 'transaction_id', 20, fit=True), col('发生时间', 'wx_time', 14, 'center'),
            col('操作员', 'a_name', 8)]
    rt = [text(0, 0, W, 7, '[comName]', size=11, align='center', font=SERIF),
          text(0, 7, W, 9, '微信支付宝付款信息表', size=15, bold=True, align='center', font=SERIF)]
    ph = [text(0, 0, W, 6, '打印日期：[Date] [Time]', size=8.5)]
    header, data, footer = grid(ds, cols, W, row_h=6, head_h=7, size=8.5)
    footer = [b.replace('合    计', '金额合计：') for b in footer]
    pf = [text(0, 0, W, 5, '第[Page#]页 共[TotalPages#]页', size=7.5, align='center')]
    return report(name, A4L, [band('ReportTitle', 17, rt), band('PageHeader', 7, ph)] + header + data + footer +
                  [band('PageFooter', 5, pf)])


TEMPLATES['wxcx'] = pay_records('wxcx')


def labels(name, with_price):
    """Price tags three across an A4 sheet; barcode labels four across
    (47.5 mm each inside 10 mm margins) with the Code 39 barcode of tm_code."""
    ds = 'frxDBDataset1'
    if with_price:
        W = (210 - 16) / 3
        # the barcode's digits print under its bars: the tag runs 2 mm below them
        objs = [text(2, 1, W - 4, 32, '', frame='LTRB', lw=0.3),
                text(2, 1, W - 4, 5, '[%s."company"]' % ds, size=7.5, align='center'),
                text(2, 6, W - 4, 6, '[%s."g_name"]' % ds, size=10, bold=True, align='center', wrap=True, shrink=True),
                text(2, 12, W - 4, 4.5, '规格：[%s."gg_name"]  单位：[%s."dw_name"]' % (ds, ds), size=7.5, align='center',
                     wrap=True, shrink=True),
                text(2, 16.5, W - 4, 6, '￥[%s."g_sj"]' % ds, size=13, bold=True, align='center', fmt=MONEY),
                barcode(8, 23, W - 16, 8, '[%s."g_sptm"]' % ds, size=6)]
        return report(name, (210, 297, 8), [band('MasterData', 35, objs, dataset=ds, columns=3)])
    W = 47.5
    objs = [text(1, 1, W - 2, 30, '', frame='LTRB', lw=0.3),
            text(1, 1.5, W - 2, 5, '[%s."g_name"]' % ds, size=8, bold=True, align='center', wrap=True, shrink=True),
            barcode(3, 7, W - 6, 22, '[%s."tm_code"]' % ds, kind='code39', size=6)]
    return report(name, (210, 297, 10), [band('MasterData', 33, objs, dataset=ds, columns=4)])


TEMPLATES['goodsprice'] = labels('goodsprice', True)
TEMPLATES['txm'] = labels('txm', False)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, xml in sorted(TEMPLATES.items()):
        with open(os.path.join(OUT, name + '.fr3'), 'w', encoding='utf-8') as f:
            f.write(xml)
    print('%d templates written to %s' % (len(TEMPLATES), os.path.normpath(OUT)))


if __name__ == '__main__':
    main()
