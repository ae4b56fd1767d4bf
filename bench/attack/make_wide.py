#!/usr/bin/env python3
"""Makes COUNT empty files with names of NAME_LENGTH characters in FOLDER (a folder an account
could fill by uploads; made directly to save the time).  make_wide.py FOLDER COUNT NAME_LENGTH"""
import os
import sys

folder, count, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(folder, exist_ok=True)
for index in range(count):
    name = str(index)
    open(os.path.join(folder, "n" * (length - len(name)) + name), "w").close()
