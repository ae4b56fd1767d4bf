#!/usr/bin/env python3
"""Sessions of one account each prepare uploads of ENTRIES files (the transfer is never started),
ROUNDS times one after another in each session, then stay logged in for HOLD seconds: what the
server keeps of their lists. Prints each session's answers (kept, or the refusal).

  kept_lists.py USER PASSWORD SESSIONS ENTRIES ROUNDS HOLD_SECONDS [FIRST_ADDRESS_BYTE]"""
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, message, refusal  # noqa: E402

user, password, sessions, entries, rounds, hold = sys.argv[1:7]
first = int(sys.argv[7]) if len(sys.argv) > 7 else 30
results = {}


def upload(tag, count):
    items = "".join('<fileData name="kept%%2F%s%%2Ffile-with-a-name-of-some-length-%d" isDirectory="0" '
                    'permissions="420" size="1" lastModifiedTime="1797437415"/>' % (tag, index)
                    for index in range(count))
    return message("upload", 'channelType="0" proposedBandwidthLimit="0" isRecursive="1" '
                   'socketBufferSize="33554432" isSimulated="0"',
                   '<transferName name="kept"/><sourceLabel value="a"/><destinationLabel value="b"/>'
                   '<mountPoint displayName="S"/><fileInformations>%s</fileInformations>' % items)


def session(index):
    control = None
    outcomes = []
    try:
        control = Control("127.0.%d.%d" % (first, index + 1), timeout=120)
        control.login(user, password)
        for round_ in range(int(rounds)):
            control.send(upload("%s-%d-%d" % (user, index, round_), int(entries)))
            answer = control.read_answer()
            why = refusal(answer)
            outcomes.append("refused: " + why if why else "prepared")
        time.sleep(float(hold))
    except Exception as error:  # noqa: BLE001
        outcomes.append("failed: %s" % error)
    finally:
        results[index] = outcomes
        if control:
            control.close()


threads = [threading.Thread(target=session, args=(index,)) for index in range(int(sessions))]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
counts = {}
for outcomes in results.values():
    for outcome in outcomes:
        counts[outcome] = counts.get(outcome, 0) + 1
for outcome, count in sorted(counts.items()):
    print("%s %d: %s" % (user, count, outcome))
