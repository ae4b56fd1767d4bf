#!/usr/bin/env python3
"""One session uploads one-file lists whose fields are hostile (times, sizes, permissions out of
range or malformed); prints each answer: prepared, or the refusal.  hostile_upload_fields.py USER PASSWORD"""
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, message, refusal  # noqa: E402

CASES = [
    ('size="1"', 'lastModifiedTime="9223372036854775807"'),
    ('size="1"', 'lastModifiedTime="-9223372036854775808"'),
    ('size="1"', 'lastModifiedTime="99999999999999"'),
    ('size="1"', 'lastModifiedTime="-99999999999999"'),
    ('size="1"', 'lastModifiedTime="1e30"'),
    ('size="-1"', 'lastModifiedTime="1"'),
    ('size="9223372036854775807"', 'lastModifiedTime="1"'),
    ('size="18446744073709551616"', 'lastModifiedTime="1"'),
    ('size="0x10"', 'lastModifiedTime="1"'),
    ('size="1" permissions="-1"', 'lastModifiedTime="1"'),
    ('size="1" permissions="99999999999"', 'lastModifiedTime="1"'),
    ('size="1" permissions="4095"', 'lastModifiedTime="1"'),
]

control = Control("127.0.0.5", timeout=60)
control.login(sys.argv[1], sys.argv[2])
for index, (size, time) in enumerate(CASES):
    permissions = "" if "permissions" in size else 'permissions="420" '
    item = '<fileData name="hostile%%2Ff%d" isDirectory="0" %s%s %s/>' % (index, permissions, size, time)
    control.send(message("upload", 'channelType="0" proposedBandwidthLimit="0" isRecursive="1" '
                         'socketBufferSize="33554432" isSimulated="0"',
                         '<transferName name="h"/><sourceLabel value="a"/><destinationLabel value="b"/>'
                         '<mountPoint displayName="S"/><fileInformations>%s</fileInformations>' % item))
    answer = control.read_answer()
    why = refusal(answer)
    print("%-45s %-40s %s" % (size, time, "refused: " + why if why else "prepared"), flush=True)
control.close()
