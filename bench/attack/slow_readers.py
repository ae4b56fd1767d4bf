#!/usr/bin/env python3
"""Sessions of one account ask for a large listing each (again while refused as busy) and then read
its answer slowly: a few KiB
every READ_EVERY seconds (within the server's send time-out), for HOLD seconds in all, then close.
Prints when each request was sent and how much of its answer it read.

  slow_readers.py USER PASSWORD SHARE PATH SESSIONS HOLD_SECONDS [READ_EVERY [FIRST_ADDRESS_BYTE]]"""
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, listing, refusal  # noqa: E402

user, password, share, path, sessions, hold = sys.argv[1:7]
read_every = float(sys.argv[7]) if len(sys.argv) > 7 else 20
first = int(sys.argv[8]) if len(sys.argv) > 8 else 10
results = {}


def reader(index):
    control = None
    try:
        control = Control("127.0.%d.%d" % (first, index + 1), receive_buffer=4096, timeout=120)
        control.login(user, password)
        end = time.time() + float(hold)
        got = 0
        refusals = 0
        while time.time() < end:
            # A refused request (busy) is asked again at once: a patient attacker keeps at it.
            control.send(listing(share, path))
            answer = control.tls.recv(4096)
            while b"</data>" not in answer and len(answer) < 600:
                answer += control.tls.recv(4096)
            why = refusal(answer.decode("utf-8", "replace")) if b"exception" in answer[:600] else None
            if why is None:
                got = len(answer)
                break
            refusals += 1
            control.buffer = b""
        while time.time() < end:
            time.sleep(read_every)
            chunk = control.tls.recv(4096)
            if not chunk:
                results[index] = "closed by the server after %d bytes (%d refusals first)" % (got, refusals)
                return
            got += len(chunk)
            if b"</data>" in chunk:
                results[index] = "whole answer read (%d bytes, %d refusals first)" % (got, refusals)
                return
        results[index] = "held, read %d bytes (%d refusals first)" % (got, refusals)
    except Exception as error:  # noqa: BLE001 (a report of what happened is the point)
        results[index] = "failed: %s" % error
    finally:
        if control:
            control.close()


threads = [threading.Thread(target=reader, args=(index,)) for index in range(int(sessions))]
for thread in threads:
    thread.start()
    time.sleep(0.05)
for thread in threads:
    thread.join()
for index in sorted(results):
    print("slow reader %d: %s" % (index, results[index]))
