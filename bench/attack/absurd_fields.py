#!/usr/bin/env python3
"""Absurd fields on the control channel, before login (as a stranger) and after it, each case on a
connection of its own from an address of its own: prints the answer (or how the connection ended)
and whether the server still lists a folder for the honest account afterwards.

  absurd_fields.py USER PASSWORD"""
import sys
import uuid

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from control_client import Control, message, refusal, login_message, listing  # noqa: E402

user, password = sys.argv[1:3]
HUGE = "18446744073709551616"


def auth(attributes):
    return ('<data version="1.0"><request><authentication messageID="%s" %s/></request></data>\n'
            % (uuid.uuid4(), attributes))


BEFORE = [
    ("version overflow", auth('protocolVersion="%s" softwareVersion="7.7.0" username="%s" cleartextPassword="%s" '
                              'clientType="2" clientApplicationID="%s"' % (HUGE, user, password, uuid.uuid4()))),
    ("software version absurd", auth('protocolVersion="1" softwareVersion="99999999999.-1.%s" username="%s" '
                                     'cleartextPassword="%s" clientType="2"' % (HUGE, user, password))),
    ("client type negative", auth('protocolVersion="1" softwareVersion="7.7.0" username="%s" cleartextPassword="%s" '
                                  'clientType="-2147483649"' % (user, password))),
    ("user name 60 KiB", auth('protocolVersion="1" softwareVersion="7.7.0" username="%s" cleartextPassword="x" '
                              'clientType="2"' % ("u" * 61000))),
    ("password of escapes", auth('protocolVersion="1" softwareVersion="7.7.0" username="%s" cleartextPassword="%s" '
                                 'clientType="2"' % (user, "&#x10FFFF;" * 5000))),
    ("bad character reference", auth('protocolVersion="1" softwareVersion="7.7.0" username="&#0;&#xD800;" '
                                     'cleartextPassword="x" clientType="2"')),
    ("entity declaration", '<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "%s"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>'
                           '<data version="1.0"><request><authentication username="&b;"/></request></data>\n'
                           % ("x" * 1000)),
    ("nesting 16000 deep", "<data>" + "<a>" * 16000 + "</a>" * 16000 + "</data>\n"),
    ("65 KiB message", auth('username="%s"' % ("u" * 66000))),
    ("no end at all", "<data>" + "x" * 70000),
    ("other method first", message("listFileOrDirectory", 'relativePath="" fileFolderTypes="3"', "")),
    ("second data root", "<data/><data/>\n"),
    ("NUL in message", "<data version=\"1.0\">\0</data>\n"),
]

AFTER = [
    ("listing absurd types", message("listFileOrDirectory", 'relativePath="" includeParentDirectoryInResult="%s" '
                                     'fileFolderTypes="%s" actualFileSystem="-1"' % (HUGE, HUGE),
                                     '<mountPoint displayName="S"/>')),
    ("upload absurd numbers", message("upload", 'channelType="99" proposedBandwidthLimit="-1" isRecursive="7" '
                                      'socketBufferSize="9223372036854775807" isSimulated="%s"' % HUGE,
                                      '<transferName name="h"/><sourceLabel value="a"/><destinationLabel value="b"/>'
                                      '<mountPoint displayName="S"/><fileInformations><fileData name="f" isDirectory="0" '
                                      'permissions="420" size="1" lastModifiedTime="1"/></fileInformations>')),
    ("upload negative buffer", message("upload", 'channelType="1" proposedBandwidthLimit="0" isRecursive="1" '
                                       'socketBufferSize="-2147483648" isSimulated="0"',
                                       '<transferName name="h"/><sourceLabel value="a"/><destinationLabel value="b"/>'
                                       '<mountPoint displayName="S"/><fileInformations><fileData name="g" '
                                       'isDirectory="0" permissions="420" size="1" lastModifiedTime="1"/>'
                                       '</fileInformations>')),
    ("upload 100000 duplicate names", message("upload", 'channelType="0" proposedBandwidthLimit="0" isRecursive="1" '
                                              'socketBufferSize="0" isSimulated="0"',
                                              '<transferName name="h"/><sourceLabel value="a"/><destinationLabel '
                                              'value="b"/><mountPoint displayName="S"/><fileInformations>%s'
                                              '</fileInformations>' % ('<fileData name="d" isDirectory="0" '
                                                                       'permissions="420" size="%s" lastModifiedTime="1"/>'
                                                                       % "9223372036854775807") * 100000)),
    ("cancel unknown transfer", message("cancelTransfer", 'transferID="%s"' % uuid.uuid4(), "")),
    ("cancel malformed id", message("cancelTransfer", 'transferID="{%s}"' % ("f" * 5000), "")),
    ("unknown method 4 MiB", message("noSuchMethod", "", "<a/>" * 1000000)),
    ("removal of the share root", message("removeFilesOrDirectories", "", '<mountPoint displayName="S"/><relativePaths>'
                                          '<relativePath value=""/><relativePath value="/"/><relativePath value=".."/>'
                                          '</relativePaths>')),
    ("attributes 3000 on one element", message("listFileOrDirectory", " ".join('x%d="1"' % i for i in range(3000)),
                                               '<mountPoint displayName="S"/>')),
    ("duplicate attribute", message("listFileOrDirectory", 'relativePath="" relativePath="../.." fileFolderTypes="3"',
                                    '<mountPoint displayName="S"/>')),
]


def run(name, text, login, address):
    try:
        control = Control(address, timeout=30)
        if login:
            control.login(user, password)
        control.send(text)
        answer = control.read_answer()
        why = refusal(answer)
        outcome = "refused: " + why[:110] if why else "answered: " + answer.replace("\n", " ")[:110]
        control.close()
    except Exception as error:  # noqa: BLE001
        outcome = "connection ended: %s" % (type(error).__name__ + " " + str(error))[:90]
    print("%-8s %-32s %s" % ("after" if login else "before", name, outcome), flush=True)


for index, (name, text) in enumerate(BEFORE):
    run(name, text, False, "127.0.60.%d" % (index + 1))
for index, (name, text) in enumerate(AFTER):
    run(name, text, True, "127.0.61.%d" % (index + 1))
control = Control("127.0.62.1", timeout=30)
control.login(user, password)
control.send(listing("S", ""))
print("honest listing afterwards:", "answered" if "exception" not in control.read_answer() else "refused")
