#!/usr/bin/env python3
"""A PACS that never finishes a C-MOVE: it accepts one association on 127.0.0.1:PORT, then answers the
C-MOVE request with "pending" every 200 ms, also after a C-CANCEL, until the caller closes the connection
or SECONDS have passed. Each C-CANCEL received is printed as a line "C-CANCEL <message id>"."""
import socket
import struct
import sys
import time

IMPLICIT_LE = b"1.2.840.10008.1.2"


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_pdu(conn):
    head = read_exact(conn, 6)
    return head[0], read_exact(conn, struct.unpack(">I", head[2:6])[0])


def pdu(kind, body):
    return struct.pack(">BBI", kind, 0, len(body)) + body


def item(kind, body):
    return struct.pack(">BBH", kind, 0, len(body)) + body


def associate_ac(rq):
    body = struct.pack(">HH", 1, 0) + rq[4:36] + rq[36:68]
    body += item(0x10, b"1.2.840.10008.3.1.1.1")
    at = 68
    while at + 4 <= len(rq):
        kind, length = rq[at], struct.unpack(">H", rq[at + 2:at + 4])[0]
        value = rq[at + 4:at + 4 + length]
        if kind == 0x20:
            body += item(0x21, bytes([value[0], 0, 0, 0]) + item(0x40, IMPLICIT_LE))
        at += 4 + length
    body += item(0x50, item(0x51, struct.pack(">I", 16384)))
    return pdu(0x02, body)


def element(tag, value):
    return struct.pack("<HHI", 0, tag, len(value)) + value


def us(value):
    return struct.pack("<H", value)


def command_of(data):
    """Command field and message id of an implicit little endian command set."""
    fields, at = {}, 0
    while at + 8 <= len(data):
        _, tag, length = struct.unpack("<HHI", data[at:at + 8])
        fields[tag] = data[at + 8:at + 8 + length]
        at += 8 + length
    field = struct.unpack("<H", fields.get(0x0100, b"\0\0"))[0]
    msg_id = fields.get(0x0110) or fields.get(0x0120) or b"\0\0"
    return field, struct.unpack("<H", msg_id)[0]


def move_pending(context, msg_id):
    uid = b"1.2.840.10008.5.1.4.1.2.2.2\0"
    rest = (element(0x0002, uid) + element(0x0100, us(0x8021)) + element(0x0120, us(msg_id)) +
            element(0x0800, us(0x0101)) + element(0x0900, us(0xFF00)) + element(0x1020, us(1)) +
            element(0x1021, us(0)) + element(0x1022, us(0)) + element(0x1023, us(0)))
    command = element(0x0000, struct.pack("<I", len(rest))) + rest
    pdv = struct.pack(">IBB", len(command) + 2, context, 0x03) + command
    return pdu(0x04, pdv)


def main():
    port, seconds = int(sys.argv[1]), float(sys.argv[2])
    end = time.time() + seconds
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(4)
    server.settimeout(0.2)
    while time.time() < end:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        # The readiness probe of the test connects and closes at once.
        try:
            serve(conn, end)
        except (EOFError, OSError):
            pass
        conn.close()


def serve(conn, end):
    kind, rq = read_pdu(conn)
    if kind != 0x01:
        return
    conn.sendall(associate_ac(rq))
    context, msg_id, moving = 1, 0, False
    conn.settimeout(0.2)
    while time.time() < end:
        try:
            kind, body = read_pdu(conn)
            if kind == 0x04:
                at = 0
                while at + 6 <= len(body):
                    length = struct.unpack(">I", body[at:at + 4])[0]
                    context, control = body[at + 4], body[at + 5]
                    if control & 1:
                        field, mid = command_of(body[at + 6:at + 4 + length])
                        if field == 0x0021:
                            msg_id, moving = mid, True
                        elif field == 0x0FFF:
                            print("C-CANCEL", mid, flush=True)
                    at += 4 + length
            elif kind == 0x05:
                conn.sendall(pdu(0x06, b"\0\0\0\0"))
                return
            elif kind == 0x07:
                return
        except socket.timeout:
            pass
        if moving:
            conn.sendall(move_pending(context, msg_id))


if __name__ == "__main__":
    main()
