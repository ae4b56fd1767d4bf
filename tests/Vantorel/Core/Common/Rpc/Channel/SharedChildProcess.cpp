// The TLS tests' helper that runs the openssl command, built into this program too.
#include "Pal/Network/Tls/ChildProcess.cpp"
