"""A raw control-channel client for attack scenarios: TLS from a chosen loopback address, a login,
whole requests written as given and answers cut at "</data>". Python's own TLS, so the server sees
a peer that is not the project's client."""
import socket
import ssl
import uuid

CONTEXT = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
CONTEXT.check_hostname = False
CONTEXT.verify_mode = ssl.CERT_NONE


def message(method, attributes="", body=""):
    return ('<data version="1.0">\n    <request>\n        <%s messageID="%s" protocolVersion="1" '
            'softwareVersion="7.7" %s>%s</%s>\n    </request>\n</data>\n'
            % (method, uuid.uuid4(), attributes, body, method))


def login_message(user, password):
    return ('<data version="1.0">\n    <request>\n        <authentication messageID="%s" protocolVersion="1" '
            'softwareVersion="7.7.0" username="%s" cleartextPassword="%s" clientType="2" '
            'clientApplicationID="%s"/>\n    </request>\n</data>\n' % (uuid.uuid4(), user, password, uuid.uuid4()))


def listing(share, path):
    return message("listFileOrDirectory", 'relativePath="%s" includeParentDirectoryInResult="0" '
                   'fileFolderTypes="3" actualFileSystem="0"' % path, '<mountPoint displayName="%s"/>' % share)


class Control:
    def __init__(self, source, port=30303, receive_buffer=None, timeout=70):
        raw = socket.socket()
        if receive_buffer:
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        raw.bind((source, 0))
        raw.settimeout(timeout)
        raw.connect(("127.0.0.1", port))
        self.tls = CONTEXT.wrap_socket(raw)
        self.buffer = b""

    def send(self, text):
        self.tls.sendall(text.encode() if isinstance(text, str) else text)

    def read_answer(self):
        while b"</data>" not in self.buffer:
            chunk = self.tls.recv(1 << 20)
            if not chunk:
                raise EOFError("closed")
            self.buffer += chunk
        end = self.buffer.index(b"</data>") + len(b"</data>")
        answer, self.buffer = self.buffer[:end], self.buffer[end:].lstrip(b"\r\n")
        return answer.decode("utf-8", "replace")

    def login(self, user, password):
        self.send(login_message(user, password))
        answer = self.read_answer()
        if "<authentication " not in answer or "exception" in answer:
            raise RuntimeError("login refused: " + answer[:300])
        return answer

    def close(self):
        try:
            self.tls.close()
        except OSError:
            pass


def refusal(answer):
    start = answer.find('message="')
    return answer[start + 9:answer.find('"', start + 9)] if start >= 0 else None
