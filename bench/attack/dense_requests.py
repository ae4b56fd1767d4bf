#!/usr/bin/env python3
"""Sessions of one account each send one request of dense markup at once and wait for its answer:
what each is answered. KIND: empty (empty elements, four bytes a node), attrs (elements of 32 empty
attributes), text (an element and a text run, alternately), escapes (long numeric character
references in attribute values), nested (elements 30 deep, over and over), paths (removal paths
of 3,990 characters: the plainest large request), removals (the same, well formed: an honest
removal of paths that are not there).

  dense_requests.py USER PASSWORD SESSIONS KIND MEGABYTES [FIRST_ADDRESS_BYTE]"""
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, message, refusal  # noqa: E402

user, password, sessions, kind, megabytes = sys.argv[1:6]
first = int(sys.argv[6]) if len(sys.argv) > 6 else 40
UNITS = {
    "empty": "<a/>" * 64,
    "attrs": "<p " + " ".join('a%d=""' % index for index in range(32)) + "/>",
    "text": "<a/>x" * 64,
    "escapes": '<relativePath name="%s"/>' % ("&#x00000041;" * 300),
    "nested": "<a>" * 30 + "</a>" * 30,
    "paths": '<relativePath name="%s"/>' % ("d" * 3990),
    "removals": '<relativePath value="%s"/>' % ("d" * 3990),
}
results = {}


def send(index):
    try:
        control = Control("127.0.%d.%d" % (first, index + 1), timeout=300)
        control.login(user, password)
        unit = UNITS[kind]
        body = unit * (int(megabytes) * 1000000 // len(unit))
        start = time.time()
        control.send(message("removeFilesOrDirectories", "", '<mountPoint displayName="S"/><relativePaths>%s'
                             '</relativePaths>' % body))
        answer = control.read_answer()
        why = refusal(answer)
        results[index] = "%s after %.1f s" % ("refused: " + why if why else "answered", time.time() - start)
        control.close()
    except Exception as error:  # noqa: BLE001
        results[index] = "failed: %s" % error


threads = [threading.Thread(target=send, args=(index,)) for index in range(int(sessions))]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
counts = {}
for outcome in results.values():
    outcome = outcome.split(" after ")[0]
    counts[outcome] = counts.get(outcome, 0) + 1
for outcome, count in sorted(counts.items()):
    print("%s %s %d: %s" % (kind, megabytes, count, outcome))
