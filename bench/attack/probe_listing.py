#!/usr/bin/env python3
"""Another account's large listing, asked again and again: each answer's time, or its refusal.

  probe_listing.py USER PASSWORD SHARE PATH TIMES PAUSE_SECONDS [SOURCE_ADDRESS]"""
import sys
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, listing, refusal  # noqa: E402

user, password, share, path, times, pause = sys.argv[1:7]
source = sys.argv[7] if len(sys.argv) > 7 else "127.0.0.1"
for attempt in range(int(times)):
    start = time.time()
    try:
        control = Control(source, timeout=120)
        control.login(user, password)
        control.send(listing(share, path))
        answer = control.read_answer()
        why = refusal(answer)
        print("probe %d: %s after %.1f s (%d bytes)" % (attempt, "refused: " + why if why else "answered",
                                                         time.time() - start, len(answer)), flush=True)
        control.close()
    except Exception as error:  # noqa: BLE001
        print("probe %d: failed after %.1f s: %s" % (attempt, time.time() - start, error), flush=True)
    time.sleep(float(pause))
