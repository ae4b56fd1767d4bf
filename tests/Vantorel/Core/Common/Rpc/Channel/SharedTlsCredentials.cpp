// The TLS tests' self-signed certificate and key, made once per program with the openssl command;
// built into this program too, so that every TLS test uses the same fixture.
#include "Pal/Network/Tls/TlsTestCredentials.cpp"
