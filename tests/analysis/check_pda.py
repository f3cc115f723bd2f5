#!/usr/bin/env python3
"""Reads the analysis section of a results companion with struct alone and prints what it found."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
out = {}
assert data[:10] == b"\xaa" * 4 + b"\x55" * 4 + b"\x00\x02", "magic"
flag, channel, beats = struct.unpack_from("<iii", data, 671)
out.update(flag=flag, channel=channel, beats=beats)
pos = 110000
counts = struct.unpack_from("<12i", data, pos)
pos += 48
out["counts"] = ",".join(map(str, counts))
records = []
links_zero = True
for n in counts:
    for _ in range(n):
        index, width, width2, flag_b, itype, rr, selected, number = struct.unpack_from("<iiiBB2xiB3xi", data, pos)
        links_zero = links_zero and data[pos + 21:pos + 24] == b"\0\0\0" and data[pos + 14:pos + 16] == b"\0\0"
        records.append((index, width, width2, flag_b, itype, rr, selected, number))
        pos += 28
out["links_zero"] = int(links_zero)
if records:
    out["first"] = ",".join(map(str, records[0]))
    out["numbers"] = ",".join(str(r[7]) for r in sorted(records))[:60]
templates = struct.unpack_from("<1100i", data, pos)
pos += 4400
out["template0_40"] = templates[40]
type_counts = struct.unpack_from("<12i", data, pos)
pos += 48
out["type_counts"] = ",".join(map(str, type_counts))
widths = struct.unpack_from("<11i", data, pos)
pos += 44
classes = struct.unpack_from("<12i", data, pos)
pos += 48
out["classes"] = ",".join(map(str, classes))
pos += 5 * 44
stats = data[pos:pos + 3236]
pos += 3236
out["stat_beats"] = struct.unpack_from("<i", stats, 0)[0]
out["mean_rr_0"] = struct.unpack_from("<i", stats, 404)[0]
out["normal_0"] = struct.unpack_from("<i", stats, 604)[0]
out["ventricular_0"] = struct.unpack_from("<i", stats, 604 + 200)[0]
out["start"] = struct.unpack_from("<q", stats, 3136)[0]
out["pause0"] = ",".join(map(str, struct.unpack_from("<iiq", stats, 3148)))
out["end"] = pos
out["size"] = len(data)
for k, v in out.items():
    print(f"{k}={v}")
