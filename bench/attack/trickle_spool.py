#!/usr/bin/env python3
"""Sessions of one account each send the bulk of a large removal request at once and then its rest a
byte every PAUSE seconds (within the server's 60 s stall limit), for HOLD seconds, then close without
finishing: the request's bytes wait in the server's spool all that time.

  trickle_spool.py USER PASSWORD SESSIONS MEGABYTES HOLD_SECONDS [PAUSE [FIRST_ADDRESS_BYTE]]"""
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, message  # noqa: E402

user, password, sessions, megabytes, hold = sys.argv[1:6]
pause = float(sys.argv[6]) if len(sys.argv) > 6 else 30
first = int(sys.argv[7]) if len(sys.argv) > 7 else 20
entry = '<relativePath name="%s"/>' % ("d" * 3990)
results = {}


def trickler(index):
    control = None
    try:
        control = Control("127.0.%d.%d" % (first, index + 1), timeout=120)
        control.login(user, password)
        head = message("removeFilesOrDirectories", "", '<mountPoint displayName="S"/><relativePaths>')
        head = head[:head.index("</removeFilesOrDirectories>")]
        control.send(head)
        block = (entry * 256).encode()
        sent = len(head)
        while sent + len(block) < int(megabytes) * 1000000:
            control.send(block)
            sent += len(block)
        end = time.time() + float(hold)
        while time.time() < end:
            time.sleep(pause)
            control.send(b" ")
            sent += 1
        results[index] = "held %d bytes" % sent
    except Exception as error:  # noqa: BLE001
        results[index] = "failed: %s" % error
    finally:
        if control:
            control.close()


threads = [threading.Thread(target=trickler, args=(index,)) for index in range(int(sessions))]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
for index in sorted(results):
    print("trickler %d: %s" % (index, results[index]))
