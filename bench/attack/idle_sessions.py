#!/usr/bin/env python3
"""ACCOUNTS accounts (NAME1, NAME2, ...) each log in SESSIONS times from fresh loopback addresses and
stay logged in, idle, for HOLD seconds; prints how many logins each got and the refusals.

  idle_sessions.py NAME PASSWORD ACCOUNTS SESSIONS HOLD_SECONDS"""
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, refusal  # noqa: E402

name, password, accounts, sessions, hold = sys.argv[1:6]
outcomes = {}
lock = threading.Lock()
held = []


def one(account, index):
    try:
        control = Control("127.%d.%d.%d" % (60 + account, index // 200, index % 200 + 1), timeout=30)
        control.login("%s%d" % (name, account + 1), password)
        with lock:
            held.append(control)
        outcome = "logged in"
    except Exception as error:  # noqa: BLE001
        text = str(error)
        outcome = "refused: " + (refusal(text) or text[:160])
    with lock:
        outcomes[outcome] = outcomes.get(outcome, 0) + 1


threads = [threading.Thread(target=one, args=(account, index))
           for account in range(int(accounts)) for index in range(int(sessions))]
for thread in threads:
    thread.start()
    time.sleep(0.01)
for thread in threads:
    thread.join()
for outcome, count in sorted(outcomes.items()):
    print("%d: %s" % (count, outcome), flush=True)
time.sleep(float(hold))
for control in held:
    control.close()
