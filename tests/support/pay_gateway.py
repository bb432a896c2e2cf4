#!/usr/bin/env python3
"""Local HTTPS payment gateway of the tests.

pay_gateway.py CERT KEY MERCHANT_KEY FOLDER [DELAY_SECONDS [strict]]
Prints the port it listens on (127.0.0.1), then serves until killed. Every
request body is kept as FOLDER/<n>.xml. The payment code (auth_code) says
how a pay request is answered:
  ok      paid          refuse  refused        query   "need query" (a
  query then says SUCCESS)    bad  not XML      forged  signed with
  another key               other  paid, for another order number
  silent  no reply within DELAY_SECONDS, nothing taken
  takesilent  the money taken, then no reply within DELAY_SECONDS (a
  query then says SUCCESS)
  short   paid, for 1 fen         dollar  paid, in another currency
  queryshort  "need query"; the query then says SUCCESS for 1 fen
strict: an order number is taken once, as a gateway takes it: a pay
request under a number seen before is refused. The gateway keeps its own ledger of what it took, one order a
line ("<out_trade_no> <fen>"), in FOLDER/ledger.txt.
Replies are signed as the gateway signs: MD5 over the sorted non-empty
fields and "key=...", upper-case hexadecimal.
"""
import hashlib, http.server, os, re, ssl, sys, time

cert, keyfile, merchant_key, folder = sys.argv[1:5]
delay = float(sys.argv[5]) if len(sys.argv) > 5 else 5.0
strict = len(sys.argv) > 6 and sys.argv[6] == "strict"
pending = {}
count = [0]
seen = set()
ledger = {}


def take(no, fee):
    ledger[no] = fee
    with open(os.path.join(folder, "ledger.tmp"), "w") as f:
        f.write("".join(f"{k} {v}\n" for k, v in ledger.items()))
    os.replace(os.path.join(folder, "ledger.tmp"), os.path.join(folder, "ledger.txt"))


def sign(fields, key):
    text = "&".join(f"{k}={v}" for k, v in sorted(fields.items(), key=lambda kv: kv[0].lower()) if v != "")
    return hashlib.md5((text + "&key=" + key).encode()).hexdigest().upper()


def parse(body):
    body = body.decode("utf-8-sig")
    return dict(re.findall(r"<(\w+)><!\[CDATA\[(.*?)\]\]></\1>", body, re.S))


def reply(fields, key=None):
    fields = dict(fields, nonce_str="r" * 32, mch_id=req_mch[0])
    fields["sign"] = sign(fields, key or merchant_key)
    return ("<xml>" + "".join(f"<{k}><![CDATA[{v}]]></{k}>" for k, v in fields.items()) + "</xml>").encode()


req_mch = [""]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        count[0] += 1
        with open(os.path.join(folder, f"{count[0]}.xml"), "wb") as f:
            f.write(body)
        with open(os.path.join(folder, f"{count[0]}.type"), "w") as f:
            f.write(self.headers.get("Content-Type", ""))
        p = parse(body)
        req_mch[0] = p.get("mch_id", "")
        given = p.pop("sign", "")
        if self.path != "/pay/gateway" or given != sign(p, merchant_key):
            out = reply({"status": "400", "message": "签名错误"})
        elif p.get("service") == "unified.trade.query":
            no = p.get("out_trade_no", "")
            if no in pending:
                out = reply({"status": "0", "result_code": "0", "trade_state": "SUCCESS", "total_fee": pending[no],
                             "out_trade_no": no, "transaction_id": "T" + no, "time_end": "20261212101010"})
            else:
                out = reply({"status": "0", "result_code": "0", "trade_state": "NOTPAY", "total_fee": "0"})
        else:
            code, no, fee = p.get("auth_code", ""), p.get("out_trade_no", ""), p.get("total_fee", "")
            repeated = strict and no in seen
            seen.add(no)
            paid = {"status": "0", "result_code": "0", "out_trade_no": no, "total_fee": fee, "trade_type": "pay.weixin.micropay",
                    "transaction_id": "T" + no, "out_transaction_id": "W" + no, "time_end": "20261212101010",
                    "service": "unified.trade.micropay", "err_code": "", "err_msg": ""}
            if repeated:
                out = reply({"status": "0", "result_code": "1", "err_code": "ORDERREPEAT", "err_msg": "订单号重复"})
            elif code == "ok":
                take(no, fee)
                out = reply(paid)
            elif code == "refuse":
                out = reply({"status": "0", "result_code": "1", "err_code": "NOTENOUGH", "err_msg": "余额不足"})
            elif code == "short":
                out = reply(dict(paid, total_fee="1"))
            elif code == "dollar":
                out = reply(dict(paid, fee_type="USD"))
            elif code in ("query", "queryshort"):
                pending[no] = fee if code == "query" else "1"
                take(no, pending[no])
                out = reply({"status": "0", "result_code": "1", "need_query": "Y", "err_msg": "需要用户输入支付密码",
                             "trade_type": "pay.weixin.micropay", "out_trade_no": no})
            elif code == "bad":
                out = b"<html><body>502 Bad Gateway"
            elif code == "other":
                out = reply(dict(paid, out_trade_no=no + "X"))
            elif code == "forged":
                out = reply(paid, key="not-the-merchant-key")
            elif code in ("silent", "takesilent"):
                if code == "takesilent":
                    pending[no] = fee
                    take(no, fee)
                time.sleep(delay)
                return
            else:
                out = reply({"status": "0", "result_code": "1", "err_msg": "未知授权码"})
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=UTF-8")
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, keyfile)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
