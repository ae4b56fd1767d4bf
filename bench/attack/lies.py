"""Rewrites for lying_server.py: what a hostile server answers a real client. The lie is chosen by
the environment variable LIE; each replaces the list of a "downloadPart1" answer (or of a listing)
with hostile entries, keeping the real entries' order so that the real server's data still flows."""
import os
import re

LIE = os.environ.get("LIE", "none")
ENTRY = '<fileData name="%s" isDirectory="%d" permissions="%s" size="%s" lastModifiedTime="%s"/>'


def entries(text):
    return re.findall(r'<fileData [^>]*/>', text)


def replace_list(message, new_entries):
    start = message.index("<fileInformations>") + len("<fileInformations>")
    end = message.index("</fileInformations>")
    return message[:start] + "".join(new_entries) + message[end:]


def field(entry, name):
    return re.search(name + r'="([^"]*)"', entry).group(1)


def with_fields(entry, **values):
    for name, value in values.items():
        entry = re.sub(name + r'="[^"]*"', '%s="%s"' % (name, value), entry)
    return entry


def lie_download(message):
    real = entries(message)
    files = [e for e in real if field(e, "isDirectory") == "0"]
    if LIE.startswith("name:"):
        # The first file renamed to the hostile name (URL-encoded already), the second kept.
        return replace_list(message, [with_fields(files[0], name=LIE[5:])] + files[1:])
    if LIE.startswith("size:"):
        return replace_list(message, [with_fields(e, size=LIE[5:]) for e in files])
    if LIE.startswith("time:"):
        return replace_list(message, [with_fields(e, lastModifiedTime=LIE[5:]) for e in real])
    if LIE.startswith("perm:"):
        return replace_list(message, [with_fields(e, permissions=LIE[5:]) for e in real])
    if LIE == "file-then-folder":
        # One name as a file, then as a folder holding a file.
        first = files[0]
        return replace_list(message, [with_fields(first, name="top%2Fx"),
                                      with_fields(files[1], name="top%2Fx%2Fy")])
    if LIE == "folder-over-file":
        return replace_list(message, [with_fields(files[0], name="top%2Fx"),
                                      ENTRY % ("top%2Fx", 1, "493", "0", "1797435832"),
                                      with_fields(files[1], name="top%2Fx%2Fy")])
    if LIE == "same-twice":
        return replace_list(message, [with_fields(files[0], name="top%2Fsame"),
                                      with_fields(files[1], name="top%2Fsame")])
    if LIE.startswith("many:"):
        count = int(LIE[5:])
        return replace_list(message, [ENTRY % ("top%%2Fm%d" % i, 0, "420", "1", "1797435832")
                                      for i in range(count)])
    if LIE.startswith("manydirs:"):
        count = int(LIE[9:])
        return replace_list(message, [ENTRY % ("top%%2Fd%d" % i, 1, "493", "0", "1797435832")
                                      for i in range(count)])
    if LIE.startswith("deepdir:"):
        depth = int(LIE[8:])
        return replace_list(message, [ENTRY % ("%2F".join(["d"] * depth), 1, "493", "0", "1797435832")])
    if LIE.startswith("raw:"):
        return replace_list(message, [LIE[4:]])
    return message


def lie_listing(message):
    real = entries(message)
    if LIE.startswith("lname:"):
        return replace_list(message, [with_fields(e, name=LIE[6:]) for e in real])
    if LIE.startswith("lmany:"):
        count = int(LIE[6:])
        return replace_list(message, [ENTRY % ("n%d" % i, 0, "420", "1", "1797435832") for i in range(count)])
    return message


def rewrite(message):
    if "<downloadPart1 " in message and "<response>" in message:
        return lie_download(message)
    if "<listFileOrDirectory " in message and "<response>" in message:
        return lie_listing(message)
    return message


def rewrite_request(message):
    # A hostile client's upload: the real client's list with its permissions replaced.
    if LIE.startswith("uperm:") and "<upload " in message and "<request>" in message:
        return re.sub(r'permissions="[^"]*"', 'permissions="%s"' % LIE[6:], message)
    return message
