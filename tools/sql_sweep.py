#!/usr/bin/env python3
"""Developer tool: collects the SQL texts quoted in the design notes into a
file, one statement per line, so that tests/core/dialect_sweep_test.cpp can
translate and prepare each of them against a fresh account database.

Texts concatenated from pieces ("... where a='" + x + "'") are completed by
putting a plausible literal in place of each spliced piece; optional clauses
spliced in parentheses are left out. Statements whose spliced pieces cannot
be guessed (a table or column name, a whole condition) are skipped.

usage: tools/sql_sweep.py NOTES_DIR OUT_FILE
"""
import re
import sys
from pathlib import Path

START = re.compile(r'"\s*(select|update|insert|delete|create|alter|drop)\b', re.I)
PLUS = re.compile(r'\s*\+\s*')
NAME_WORDS = {"from", "table", "into", "update", "join", "by", "select", "where",
              "and", "or", "on", "set", "exists", "not", "in", "as", "union"}


def read_string(text, i):
    """text[i] is a double quote; returns (body, index after the closing quote)."""
    j = text.find('"', i + 1)
    if j < 0:
        return None, len(text)
    return text[i + 1:j], j + 1


def read_splice(text, i):
    """A spliced piece starts at i (not a quote). Returns (piece, end index,
    continues) where continues tells whether a quoted piece follows."""
    if text.startswith("(", i) or text.startswith("[", i):
        opener = text[i]
        closer = ")" if opener == "(" else "]"
        depth, k, in_str = 0, i, False
        while k < len(text):
            c = text[k]
            if c == '"':
                in_str = not in_str
            elif not in_str and c == opener:
                depth += 1
            elif not in_str and c == closer:
                depth -= 1
                if depth == 0:
                    k += 1
                    break
            elif not in_str and c == "\n":
                break
            k += 1
        piece = text[i:k]
        m = PLUS.match(text, k)
        if m and text.startswith('"', m.end()):
            return piece, m.end(), True
        return piece, k, False
    # a plain piece runs up to the next + "..." within a short distance
    m = re.compile(r'[^"\n]{1,80}?\s\+\s*"').match(text, i)
    if m:
        piece = text[i:m.end()]
        piece = piece[:piece.rfind("+")].strip()
        if not re.search(r"\s\+\s", piece) and "," not in piece.replace("`", ""):
            return piece, m.end() - 1, True
    m = re.compile(r'[^"\n;,.]{0,60}').match(text, i)
    return text[i:m.end()].strip(), m.end(), False


def literal_for(sql_so_far, piece):
    """The literal that stands for a spliced piece, or None when none fits."""
    tail = sql_so_far.rstrip()
    low = piece.lower()
    datey = any(w in low for w in ("date", "d1", "d2", "day", "rq", "日期", "time")) or \
        re.search(r"(rq|date|sj)\w*\s*(>=|<=|<|>|=|like)\s*'%?$", sql_so_far, re.I)
    if sql_so_far.endswith("'") or sql_so_far.endswith("'%") or sql_so_far.endswith("%"):
        return "2026-03-15" if datey else "100001"
    if tail.endswith("["):
        return None
    if re.search(r"[=<>(,+\-*/]$", tail):
        if datey and re.search(r"(rq|date)\w*\s*(>=|<=|<|>|=)$", tail, re.I):
            return "'2026-03-15'"
        return "1"
    last = re.findall(r"[A-Za-z_]+$", tail)
    if last and last[0].lower() in NAME_WORDS:
        return None
    if tail.lower().endswith(" top"):
        return "1"
    return None


def complete_placeholders(sql):
    """<name> placeholders inside a text: a literal in their place."""
    if "..." in sql or "…" in sql:
        return None
    if re.search(r"\[<[^>]*>\]", sql):
        return None
    sql = re.sub(r"'<[^>]*(date|日期)[^>]*>'", "'2026-03-15'", sql)
    sql = re.sub(r"'<[^>]*>'", "'100001'", sql)
    sql = re.sub(r"(?<=[=<>(, ])<[^>]*>", "1", sql)
    if "<" in sql and re.search(r"<[a-zA-Z\u4e00-\u9fff]", sql):
        return None
    return sql


def extract(text):
    out, skipped = [], []
    pos = 0
    while True:
        m = START.search(text, pos)
        if not m:
            break
        i = m.start()
        body, k = read_string(text, i)
        if body is None:
            break
        sql = body
        ok = True
        while True:
            p = PLUS.match(text, k)
            if not p:
                # a piece named without "+": "... gl_djh='" number "'"
                bare = re.compile(r"[ \t]+([A-Za-z_`][\w` ]{0,30}?)[ \t]+(?=\"')").match(text, k)
                if bare and sql.endswith("'"):
                    sql += literal_for(sql, bare.group(1))
                    piece, k = read_string(text, bare.end())
                    sql += piece
                    continue
                break
            j = p.end()
            if text.startswith('"', j):
                piece, k = read_string(text, j)
                if piece is None:
                    ok = False
                    break
                sql += piece
                continue
            piece, end, cont = read_splice(text, j)
            if piece[:1] in "([" and '"' in piece:
                lit = ""        # an optional clause: left out
            else:
                lit = literal_for(sql, piece)
            if lit is None:
                ok = False
                k = end
                break
            sql += lit
            k = end
            if not cont:
                break
            piece, k = read_string(text, k)
            if piece is None:
                ok = False
                break
            sql += piece
        pos = max(k, i + 1)
        if ok:
            done = complete_placeholders(sql)
            if done is None:
                skipped.append(sql)
                continue
            done = " ".join(done.split())
            if done.count("'") % 2 or re.search(
                    r"([=(,<>+\-*/]|\b(and|or|where|from|select|values|set|by|on|in|not|union|as|join))$", done, re.I):
                skipped.append(done)    # a text left open: a fragment
                continue
            # a piece that only opens a statement is a fragment
            if len(done.split()) < 2 or re.fullmatch(r"(select|update|delete|insert into|delete from)\s*", done, re.I):
                skipped.append(done)
                continue
            out.append(done)
        else:
            skipped.append(sql)
    return out, skipped


def main():
    notes = Path(sys.argv[1])
    target = Path(sys.argv[2])
    every, skipped = [], []
    for f in sorted(notes.glob("*.md")):
        o, s = extract(f.read_text(encoding="utf-8"))
        every += o
        skipped += s
    unique = list(dict.fromkeys(every))
    target.write_text("\n".join(unique) + "\n", encoding="utf-8")
    Path(str(target) + ".skipped").write_text("\n".join(skipped) + "\n", encoding="utf-8")
    print(f"{len(every)} statements ({len(unique)} distinct) written, {len(skipped)} fragments skipped")


if __name__ == "__main__":
    main()
